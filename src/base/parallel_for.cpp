#include "base/parallel_for.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kestro {
namespace {

constexpr std::size_t kMaxThreads = kMaxParallelWorkers;
constexpr std::size_t kIndicesPerClaim = 16;

// The niceness helpers run at once they give way; none until then.
constexpr int kNoHelperNiceness = 1000;
constexpr int kLowestNiceness = 19;
std::atomic<int> g_helper_niceness{kNoHelperNiceness};

int thread_niceness() {
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  return errno == 0 ? now : kNoHelperNiceness;
}

bool helpers_give_way() {
  return g_helper_niceness.load(std::memory_order_relaxed) != kNoHelperNiceness;
}

// How a helper gives way: lower in niceness, and in the idle class too
// unless the system's processors are all wanted (see parallel_for_workers).
enum class GiveWay { niceness, idle_class };

// Puts the calling thread (a helper) below the threads that call loops,
// once helpers are to give way. Only ever lowered: a process without the
// right to raise a priority could not take it back, so a helper that gave
// way once stays so (a thread it starts inherits that).
void give_way_if_asked(bool& lowered, GiveWay how) {
  if (lowered) return;
  const int wanted = g_helper_niceness.load(std::memory_order_relaxed);
  if (wanted == kNoHelperNiceness) return;
  lowered = true;
  if (thread_niceness() < wanted)
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), wanted);
  if (how == GiveWay::idle_class) {
    const sched_param no_priority{};
    (void)::sched_setscheduler(0, SCHED_IDLE, &no_priority);
  }
}

// Whether the other threads of the system keep all processors but the
// caller's busy now: the running tasks the system counts (/proc/loadavg)
// besides the caller. Unknown counts as not.
bool processors_all_wanted(std::size_t processors) {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen, tasks;
  if (!(in >> one >> five >> fifteen >> tasks)) return false;
  std::size_t running = 0;
  const auto [end, ec] = std::from_chars(tasks.data(), tasks.data() + tasks.size(), running);
  if (ec != std::errc() || end == tasks.data()) return false;
  return running >= processors;
}

// The processors this process may run on (its affinity mask), else all.
std::size_t usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    if (const int count = CPU_COUNT(&set); count > 0) return static_cast<std::size_t>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Helper threads started on first use and kept, so that a loop costs a
// wake-up rather than the start of its threads (which, on a busy machine,
// costs more than a small loop's work: a web request's search, say). One
// loop uses them at a time; a loop that finds them busy (on another thread,
// or inside a loop's body) starts threads of its own.
class HelperPool {
 public:
  HelperPool() = default;
  HelperPool(const HelperPool&) = delete;
  HelperPool& operator=(const HelperPool&) = delete;

  ~HelperPool() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Runs `work(1)` .. `work(helpers)` on the helpers and `work(0)` on the
  // calling thread, and returns once all are done; false, having run
  // nothing, when the helpers are busy or none could be started. `work`
  // must not throw.
  bool run(std::size_t helpers, const std::function<void(std::size_t)>& work) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (busy_ || stopping_) return false;
      while (threads_.size() < helpers) {
        try {
          threads_.emplace_back([this, worker = threads_.size() + 1] { serve(worker); });
        } catch (const std::system_error&) {
          break;  // no more threads to be had: those there share the work
        }
      }
      if (threads_.empty()) return false;
      busy_ = true;
      work_ = &work;
      wanted_ = std::min(helpers, threads_.size());
      remaining_ = wanted_;
      ++round_;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock<std::mutex> hold(lock_);
    finished_.wait(hold, [this] { return remaining_ == 0; });
    busy_ = false;
    work_ = nullptr;
    return true;
  }

 private:
  void serve(std::size_t worker) {
    std::uint64_t seen = 0;
    bool lowered = false;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return stopping_ || round_ != seen; });
      if (round_ == seen) return;  // stopping, with no round left to help
      seen = round_;
      if (worker > wanted_) continue;
      const std::function<void(std::size_t)>* work = work_;
      hold.unlock();
      give_way_if_asked(lowered, GiveWay::idle_class);
      (*work)(worker);
      hold.lock();
      if (--remaining_ == 0) finished_.notify_one();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> threads_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t wanted_ = 0;
  std::size_t remaining_ = 0;
  std::uint64_t round_ = 0;
  bool busy_ = false;
  bool stopping_ = false;
};

HelperPool& helper_pool() {
  static HelperPool pool;
  return pool;
}

}  // namespace

void parallel_for_helpers_give_way() {
  const int now = thread_niceness();
  if (now == kNoHelperNiceness) return;
  const int wanted = std::min(kLowestNiceness, now + kHelperNicenessBelowCallers);
  int expected = kNoHelperNiceness;
  g_helper_niceness.compare_exchange_strong(expected, wanted, std::memory_order_relaxed);
}

void parallel_for(std::size_t count, std::size_t min_per_thread,
                  const std::function<void(std::size_t)>& body) {
  parallel_for_workers(count, min_per_thread, [&](std::size_t, std::size_t i) { body(i); });
}

void parallel_for_workers(std::size_t count, std::size_t min_per_thread,
                          const std::function<void(std::size_t, std::size_t)>& body) {
  const std::size_t wanted = count / std::max<std::size_t>(1, min_per_thread);
  const std::size_t processors = usable_processors();
  const std::size_t threads = std::clamp<std::size_t>(wanted, 1, std::min(processors, kMaxThreads));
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
  // The kept helpers give way in the idle class, where a waking thread
  // gets their processor at once; but there a helper gets next to no time
  // while the system's other threads want every processor (a build on all
  // of them), and a loop waits for its slowest helper: a graph took 97 s
  // instead of 6. Such a loop starts helpers of its own that give way in
  // niceness only.
  const bool idle_class_starves = helpers_give_way() && processors_all_wanted(processors);
  if (!idle_class_starves && helper_pool().run(threads - 1, work)) {
    if (failure) std::rethrow_exception(failure);
    return;
  }
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t i = 0; i + 1 < threads; ++i) {
    try {
      helpers.emplace_back([&work, idle_class_starves, worker = i + 1] {
        bool lowered = false;
        give_way_if_asked(lowered, idle_class_starves ? GiveWay::niceness : GiveWay::idle_class);
        work(worker);
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the others share the work
    }
  }
  work(0);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kestro
