// A thread that runs its own GLib main context, for asynchronous D-Bus calls that must complete
// no matter whether the host iterates the default context (the headless host never does).
#pragma once

#include <glib.h>

#include <functional>
#include <mutex>
#include <thread>

namespace velmor::platform {

struct DesktopCalls;

class GlibWorker {
 public:
  GlibWorker() = default;
  ~GlibWorker();
  GlibWorker(const GlibWorker&) = delete;
  GlibWorker& operator=(const GlibWorker&) = delete;

  // Runs `work` on the worker thread, with the worker's context as its thread-default context.
  // The thread starts on first use. Safe from any thread. Dropped when GLib cannot be loaded
  // (callers check desktop_calls() first).
  void post(std::function<void()> work);

 private:
  void start();

  std::once_flag started_;
  const DesktopCalls* calls_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

}  // namespace velmor::platform
