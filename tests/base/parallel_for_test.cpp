#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace kestro
