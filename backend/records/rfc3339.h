// The program's own time texts: RFC 3339 in UTC, "YYYY-MM-DDTHH:MM:SS", a fraction only when it
// is not zero (the fewest of 3, 6 or 9 digits that show it exactly), and the offset "+00:00".
#pragma once

#include <chrono>
#include <string>

namespace velmor::records {

using SystemNanoseconds =
    std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

std::string format_rfc3339(SystemNanoseconds time);

// The current time in that form; every time the program writes into new rows and index claims
// comes from here.
std::string now_rfc3339();

}  // namespace velmor::records
