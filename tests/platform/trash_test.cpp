/*
 * Moves a real file to the trash and looks for its content and its .trashinfo record under
 * XDG_DATA_HOME, then checks that a missing file gives an error with a message. HOME and
 * XDG_DATA_HOME must both be set.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/trash.hpp"
#include "test_support.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

TEST(Trash, MovesFileToTheUsersTrash) {
  const fs::path home = std::getenv("HOME");
  const fs::path data = std::getenv("XDG_DATA_HOME");
  const fs::path note = home / "vault" / "Gone.md";
  test::write_text(note, "bye");
  ASSERT_TRUE(platform::move_to_trash(note).ok());
  EXPECT_FALSE(fs::exists(note));
  EXPECT_EQ(test::read_text(data / "Trash/files/Gone.md"), "bye");
  EXPECT_TRUE(fs::exists(data / "Trash/info/Gone.md.trashinfo"));
}

TEST(Trash, MissingFileFails) {
  auto r = platform::move_to_trash(fs::path(std::getenv("HOME")) / "nope.md");
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
}

}  // namespace
}  // namespace kestro
