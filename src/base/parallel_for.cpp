#include "base/parallel_for.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kestro {
namespace {

constexpr std::size_t kMaxThreads = kMaxParallelWorkers;
constexpr std::size_t kIndicesPerClaim = 16;

// The processors this process may run on (its affinity mask), else all.
std::size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    if (const int count = CPU_COUNT(&set); count > 0) return static_cast<std::size_t>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

void parallel_for(std::size_t count, std::size_t min_per_thread,
                  const std::function<void(std::size_t)>& body) {
  parallel_for_workers(count, min_per_thread, [&](std::size_t, std::size_t i) { body(i); });
}

void parallel_for_workers(std::size_t count, std::size_t min_per_thread,
                          const std::function<void(std::size_t, std::size_t)>& body) {
  const std::size_t wanted = count / std::max<std::size_t>(1, min_per_thread);
  const std::size_t threads = std::clamp<std::size_t>(wanted, 1, std::min(usable_processors(), kMaxThreads));
  if (threads == 1) {
    for (std::size_t i = 0; i < count; ++i) body(0, i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::mutex failure_lock;
  std::exception_ptr failure;
  auto work = [&](std::size_t worker) {
    try {
      for (;;) {
        const std::size_t first = next.fetch_add(kIndicesPerClaim);
        if (first >= count) return;
        const std::size_t last = std::min(count, first + kIndicesPerClaim);
        for (std::size_t i = first; i < last; ++i) body(worker, i);
      }
    } catch (...) {
      // The first failure ends the loop for every thread and is passed on
      // to the caller once all have stopped.
      next.store(count);
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t i = 0; i + 1 < threads; ++i) {
    try {
      helpers.emplace_back(work, i + 1);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others share the work
    }
  }
  work(0);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kestro
