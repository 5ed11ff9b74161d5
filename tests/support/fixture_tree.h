// Small skill folders built on the real disk for the skill-folder tests, and digests computed
// straight through OpenSSL, apart from the program's own hashing code.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor::testing {

// A fresh folder under the system temp folder, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes `content` to `file` (parents created) with `mode`.
void write_file(const std::filesystem::path& file, std::string_view content, mode_t mode = 0644);
// Creates a symbolic link at `link` whose stored target is `target` (parents created).
void make_link(const std::filesystem::path& target, const std::filesystem::path& link);
// Sets the modified time of `file` (not following a link).
void set_mtime(const std::filesystem::path& file, time_t seconds, long nanoseconds);

// SHA-256 of `bytes` as lower-case hex, through OpenSSL's one-shot digest.
std::string openssl_sha256(std::string_view bytes);

// The content hash of (path, content) entries in the given order: for each, the path, a zero
// byte, the hex digest of the content, a zero byte and the size as 8 little-endian bytes.
std::string expected_content_hash(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace velmor::testing
