#include <gtest/gtest.h>

#include "base/text.hpp"
#include "platform/fs_write.hpp"
#include "test_support.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

TEST(Text, Utf8) {
  EXPECT_TRUE(is_valid_utf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
  EXPECT_EQ(lossy_utf8("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(lossy_utf8("\xE2\x82"), "\xEF\xBF\xBD");  // one maximal subpart
}

// Long ASCII runs are checked a block at a time: a sequence at any offset,
// across a block's edge or cut off at the end, is still seen.
TEST(Text, Utf8InLongAsciiText) {
  const std::string ascii(150, 'a');
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    std::string with = ascii;
    EXPECT_TRUE(is_valid_utf8(with.insert(at, "\xE2\x82\xAC"))) << at;
    with = ascii;
    EXPECT_EQ(valid_utf8_prefix(with.insert(at, "\xFF")), at);
    with = ascii;
    EXPECT_FALSE(is_valid_utf8(with.insert(at, "\xED\xA0\x80"))) << at;
    EXPECT_FALSE(is_valid_utf8(ascii.substr(0, at) + "\xE2\x82")) << at;
  }
}

// Lowering works eight bytes at a time: every byte value at every offset
// must come out as the one-byte rule gives it.
TEST(Text, AsciiLowercaseEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (std::size_t shift = 0; shift < 8; ++shift) {
    const std::string text = std::string(shift, 'Q') + all;
    const std::string lowered = ascii_lowercase(text);
    ASSERT_EQ(lowered.size(), text.size());
    // Storage reused from a longer and from a shorter text gives the same.
    for (const std::size_t before : {std::size_t{1000}, std::size_t{3}}) {
      std::string reused(before, 'Z');
      ascii_lowercase_into(reused, text);
      EXPECT_EQ(reused, lowered) << shift << " " << before;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      EXPECT_EQ(lowered[i], (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c)
          << shift << " " << i;
    }
  }
}

TEST(Text, UnicodeTrim) {
  EXPECT_EQ(trim_unicode_space("\xC2\xA0 \t a b \xE3\x80\x80\n"), "a b");
  EXPECT_EQ(trim_unicode_space_end("---  \r\n"), "---");
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x8B"
                               "x"),
            "\xE2\x80\x8B"
            "x");  // ZWSP is not White_Space
  EXPECT_EQ(trim_unicode_space_end("x\xFF"), "x\xFF");
}

TEST(Text, CaseAndTime) {
  EXPECT_TRUE(ascii_iequals("PLAN", "plan"));
  EXPECT_FALSE(ascii_iequals("\xC3\x89", "\xC3\xA9"));
  EXPECT_EQ(format_local_time("%Y%m%d-%H%M%S%3f", 1714557600123), "20240501-100000123");
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
}

TEST(FsWrite, ReplaceCreateRename) {
  test::TempDir dir;
  const fs::path note = dir.path() / "Plan.md";
  EXPECT_EQ(note_temp_path(note).filename(), "Plan.md.tmp");
  ASSERT_FALSE(create_new_file(note, "one"));
  EXPECT_EQ(create_new_file(note, "two"), std::errc::file_exists);
  EXPECT_EQ(test::read_text(note), "one");
  ASSERT_FALSE(replace_file_via(note, note_temp_path(note), "three"));
  EXPECT_EQ(test::read_text(note), "three");
  EXPECT_FALSE(fs::exists(note_temp_path(note)));

  // A temporary file that cannot be written leaves the note untouched.
  fs::create_directory(note_temp_path(note));
  EXPECT_TRUE(replace_file_via(note, note_temp_path(note), "four"));
  EXPECT_EQ(test::read_text(note), "three");
  fs::remove(note_temp_path(note));

  const fs::path other = dir.path() / "Other.md";
  ASSERT_FALSE(create_new_file(other, "o"));
  EXPECT_EQ(rename_no_replace(note, other), std::errc::file_exists);
  EXPECT_FALSE(rename_no_replace(note, note));
  ASSERT_FALSE(rename_no_replace(note, dir.path() / "New.md"));
  EXPECT_EQ(test::read_text(dir.path() / "New.md"), "three");
}

}  // namespace
}  // namespace kestro
