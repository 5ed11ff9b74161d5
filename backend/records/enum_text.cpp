// The expectation text of an unknown enumeration value.
#include "records/enum_text.h"

#include <fmt/format.h>

#include "records/messages.h"

namespace velmor::records {

// Picks the message template by count: one or two texts fill their own, any other count joins the
// quoted texts with commas into the one-of template.
std::string expected_variants(const std::string_view* texts, size_t count) {
  if (count == 1) return fmt::format(msg::kExpectOneVariant, texts[0]);
  if (count == 2) return fmt::format(msg::kExpectTwoVariants, texts[0], texts[1]);
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) list += ", ";
    list += fmt::format(msg::kExpectOneVariant, texts[i]);
  }
  return fmt::format(msg::kExpectOneOf, list);
}

}  // namespace velmor::records
