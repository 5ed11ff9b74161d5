// Fake agent programs.
#include "adapters/fake_programs.h"

#include <fstream>
#include <sstream>

#include "sync/fixture_tree.h"

namespace velmor::testing {

namespace fs = std::filesystem;

// The body runs under /bin/sh, and mode 0755 sets the execute bit, so the file can be started
// directly by its path.
void write_program(const fs::path& file, std::string_view body) {
  write_file(file, "#!/bin/sh\n" + std::string(body) + "\n", 0755);
}

adapters::DetectionContext fake_context(const fs::path& home,
                                        std::map<std::string, std::string> env) {
  adapters::DetectionContext context = adapters::DetectionContext::for_process(home);
  // The lambda owns the map, so the context needs nothing of the caller's; an absent name gives
  // nullopt, not the real environment's value.
  context.env = [env = std::move(env)](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  return context;
}

// A zombie counts as gone. In "12 (sh) Z 1" the last ")" is at index 6, so index 8 holds the
// state.
bool process_gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return true;
  std::string line;
  std::getline(in, line);
  // "pid (comm) S ...": the state follows the last ")".
  const size_t close = line.rfind(')');
  return close == std::string::npos || line.size() < close + 3 || line[close + 2] == 'Z';
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace velmor::testing
