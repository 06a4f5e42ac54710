#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/parallel_for.hpp"

namespace kestro {
namespace {

TEST(ParallelFor, VisitsEveryIndexOnce) {
  for (const std::size_t count : {0u, 1u, 15u, 17u, 5000u}) {
    std::vector<std::atomic<int>> seen(count);
    parallel_for(count, 10, [&](std::size_t i) { seen[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i].load(), 1) << count << " " << i;
  }
}

// The kept helpers serve one loop at a time: loops started together on
// several threads, loops inside a loop's body and loops after a failure
// still visit every index once, each worker number on one thread at a time.
TEST(ParallelFor, LoopsTogetherAndInsideLoops) {
  constexpr std::size_t kCount = 3000;
  const auto run_loop = [](std::size_t count) {
    std::vector<std::atomic<int>> seen(count);
    std::vector<std::atomic<int>> inside(kMaxParallelWorkers);
    std::atomic<bool> shared_worker{false};
    parallel_for_workers(count, 10, [&](std::size_t worker, std::size_t i) {
      if (inside[worker].fetch_add(1) != 0) shared_worker = true;
      seen[i].fetch_add(1);
      inside[worker].fetch_sub(1);
    });
    bool once = !shared_worker;
    for (auto& s : seen) once = once && s.load() == 1;
    return once;
  };
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> callers;
    std::atomic<int> good{0};
    for (int c = 0; c < 4; ++c) callers.emplace_back([&] { good += run_loop(kCount) ? 1 : 0; });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(good.load(), 4) << round;
    std::atomic<int> nested_good{0};
    parallel_for(40, 1, [&](std::size_t) { nested_good += run_loop(200) ? 1 : 0; });
    EXPECT_EQ(nested_good.load(), 40) << round;
    EXPECT_THROW(parallel_for(kCount, 10,
                              [](std::size_t i) {
                                if (i == 7) throw std::runtime_error("boom");
                              }),
                 std::runtime_error);
  }
}

TEST(ParallelFor, PassesTheFailureOn) {
  EXPECT_THROW(parallel_for(5000, 10,
                            [](std::size_t i) {
                              if (i == 4321) throw std::runtime_error("boom");
                            }),
               std::runtime_error);
}

// A thread's place among the others: its niceness and scheduling class.
struct Priority {
  int niceness = 0;
  int policy = SCHED_OTHER;
  auto operator<=>(const Priority&) const = default;
};

void PrintTo(const Priority& priority, std::ostream* out) {
  *out << "niceness " << priority.niceness << ", policy " << priority.policy;
}

Priority own_priority() {
  return {::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), ::sched_getscheduler(0)};
}

// The priority of every thread that ran a part of a loop: the calling
// thread's apart, the helpers' together.
struct LoopPriority {
  Priority caller;
  std::set<Priority> helpers;
};

// The caller holds its first index until a helper has run one, so that
// helpers take part however slowly they wake.
LoopPriority priority_in_loop() {
  std::mutex lock;
  LoopPriority seen;
  std::atomic<bool> helped{false};
  parallel_for_workers(4000, 10, [&](std::size_t worker, std::size_t) {
    const Priority now = own_priority();
    if (worker != 0) helped = true;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (worker == 0 && !helped && std::chrono::steady_clock::now() < give_up)
      std::this_thread::yield();
    const std::lock_guard hold(lock);
    if (worker == 0)
      seen.caller = now;
    else
      seen.helpers.insert(now);
  });
  return seen;
}

// Once asked, the helpers (kept ones, and those a busy pool makes a loop
// start) run below the calling thread, lower in niceness and in the idle
// class (or, on a system busy elsewhere, the ordinary one), and the caller
// keeps its own priority; asked again, nothing sinks further.
TEST(ParallelFor, HelpersGiveWayToTheCallers) {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (::sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) < 2)
    GTEST_SKIP() << "one processor: loops run on the calling thread alone";
  const Priority base = own_priority();
  const LoopPriority before = priority_in_loop();
  EXPECT_EQ(before.caller, base);
  EXPECT_EQ(before.helpers, std::set<Priority>{base});

  parallel_for_helpers_give_way();
  parallel_for_helpers_give_way();
  const int lowered = std::min(19, base.niceness + kHelperNicenessBelowCallers);
  const auto gave_way = [&](const std::set<Priority>& helpers) {
    const std::set<Priority> allowed{{lowered, SCHED_IDLE}, {lowered, base.policy}};
    return !helpers.empty() &&
           std::includes(allowed.begin(), allowed.end(), helpers.begin(), helpers.end());
  };
  const LoopPriority after = priority_in_loop();
  EXPECT_EQ(after.caller, base);
  EXPECT_TRUE(gave_way(after.helpers));
  EXPECT_EQ(own_priority(), base);

  // Loops on several threads at once: the pool serves one, the others
  // start helpers of their own.
  std::vector<LoopPriority> together(3);
  std::vector<std::thread> callers;
  for (auto& seen : together) callers.emplace_back([&seen] { seen = priority_in_loop(); });
  for (auto& caller : callers) caller.join();
  for (const auto& seen : together) {
    EXPECT_EQ(seen.caller, base);
    EXPECT_TRUE(gave_way(seen.helpers));
  }
}

}  // namespace
}  // namespace kestro
