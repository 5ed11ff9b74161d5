// Path texts.
#include "base/path_text.h"

#include "base/utf8.h"

namespace velmor {

// Turns paths into UTF-8 text; trimming works on the converted text, so "/a//" becomes "/a" and
// "//" becomes "/".
std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

std::string portable_path_string(const std::filesystem::path& path) {
  std::string text = path_text(path);
  while (text.size() >= 2 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace velmor
