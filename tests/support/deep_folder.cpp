// DeepChain and the small-stack thread.
#include "support/deep_folder.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "base/remove_tree.h"

namespace velmor::testing {
namespace {

// Opens the deepest folder of the chain, one level at a time.
int open_bottom(const std::filesystem::path& top, size_t levels, const std::string& name) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Each level is opened relative to the one above, which is then closed, so neither the path
  // length nor the number of open descriptors grows with depth. A failed openat makes fd negative
  // and ends the loop.
  for (size_t i = 0; i < levels && fd >= 0; ++i) {
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  if (fd < 0) throw std::runtime_error("cannot open the bottom of a deep chain");
  return fd;
}

}  // namespace

DeepChain::DeepChain(const std::filesystem::path& top, size_t levels, std::string name)
    : top_(top), levels_(levels), name_(std::move(name)) {
  std::filesystem::create_directories(top_);
  int fd = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; i < levels_ && fd >= 0; ++i) {
    int next = -1;
    // An existing folder of that name makes mkdirat fail and the build throw, so the chain must be
    // new.
    if (mkdirat(fd, name_.c_str(), 0755) == 0) {
      next = openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    close(fd);
    fd = next;
  }
  if (fd < 0) throw std::runtime_error("cannot build a deep chain");
  close(fd);
}

// Starts at the first folder, so top itself and its other entries stay.
DeepChain::~DeepChain() { (void)remove_tree(first()); }

void DeepChain::write_at_bottom(const std::string& file_name, std::string_view content) const {
  const int dir = open_bottom(top_, levels_, name_);
  const int fd = openat(dir, file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  close(dir);
  if (fd < 0) throw std::runtime_error("cannot write at the bottom of a deep chain");
  // The outcome is kept so that fd is closed before a short write is reported.
  const bool written =
      write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  close(fd);
  if (!written) throw std::runtime_error("short write at the bottom of a deep chain");
}

std::string DeepChain::bottom_path(const std::string& file_name) const {
  std::string path = top_.native();
  // Each level adds a slash and the name: /t with 3 levels of d and the file f takes 2 + 3 * 2 + 1
  // + 1 = 10 characters, /t/d/d/d/f.
  path.reserve(path.size() + levels_ * (name_.size() + 1) + file_name.size() + 1);
  for (size_t i = 0; i < levels_; ++i) path += "/" + name_;
  return path + "/" + file_name;
}

void run_on_small_stack(const std::function<void()>& work, size_t stack_bytes) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  // Without captures the lambda converts to the plain function pointer pthread_create needs, and
  // work travels through the void pointer.
  auto body = [](void* data) -> void* {
    (*static_cast<const std::function<void()>*>(data))();
    return nullptr;
  };
  const int started =
      pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (started != 0) throw std::runtime_error("cannot start a small-stack thread");
  // work is passed by address, so the caller must not return before the thread has ended.
  pthread_join(thread, nullptr);
}

}  // namespace velmor::testing
