// Fixture folders and independent digests.
#include "support/fixture_tree.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velmor::testing {

namespace stdfs = std::filesystem;

// Builds throwaway trees on the real disk and reference digests to compare against. A TempDir
// makes a uniquely named folder and removes it on destruction, so what the free functions put
// beneath it goes too. Setup throws std::runtime_error when a checked system call fails, while
// cleanup ignores errors because a destructor must not throw. The content hash uses openssl_sha256
// at two levels, once per content and once over the joined records.
TempDir::TempDir() {
  std::string pattern = (stdfs::temp_directory_path() / "velmor-sync-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  for (auto it = stdfs::recursive_directory_iterator(path_, ignored);
       it != stdfs::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder lacking owner permissions would stop its entries from being removed, so they are
    // added back before the iterator descends. Links are left out because the change would reach
    // their target, perhaps outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
    }
  }
  stdfs::remove_all(path_, ignored);
}

void write_file(const stdfs::path& file, std::string_view content, mode_t mode) {
  stdfs::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  // Unlike the mode given when a file is created, chmod is not narrowed by the umask, so the file
  // gets exactly `mode`.
  if (chmod(file.c_str(), mode) != 0) throw std::runtime_error("chmod failed");
}

void make_link(const stdfs::path& target, const stdfs::path& link) {
  stdfs::create_directories(link.parent_path());
  if (symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink failed");
}

void set_mtime(const stdfs::path& file, time_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  if (utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat failed");
  }
}

std::string openssl_sha256(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("EVP_Digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

std::string expected_content_hash(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string input;
  for (const auto& [path, content] : files) {
    input += path;
    input += '\0';
    input += openssl_sha256(content);
    input += '\0';
    uint64_t size = content.size();
    // Lowest byte first: a size of 258 adds the bytes 2 and 1, then six zeros.
    for (int i = 0; i < 8; ++i) input += static_cast<char>((size >> (8 * i)) & 0xff);
  }
  return openssl_sha256(input);
}

}  // namespace velmor::testing
