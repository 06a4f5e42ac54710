#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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

TEST(ParallelFor, PassesTheFailureOn) {
  EXPECT_THROW(parallel_for(5000, 10,
                            [](std::size_t i) {
                              if (i == 4321) throw std::runtime_error("boom");
                            }),
               std::runtime_error);
}

}  // namespace
}  // namespace kestro
