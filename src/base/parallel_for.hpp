// Runs a loop body over 0..count-1 on a few threads: the calling thread and
// up to one helper per usable processor (at most eight in all), handing out
// the indices in small runs. Small loops run on the calling thread alone.
// The body must be safe to call from several threads for distinct indices.
// If it throws, the remaining indices may be skipped and the first
// exception is rethrown on the calling thread after every thread stopped.
#pragma once

#include <cstddef>
#include <functional>

namespace kestro {

// `min_per_thread`: how many indices make one more thread worth starting.
void parallel_for(std::size_t count, std::size_t min_per_thread,
                  const std::function<void(std::size_t)>& body);

// From now on, for the rest of the process, the helper threads run below
// the calling thread's priority of now (kHelperNicenessBelowCallers steps
// of niceness lower, at most the lowest): a thread with short work of its
// own (a server's request) then gets a processor at once while a long loop
// keeps the others busy, and the loop still has every processor nobody
// else wants. A loop's calling thread runs its share at its own priority.
// A server calls it once at start; later calls change nothing.
void parallel_for_helpers_give_way();
inline constexpr int kHelperNicenessBelowCallers = 10;

// The most threads a loop runs on; workers are numbered below it.
inline constexpr std::size_t kMaxParallelWorkers = 8;

// The same, telling the body which thread runs it (0 is the calling
// thread): for results gathered per thread without a lock.
void parallel_for_workers(std::size_t count, std::size_t min_per_thread,
                          const std::function<void(std::size_t worker, std::size_t index)>& body);

}  // namespace kestro
