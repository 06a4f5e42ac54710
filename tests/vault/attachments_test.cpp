// The attachment writer on a real workspace: names, clashes, links and
// failures.
#include <filesystem>

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vault/attachments.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a temporary vault whose attachment folder already exists. The folder's spelling
// is the one in the returned paths, so both must change together.
class Attachments : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = {tmp_.path() / "vault", "Default"};
    folder_ = vault_.root / "Workspaces" / "Default" / "_attachements";
    fs::create_directories(folder_);
  }
  TempDir tmp_;
  Vault vault_;
  fs::path folder_;
};

// A fixed stamp makes the file names predictable and lets a test provoke a clash on purpose.
constexpr const char* kStamp = "20240102-030405006";

// Leading dots are dropped and capitals lowered before the type is checked, so "..jpeg" is stored
// as jpeg. The error quotes what is left: three dots leave an empty name. A text with separators
// is refused whole, not cut down to "png".
TEST_F(Attachments, ExtensionsAreNormalised) {
  struct Case {
    std::string ext;
    std::string result;  // path, or the error text
  };
  const std::vector<Case> cases = {
      {".PNG", "_attachements/img-20240102-030405006.png"},
      {"..jpeg", "_attachements/img-20240102-030405006.jpeg"},
      {"WebP", "_attachements/img-20240102-030405006.webp"},
      {"tiff", "unsupported attachment type: tiff"},
      {"", "unsupported attachment type: "},
      {"...", "unsupported attachment type: "},
      {"png/../x", "unsupported attachment type: png/../x"},
  };
  for (const auto& c : cases) {
    auto saved = write_attachment_stamped(vault_, "bytes", c.ext, kStamp);
    EXPECT_EQ(saved ? *saved : saved.error(), c.result) << c.ext;
  }
  EXPECT_EQ(read_text(folder_ / "img-20240102-030405006.png"), "bytes");
}

// A name already taken, by a file or by a link, is never written through:
// the next free counter is used.
TEST_F(Attachments, ClashTakesTheNextCounter) {
  // The plain name is a file, -1 a link to an existing file and -2 a link to nothing, so -3 is the
  // first free name. A check that follows links would take -2 for free and create missing.txt.
  write_text(folder_ / "img-20240102-030405006.png", "first");
  write_text(tmp_.path() / "outside.txt", "outside");
  fs::create_symlink(tmp_.path() / "outside.txt", folder_ / "img-20240102-030405006-1.png");
  fs::create_symlink(tmp_.path() / "missing.txt", folder_ / "img-20240102-030405006-2.png");
  // The length is given because the text starts with a NUL, at which a plain literal would end.
  auto saved = write_attachment_stamped(vault_, std::string("\0new", 4), "png", kStamp);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, "_attachements/img-20240102-030405006-3.png");
  EXPECT_EQ(read_text(folder_ / "img-20240102-030405006-3.png"), std::string("\0new", 4));
  EXPECT_EQ(read_text(folder_ / "img-20240102-030405006.png"), "first");
  EXPECT_EQ(read_text(tmp_.path() / "outside.txt"), "outside");
  EXPECT_FALSE(fs::exists(tmp_.path() / "missing.txt"));
}

TEST_F(Attachments, MissingFolderIsTheSystemsError) {
  fs::remove_all(folder_);
  auto saved = write_attachment(vault_, "x", "gif");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(folder_));
}

}  // namespace
}  // namespace kestro::test
