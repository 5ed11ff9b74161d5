// snapshot_tree and names_with_prefix, straight through the system calls.
#include "support/tree_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace velmor::testing {
namespace {

namespace stdfs = std::filesystem;

// Reads a tree with plain system calls and flattens it into a map from relative path to a text of
// kind, mode and content. visit recurses through folders by way of this listing, which
// names_with_prefix also uses. A folder that cannot be opened lists as empty.
std::vector<std::string> list(const stdfs::path& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

void visit(const stdfs::path& path, const std::string& relative, TreeSnapshot& out) {
  struct stat st {};
  // lstat describes a link itself rather than its target. A path that cannot be examined gets no
  // entry, which is how a missing root gives an empty map.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) {
    std::string target(4096, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    // readlink adds no NUL and returns the length, so the buffer is cut to it; a failure leaves an
    // empty target.
    target.resize(n < 0 ? 0 : static_cast<size_t>(n));
    out[relative] = "link " + target;
  } else if (S_ISDIR(st.st_mode)) {
    out[relative] = "dir";
    for (const std::string& name : list(path)) {
      // Children of the root get no leading slash: "a", then "a/b".
      visit(path / name, relative.empty() ? name : relative + "/" + name, out);
    }
  } else if (S_ISREG(st.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The mask drops the file type bits and keeps the permission and special bits: 0100644 becomes
    // "0644".
    out[relative] = fmt::format("file {:04o} {}", st.st_mode & 07777, content.str());
  } else {
    out[relative] = "other";
  }
}

}  // namespace

TreeSnapshot snapshot_tree(const stdfs::path& root) {
  TreeSnapshot out;
  visit(root, "", out);
  return out;
}

std::vector<std::string> names_with_prefix(const stdfs::path& folder, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& name : list(folder)) {
    if (name.starts_with(prefix)) out.push_back(name);
  }
  return out;
}

}  // namespace velmor::testing
