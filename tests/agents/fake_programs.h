// Fake agent programs for the detection tests: small shell scripts written into temporary
// folders, and a stand-in environment for the detection to read.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "agents/detection_context.h"

namespace velmor::testing {

// Writes an executable "#!/bin/sh" script with `body` to `file` (parents created).
void write_program(const std::filesystem::path& file, std::string_view body);

// A detection context over `home`, the variables in `env` (nothing else is set), the real
// process runner and the process's version cache (a program rewritten in place must change its
// size or modification time to be asked again).
agents::DetectionContext fake_context(const std::filesystem::path& home,
                                      std::map<std::string, std::string> env);

// True when no process with this id is alive any more (gone, or a zombie waiting for init).
bool process_gone(pid_t pid);

// Reads a whole small file ("" when missing).
std::string read_text(const std::filesystem::path& file);

}  // namespace velmor::testing
