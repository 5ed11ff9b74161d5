// The inotify reading thread: reads whole batches of events, applies them to the watch table
// under the table's lock and hands the changes to the handler outside it. Stopping writes to the
// eventfd, which ends the thread's wait, and joins the thread.
#include "platform/posix/inotify_folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/unique_fd.h"

namespace velmor::platform {
namespace {

// Room for many events per read; the kernel never splits an event across reads.
constexpr size_t kReadBuffer = 64 * 1024;

class InotifyFolderWatcher final : public FolderWatcher {
 public:
  InotifyFolderWatcher(UniqueFd inotify, UniqueFd wake, FolderChangeHandler handler,
                       InotifyCalls calls)
      : inotify_(std::move(inotify)),
        wake_(std::move(wake)),
        handler_(std::move(handler)),
        table_(inotify_.get(), std::move(calls)) {}

  ~InotifyFolderWatcher() override {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }

  void start() {
    thread_ = std::thread([this] { run(); });
  }

  OsResult<void> watch(const std::filesystem::path& folder, WatchMode mode) override {
    std::lock_guard lock(mutex_);
    return table_.add_target(folder.string(), mode == WatchMode::Recursive);
  }

 private:
  void run() {
    pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        handler_(std::unexpected(errno));
        return;
      }
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) != 0) {
        if (!drain()) return;
      } else if (fds[0].revents != 0) {
        handler_(std::unexpected(EIO));
        return;
      }
    }
  }

  // Reads until the descriptor is empty; false when reading failed for good.
  bool drain() {
    alignas(inotify_event) char buffer[kReadBuffer];
    for (;;) {
      const ssize_t n = read(inotify_.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return true;
        handler_(std::unexpected(errno));
        return false;
      }
      for (const auto& change : apply_batch(buffer, static_cast<size_t>(n))) {
        FolderChange notification;
        if (change) notification.paths.emplace_back(*change);
        handler_(std::move(notification));
      }
    }
  }

  // The changes of one read, in order; none stands for an overflow. A change repeating the one
  // before it (a file written in several pieces) is kept once.
  std::vector<std::optional<std::string>> apply_batch(const char* buffer, size_t size) {
    std::vector<std::optional<std::string>> changes;
    std::lock_guard lock(mutex_);
    for (size_t offset = 0; offset + sizeof(inotify_event) <= size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      offset += sizeof(inotify_event) + event->len;
      std::optional<std::string> change;
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        change = std::nullopt;
      } else if (auto path = table_.apply(*event)) {
        change = std::move(path);
      } else {
        continue;
      }
      if (!changes.empty() && changes.back() == change) continue;
      changes.push_back(std::move(change));
    }
    return changes;
  }

  UniqueFd inotify_;
  UniqueFd wake_;
  FolderChangeHandler handler_;
  std::mutex mutex_;
  InotifyWatchTable table_;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace

OsResult<std::unique_ptr<FolderWatcher>> create_inotify_folder_watcher(FolderChangeHandler handler,
                                                                       InotifyCalls calls) {
  UniqueFd inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify) return std::unexpected(errno);
  UniqueFd wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake) return std::unexpected(errno);
  auto watcher = std::make_unique<InotifyFolderWatcher>(std::move(inotify), std::move(wake),
                                                        std::move(handler), std::move(calls));
  try {
    watcher->start();
  } catch (const std::system_error& e) {
    return std::unexpected(e.code().value());
  }
  return watcher;
}

OsResult<std::unique_ptr<FolderWatcher>> create_folder_watcher(FolderChangeHandler handler) {
  return create_inotify_folder_watcher(std::move(handler), InotifyCalls::system());
}

}  // namespace velmor::platform
