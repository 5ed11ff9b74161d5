// The release date of an update manifest, shown to the page in the updater's date-time form:
// "2024-03-05 9:07:02.5 +08:00:00" (hour without leading zero, fraction without trailing zeros
// but at least one digit, offset with seconds).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor::app_update {

// `rfc3339` ("2024-03-05T09:07:02.5+08:00", "...Z") in the form above; nullopt when it is not a
// valid RFC 3339 date-time. The offset is kept as written.
std::optional<std::string> update_date_text(std::string_view rfc3339);

}  // namespace velmor::app_update
