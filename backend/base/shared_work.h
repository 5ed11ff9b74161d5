// Spreading numbered jobs over the calling thread and helpers from the blocking pool. The caller
// always works too and never waits for a helper that has not started, so the work finishes even
// when the pool is busy (or is the pool the caller itself runs on).
#pragma once

#include <cstddef>
#include <functional>

namespace velmor {

// Runs job(index, slot) for each index in [0, count), taking indices in increasing order, on
// the calling thread and on up to `helpers` threads offered by offer_blocking_work. `slot` tells
// the runs apart: 0 on the calling thread, 1..helpers on the helpers; no two runs use one slot at
// once. Once a job returns false, no index above its own is started (those below have all
// started, and finish). Returns when every started job has finished; an exception from a job
// stops the rest the same way and is rethrown here.
void run_shared_work(size_t count, size_t helpers,
                     const std::function<bool(size_t index, size_t slot)>& job);

// How many helpers are worth asking for when work keeps every core busy: one per spare core, the
// blocking pool's size at most (a two-core machine gets one; a busy pool simply gives fewer).
size_t helpers_for_spare_cores();

}  // namespace velmor
