// The detection context of the running process.
#include "agents/detection_context.h"

#include <cstdlib>
#include <string>

namespace velmor::agents {

DetectionContext DetectionContext::for_process(std::optional<std::filesystem::path> home) {
  DetectionContext context;
  context.home = std::move(home);
  // Lookups are case-sensitive, as the environment itself is.
  context.env = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  context.runner = &platform::process_runner();
  context.version_cache = &process_version_cache();
  context.path_cache = &process_path_folder_cache();
  return context;
}

}  // namespace velmor::agents
