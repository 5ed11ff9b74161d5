// Hopping onto the GTK main thread from any thread.
#pragma once

#include <functional>

namespace velmor::host::gtk {

// Records the calling thread as the main thread; call once before the event loop runs.
void mark_main_thread();
bool on_main_thread();

// Runs `work` on the main thread later (from the main thread too).
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for it; runs it directly when already there.
void run_on_main_and_wait(const std::function<void()>& work);

}  // namespace velmor::host::gtk
