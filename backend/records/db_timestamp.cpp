// Conversion of the engine's time texts for library skills.
#include "records/db_timestamp.h"

namespace velmor::records {

std::string serialize_db_timestamp(std::string_view stored) {
  if (stored.empty()) return {};
  if (stored.find('T') != std::string_view::npos || stored.find('+') != std::string_view::npos ||
      stored.back() == 'Z') {
    return std::string(stored);
  }
  std::string text(stored);
  for (char& c : text) {
    if (c == ' ') c = 'T';
  }
  text += 'Z';
  return text;
}

}  // namespace velmor::records
