#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault/file_list.hpp"

namespace kestro {
namespace {

// Every path of a list is found at its place, whatever the list's paths
// share; paths not in it are not found, also those that begin or end like
// the paths in it.
TEST(FileList, FindsEveryPathAtItsPlace) {
  std::vector<std::string> many;
  for (int i = 0; i < 5000; ++i) many.push_back("/v/W/Cat/Note " + std::to_string(i) + ".md");
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {{}, {"", "/v/a.md"}},
      {{"/v/W/a.md"}, {"", "/v/W/", "/v/W/a.md.x", "/v/W/a.m", "/v/W/b.md"}},
      {{"/v/W/a.md", "/v/W/sub/a.md", "/v/W/a.mdx"}, {"/v/W/", "/v/W/sub/", "/v/W/b.md"}},
      {{"/v/W/x.md", "/elsewhere/x.md", ""}, {"/v/", "x.md", "/v/W/y.md"}},
      {many, {"/v/W/Cat/Note 5000.md", "/v/W/Cat/Note .md", "/v/W/Cat/"}},
  };
  for (const Case& c : cases) {
    const FileList list(c.files);
    ASSERT_EQ(list.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i)
      EXPECT_EQ(list.find(c.files[i]), i) << c.files[i];
    for (const std::string& file : c.absent) EXPECT_EQ(list.find(file), FileList::npos) << file;
  }
  // A path listed twice is found at its first place.
  EXPECT_EQ(FileList({"/v/a.md", "/v/b.md", "/v/a.md"}).find("/v/a.md"), 0u);
  EXPECT_EQ(FileList().find(""), FileList::npos);
}

}  // namespace
}  // namespace kestro
