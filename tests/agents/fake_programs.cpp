// Fake agent programs.
#include "agents/fake_programs.h"

#include <fstream>
#include <sstream>

#include "support/fixture_tree.h"

namespace velmor::testing {

namespace stdfs = std::filesystem;

void write_program(const stdfs::path& file, std::string_view body) {
  write_file(file, "#!/bin/sh\n" + std::string(body) + "\n", 0755);
}

agents::DetectionContext fake_context(const stdfs::path& home,
                                      std::map<std::string, std::string> env) {
  agents::DetectionContext context = agents::DetectionContext::for_process(home);
  // The lambda takes the map over by move, so the context keeps its own variables after the
  // caller's argument is gone. A name outside the map gives nullopt and is not looked up in the
  // real environment, while a name mapped to "" counts as set.
  context.env = [env = std::move(env)](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  return context;
}

bool process_gone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return true;
  std::string line;
  std::getline(in, line);
  // "pid (comm) S ...": the state follows the last ")".
  const size_t close = line.rfind(')');
  // In "7 (sh) Z" the ")" is at index 5 and the state at index 7, so the line needs at least close
  // + 3 = 8 characters. A shorter line, or one without ")", counts as gone.
  return close == std::string::npos || line.size() < close + 3 || line[close + 2] == 'Z';
}

std::string read_text(const stdfs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace velmor::testing
