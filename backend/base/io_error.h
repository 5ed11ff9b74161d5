// The text of an operating-system error, used wherever a message ends with its cause.
#pragma once

#include <string>
#include <system_error>

namespace velmor {

// The system's description of errno value `error_number`.
std::string io_error_text(int error_number);
std::string io_error_text(const std::error_code& error);

}  // namespace velmor
