// Loggers share one sink list, which is empty unless the environment asks for stderr output.
#include "base/log.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace velmor {
namespace {

// Hands out spdlog loggers by name, creating each on first request and registering it for later
// ones. The environment is read once, at the first request, so a later change has no effect.
std::vector<spdlog::sink_ptr> configured_sinks() {
  std::vector<spdlog::sink_ptr> sinks;
  const char* mode = std::getenv("VELMOR_LOG");
  if (mode != nullptr && std::strcmp(mode, "stderr") == 0) {
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  }
  return sinks;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  static std::mutex mutex;
  static const std::vector<spdlog::sink_ptr> sinks = configured_sinks();
  // Lookup and registration share one lock: register_logger throws on a name already taken, which
  // two threads creating the same logger could otherwise cause.
  std::lock_guard lock(mutex);
  std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  auto created = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
  created->set_level(spdlog::level::debug);
  created->set_pattern("[%H:%M:%S.%e] [%l] [%n] %v");
  spdlog::register_logger(created);
  return created;
}

}  // namespace velmor
