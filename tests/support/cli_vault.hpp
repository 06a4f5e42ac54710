// A vault for command-line tests: profile.json in the test's configuration
// folder points at a vault under a temporary folder; notes are written as
// plain files and the real executable is run on them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace kestro::test {

inline std::filesystem::path test_config_dir() {
  return std::getenv("KESTRO_CONFIG_DIR");
}

// One command line and what it must print and answer.
struct CliCase {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status = 0;
  std::string input = {};
};

inline std::string describe(const std::vector<std::string>& args) {
  std::string line = "kestro";
  for (const auto& a : args) line += " [" + a + "]";
  return line;
}

inline void expect_cli(const CliCase& c) {
  const RunResult r = run_kestro(c.args, c.input);
  EXPECT_EQ(r.out, c.out) << describe(c.args);
  EXPECT_EQ(r.err, c.err) << describe(c.args);
  EXPECT_EQ(r.status, c.status) << describe(c.args);
}

class CliVault : public ::testing::Test {
 protected:
  void SetUp() override {
    vault_ = tmp_.path() / "vault";
    write_profile("Default");
  }

  void write_profile(const std::string& active_workspace) {
    write_text(test_config_dir() / "profile.json",
               "{\n  \"vaultPath\": \"" + vault_.string() +
                   "\",\n  \"theme\": \"fluent-blue\",\n  \"editorFontSize\": 14,\n"
                   "  \"logLevel\": \"info\",\n  \"activeWorkspace\": \"" +
                   active_workspace + "\"\n}");
  }

  std::filesystem::path workspace(const std::string& name) const {
    return vault_ / "Workspaces" / name;
  }

  // A note file with a front matter giving its title, tags and dates.
  void write_note(const std::string& ws, const std::string& rel, const std::string& title,
                  const std::string& tags, const std::string& updated, const std::string& body) {
    std::string text = "---\ntitle: " + title + "\n";
    if (!tags.empty()) text += "tags: [" + tags + "]\n";
    text += "created: 2024-01-01\nupdated: " + updated + "\n---\n\n" + body;
    write_text(workspace(ws) / rel, text);
  }

  TempDir tmp_;
  std::filesystem::path vault_;
};

}  // namespace kestro::test
