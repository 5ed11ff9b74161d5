// Main-thread hops through the default GLib main context.
#include "host/gtk/main_thread.h"

#include <glib.h>

#include <future>
#include <thread>

namespace velmor::host::gtk {
namespace {

// Until mark_main_thread runs, this matches no running thread and on_main_thread answers false
// everywhere.
std::thread::id g_main_thread;

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> work) {
  auto* posted = new std::function<void()>(std::move(work));
  // GLib calls run_posted directly if the calling thread already owns the default context, and
  // queues it otherwise. delete_posted frees the copy afterwards.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, posted, delete_posted);
}

void run_on_main_and_wait(const std::function<void()>& work) {
  if (on_main_thread()) {
    work();
    return;
  }
  std::promise<void> done;
  // Capturing by reference works because wait() keeps this stack frame alive until the work has
  // finished.
  post_to_main([&] {
    work();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace velmor::host::gtk
