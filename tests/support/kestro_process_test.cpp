// The helper every test starts kestro through: the working folder, the
// environment and the streams reach the child as asked.
#include <gtest/gtest.h>

#include "cli_vault.hpp"
#include "kestro_process.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

class KestroProcessTest : public CliVault {
 protected:
  void SetUp() override {
    CliVault::SetUp();
    write_note("Default", "Plan.md", "Plan", "", "2024-05-02", "Ship it.\n");
  }

  // `kestro list` with its output gathered.
  RunResult list(const ChildOptions& options) {
    KestroProcess child;
    EXPECT_TRUE(child.start({"list"}, options)) << child.error();
    return child.communicate();
  }

  static std::string profile(const std::string& vault_path) {
    return "{\"vaultPath\": \"" + vault_path +
           "\", \"theme\": \"fluent-blue\", \"editorFontSize\": 14, \"logLevel\": \"info\", "
           "\"activeWorkspace\": \"Default\"}";
  }

  static ChildOptions piped_output() {
    return {ChildStream::null(), ChildStream::piped(), ChildStream::piped(), {}, {}};
  }
};

TEST_F(KestroProcessTest, TheWorkingFolderIsTheChildsOwn) {
  write_text(test_config_dir() / "profile.json", profile("vault"));
  ChildOptions in_tmp = piped_output();
  in_tmp.working_dir = tmp_.path();
  const RunResult found = list(in_tmp);
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.out.find("Plan"), std::string::npos) << found.out;

  ChildOptions elsewhere = piped_output();
  elsewhere.working_dir = tmp_.path() / "vault";
  const RunResult missing = list(elsewhere);
  EXPECT_EQ(missing.out.find("Plan"), std::string::npos) << missing.out;
}

TEST_F(KestroProcessTest, ExtraEnvironmentSetsAndRemoves) {
  const fs::path other = tmp_.path() / "other-config";
  write_text(other / "profile.json", profile((tmp_.path() / "empty").string()));
  write_text(tmp_.path() / "empty" / "Workspaces" / "Default" / "Other.md", "Other\n");
  struct Case {
    std::vector<std::string> env;
    std::string listed;  // the note the child's vault holds, empty for none
  };
  const std::vector<Case> cases = {
      {{}, "Plan"},
      {{"KESTRO_CONFIG_DIR=" + other.string()}, "Other"},
      // Without it the configuration folder is the isolated XDG one, with
      // no profile at all.
      {{"KESTRO_CONFIG_DIR"}, ""},
      {{"KESTRO_CONFIG_DIR=" + other.string(), "KESTRO_CONFIG_DIR=" + test_config_dir().string()},
       "Plan"},
  };
  for (const auto& c : cases) {
    ChildOptions options = piped_output();
    options.extra_env = c.env;
    const RunResult r = list(options);
    const std::string context = ::testing::PrintToString(c.env) + "\n" + r.out + r.err;
    for (const std::string note : {"Plan", "Other"})
      EXPECT_EQ(r.out.find(note) != std::string::npos, note == c.listed) << note << context;
  }
}

// A child that never reads its input closes it while the test still
// writes: the test carries on and the child ends as it would.
TEST_F(KestroProcessTest, InputTheChildDoesNotReadEndsNothing) {
  const RunResult r = run_kestro({"version"}, std::string(4 << 20, 'x'));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(r.out.empty());
}

}  // namespace
}  // namespace kestro::test
