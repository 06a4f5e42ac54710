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

// The most threads a loop runs on; workers are numbered below it.
inline constexpr std::size_t kMaxParallelWorkers = 8;

// The same, telling the body which thread runs it (0 is the calling
// thread): for results gathered per thread without a lock.
void parallel_for_workers(std::size_t count, std::size_t min_per_thread,
                          const std::function<void(std::size_t worker, std::size_t index)>& body);

}  // namespace kestro
