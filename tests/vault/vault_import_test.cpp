/*
 * Imports files from outside the vault into the workspace folder and checks the names they get,
 * the stored bytes and the log. The fixture supplies the vault, and outside() writes the source
 * files in a separate folder. A result carries both the imported names and an optional error, so a
 * failed import still tells what it had copied.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "vault/vault.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

class Import : public test::VaultTest {
 protected:
  // The subfolder in rel lets two sources share one file name, as a/Name.md and b/Name.md do.
  fs::path outside(const std::string& rel, std::string_view text) const {
    const fs::path path = dir.path() / "outside" / rel;
    test::write_text(path, text);
    return path;
  }
};

TEST_F(Import, FreeNamesInTheWorkspaceFolder) {
  note("Plan.md", "a");
  note("Plan-1.md", "b");
  note("Projects/Name.md", "not in the way");
  const std::string fm = "---\ntitle: Mine\n---\n\nkept";
  auto result = import_files(
      vault, {outside("x/Plan.md", fm), outside("a/Name.md", "one"), outside("b/Name.md", "two")});
  ASSERT_TRUE(result.ok()) << *result.error;
  // Plan.md and Plan-1.md are taken, so the next free number is 2. Only the workspace folder
  // itself counts: Projects/Name.md leaves Name.md free, and the second Name.md then gets -1.
  EXPECT_EQ(result.imported, (std::vector<std::string>{"Plan-2.md", "Name.md", "Name-1.md"}));
  EXPECT_EQ(text_of("Plan-2.md"), fm);
  EXPECT_EQ(text_of("Plan.md"), "a");
  EXPECT_EQ(logged("vault"), std::vector<std::string>{"imported 3 file(s)"});
  EXPECT_TRUE(logged("history").empty());
}

TEST_F(Import, BytesAndPermissionBitsAreCopied) {
  // The length is explicit because the bytes hold a NUL; without it the string would end after 8
  // of the 10 bytes.
  const std::string image("\x89PNG\r\n\x1a\n\0\xff", 10);
  const fs::path png = outside("pic.png", image);
  ::chmod(png.c_str(), 0640);
  auto result = import_files(vault, {png});
  ASSERT_TRUE(result.ok()) << *result.error;
  EXPECT_EQ(result.imported, std::vector<std::string>{"pic.png.md"});
  EXPECT_EQ(text_of("pic.png.md"), image);
  struct stat st {};
  ASSERT_EQ(::stat((ws() / "pic.png.md").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Import, TextGetsAFrontMatter) {
  auto result = import_files(vault, {outside("notes.txt", "hello")});
  ASSERT_TRUE(result.ok()) << *result.error;
  const auto split = split_front_matter(text_of("notes.txt.md"));
  // The title is the whole source name, extension included, while the stored file gets .md added.
  EXPECT_EQ(split.frontmatter.title, "notes.txt");
  EXPECT_EQ(split.body, "hello");
}

TEST_F(Import, FailureReportsWhatCameBefore) {
  fs::create_directories(dir.path() / "outside/folder");
  auto result = import_files(
      vault, {outside("a.md", "a"), dir.path() / "outside/folder", outside("b.md", "b")});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(*result.error, "import folder: Is a directory (os error 21)");
  // The import stops at the folder: a.md stays in place, b.md is not reached, and the "imported"
  // log line is left out.
  EXPECT_EQ(result.imported, std::vector<std::string>{"a.md"});
  EXPECT_TRUE(fs::exists(ws() / "a.md"));
  EXPECT_FALSE(fs::exists(ws() / "b.md"));
  EXPECT_FALSE(fs::exists(ws() / "folder.md"));
  EXPECT_TRUE(logged("vault").empty());

  // None of these paths ends in a usable file name, so the message quotes the whole path.
  for (const fs::path& bad : {fs::path("/"), fs::path("x/.."), fs::path("")}) {
    auto refused = import_files(vault, {bad});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(*refused.error, "invalid file: " + bad.string());
  }
  // A named pipe is no file to copy, and must not hang the import.
  const fs::path pipe = dir.path() / "outside/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(import_files(vault, {pipe}).error, "import pipe: not a regular file");
  EXPECT_EQ(import_files(vault, {dir.path() / "nope.md"}).error,
            "import nope.md: No such file or directory (os error 2)");
}

TEST_F(Import, EmptyListAndEmptyBase) {
  auto none = import_files(vault, {});
  EXPECT_TRUE(none.ok());
  EXPECT_TRUE(none.imported.empty());
  EXPECT_EQ(logged("vault"), std::vector<std::string>{"imported 0 file(s)"});
  auto dotmd = import_files(vault, {outside(".md", "x")});
  ASSERT_TRUE(dotmd.ok());
  // The name already ends in .md, so nothing is added even though the part before it is empty.
  EXPECT_EQ(dotmd.imported, std::vector<std::string>{".md"});
}

}  // namespace
}  // namespace kestro
