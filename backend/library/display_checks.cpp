// The display value checks.
#include "library/display_checks.h"

#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "base/utf8.h"
#include "base/white_space.h"
#include "library/messages.h"

namespace velmor::library {
namespace {

// Characters, not bytes: an ill-formed byte run counts as the one character it would be replaced
// by.
std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  // Advances by whole characters: "é" takes two bytes but adds one to the count.
  for (std::size_t i = 0; i < text.size(); i += utf8_step(text, i).length) ++count;
  return count;
}

// The trimmed text, none when blank; `too_long` when it has more than `limit` characters.
struct LimitedText {
  std::optional<std::string> value;
  bool too_long = false;
};

LimitedText limited_text(const std::optional<std::string>& text, std::size_t limit) {
  if (!text) return {};
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty()) return {};
  // Measured after trimming, so surrounding blanks do not use up the limit. With a limit of 120, a
  // text of 120 three-byte characters passes at 360 bytes, and one more character makes it too
  // long.
  if (count_characters(trimmed) > limit) return {std::nullopt, true};
  return {std::string(trimmed)};
}

bool is_digit_run(std::string_view part) {
  // Refusing an empty run is what rejects "1..0" and "1.0." later on.
  if (part.empty()) return false;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_three_digit_runs(std::string_view text) {
  const std::size_t first = text.find('.');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  return is_digit_run(text.substr(0, first)) &&
         is_digit_run(text.substr(first + 1, second - first - 1)) &&
         is_digit_run(text.substr(second + 1));
}

}  // namespace

Result<std::optional<std::string>> check_display_name(const std::optional<std::string>& name) {
  LimitedText checked = limited_text(name, kDisplayNameMaxChars);
  if (checked.too_long) return fail(fmt::format(msg::kDisplayNameTooLong, kDisplayNameMaxChars));
  return std::move(checked.value);
}

Result<std::optional<std::string>> check_display_description(
    const std::optional<std::string>& description) {
  LimitedText checked = limited_text(description, kDisplayDescriptionMaxChars);
  if (checked.too_long) {
    return fail(fmt::format(msg::kDisplayDescriptionTooLong, kDisplayDescriptionMaxChars));
  }
  return std::move(checked.value);
}

Result<std::optional<std::string>> check_semver_version(const std::optional<std::string>& version) {
  if (!version) return std::nullopt;
  // White space is trimmed before the prefix is dropped and not again afterwards: " vV1.02.0 "
  // gives "1.02.0", while "v 1.0.0" leaves a leading blank and is refused.
  std::string_view rest = trim_white_space(*version);
  while (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) rest.remove_prefix(1);
  // A lone "v" counts as no value, not as a malformed version.
  if (rest.empty()) return std::nullopt;
  if (!is_three_digit_runs(rest)) return fail(fmt::format(msg::kBadSemverVersion, *version));
  return std::string(rest);
}

// The values are moved out only after all three checks have passed, so a caller never gets a
// partly checked set.
Result<DisplayValues> check_display_values(const std::optional<std::string>& name,
                                           const std::optional<std::string>& description,
                                           const std::optional<std::string>& version) {
  auto checked_name = check_display_name(name);
  if (!checked_name) return fail(checked_name.error());
  auto checked_description = check_display_description(description);
  if (!checked_description) return fail(checked_description.error());
  auto checked_version = check_semver_version(version);
  if (!checked_version) return fail(checked_version.error());
  return DisplayValues{std::move(*checked_name), std::move(*checked_description),
                       std::move(*checked_version)};
}

}  // namespace velmor::library
