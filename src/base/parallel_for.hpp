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

// From now on, for the rest of the process, the helper threads run in the
// system's idle class, where it has one, and kHelperNicenessBelowCallers
// steps of niceness below the calling thread's of now (at most the
// lowest): a thread with short work of its own (a server's request) then
// gets a processor at once while a long loop keeps the others busy, and
// the loop still has every processor nobody else wants. Niceness alone is
// not enough: a helper below the others keeps a processor it has until the
// end of its turn (up to a clock tick) and takes one from a thread that
// had its share, so each step of a request (its client, the accepting, the
// reading and the answering thread) could wait that long; a thread waking
// beside an idle-class one is let on at once and sent to its processor
// first. A loop's calling thread runs its share at its own priority, so a
// loop goes on however busy the system is. A server calls it once at
// start; later calls change nothing.
void parallel_for_helpers_give_way();
inline constexpr int kHelperNicenessBelowCallers = 10;

// The most threads a loop runs on; workers are numbered below it.
inline constexpr std::size_t kMaxParallelWorkers = 8;

// The same, telling the body which thread runs it (0 is the calling
// thread): for results gathered per thread without a lock.
void parallel_for_workers(std::size_t count, std::size_t min_per_thread,
                          const std::function<void(std::size_t worker, std::size_t index)>& body);

}  // namespace kestro
