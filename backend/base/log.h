// Named loggers. The program installs no log output unless VELMOR_LOG=stderr is set.
#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string_view>

namespace velmor {

// The logger for a target such as "velmor_lib" or "velmor_lib::db"; created on first use.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace velmor
