#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "markdown/cmark.hpp"
#include "markdown/cmark_arena.hpp"

namespace kestro {
namespace {

bool all_zero(const void* block, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(CmarkArena, BlocksAreZeroedAndKeepTheirBytesWhenGrown) {
  CmarkArena arena;
  cmark_mem* mem = arena.mem();
  auto* first = static_cast<char*>(mem->calloc(4, 8));
  ASSERT_TRUE(all_zero(first, 32));
  std::memset(first, 'a', 32);
  // The newest block grows in place, then shrinks; a later block must still
  // come zeroed although it lies where the larger block's bytes were.
  auto* grown = static_cast<char*>(mem->realloc(first, 4000));
  EXPECT_EQ(grown, first);
  std::memset(grown, 'b', 4000);
  grown = static_cast<char*>(mem->realloc(grown, 16));
  EXPECT_EQ(std::string(grown, 16), std::string(16, 'b'));
  auto* next = static_cast<char*>(mem->calloc(1, 4000));
  EXPECT_TRUE(all_zero(next, 4000));
  // An older block moves when it grows and keeps its bytes.
  auto* moved = static_cast<char*>(mem->realloc(grown, 10000));
  EXPECT_EQ(std::string(moved, 16), std::string(16, 'b'));
  // Blocks larger than a chunk get one of their own.
  auto* large = static_cast<char*>(mem->calloc(1, 5 * 1024 * 1024));
  EXPECT_TRUE(all_zero(large, 5 * 1024 * 1024));
  mem->free(large);
}

TEST(CmarkArena, DocumentOnTheArenaRendersLikeTheDefault) {
  const std::string text = "# T\n\n| a |\n|---|\n| ~~b~~ |\n\n- [x] c\n\nd[^1]\n\n[^1]: e\n";
  const std::string expected = CmarkDocument(text, CMARK_OPT_DEFAULT).render_html();
  CmarkArena arena;
  CmarkDocument doc(text, CMARK_OPT_DEFAULT, arena.mem());
  EXPECT_EQ(doc.render_html(), expected);
  doc.leave_to_arena();
}

}  // namespace
}  // namespace kestro
