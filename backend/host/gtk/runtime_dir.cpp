// A folder in /tmp can be made by anyone first, so a name found there is used only after lstat
// shows it is ours alone; otherwise mkdtemp makes one nobody can have made before.
#include "host/gtk/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/log.h"

namespace velmor::host::gtk {
namespace {

// A folder of this user that only they may write to: the plain name is safe in it.
bool is_own_base(const std::string& base) {
  struct stat st {};
  return ::stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 022) == 0;
}

// A folder (not a link) of this user that they can use and nobody else can enter.
bool is_private_dir(const std::string& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0 && (st.st_mode & 0700) == 0700;
}

std::string private_dir_in(const std::string& base, const std::string& name) {
  const std::string dir = base + "/" + name;
  if ((::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) && is_private_dir(dir)) return dir;
  std::string fresh = dir + "-XXXXXX";
  if (::mkdtemp(fresh.data()) == nullptr) return {};
  logger("velmor_lib")->warn("{} is not a private folder of this user; using {}", dir, fresh);
  return fresh;
}

}  // namespace

std::string private_runtime_dir(const std::string& identifier) {
  const std::string shared_name = identifier + "-" + std::to_string(::getuid());
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/') {
    const std::string base(runtime);
    std::string dir = private_dir_in(base, is_own_base(base) ? identifier : shared_name);
    if (!dir.empty()) return dir;
  }
  return private_dir_in("/tmp", shared_name);
}

}  // namespace velmor::host::gtk
