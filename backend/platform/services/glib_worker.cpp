// The worker's loop runs until the worker is destroyed.
#include "platform/services/glib_worker.h"

#include "platform/services/desktop_libraries.h"

namespace velmor::platform {

GlibWorker::~GlibWorker() {
  if (loop_ == nullptr) return;
  // Quit from inside the loop, so a loop that has not started running yet still ends.
  calls_->main_context_invoke(
      context_,
      [](gpointer loop) -> gboolean {
        (*desktop_calls())->main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  if (thread_.joinable()) thread_.join();
  calls_->main_loop_unref(loop_);
  calls_->main_context_unref(context_);
}

void GlibWorker::start() {
  auto calls = desktop_calls();
  if (!calls) return;
  calls_ = *calls;
  context_ = calls_->main_context_new();
  loop_ = calls_->main_loop_new(context_, FALSE);
  thread_ = std::thread([this] {
    calls_->main_context_push_thread_default(context_);
    calls_->main_loop_run(loop_);
    calls_->main_context_pop_thread_default(context_);
  });
}

void GlibWorker::post(std::function<void()> work) {
  std::call_once(started_, [this] { start(); });
  if (loop_ == nullptr) return;  // without GLib nothing can run it
  auto* job = new std::function<void()>(std::move(work));
  calls_->main_context_invoke_full(
      context_, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace velmor::platform
