/*
 * Checks how a profile is found, parsed and saved: environment variables give the config folder,
 * profile.json in it becomes a Profile, and saving writes it back as indented JSON. The parser
 * tests work on text or parsed values alone, while the file tests use a temporary config folder
 * and compare the result, the files left on disk and the log. The environment belongs to the whole
 * process, so tests change it through a guard that restores it even when an assertion ends the
 * test early.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "config/logger.hpp"
#include "config/profile.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using test::write_text;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
 public:
  // A saved nullopt means the variable did not exist, so it is removed again and not set to empty;
  // config_dir treats the two differently for KESTRO_CONFIG_DIR.
  ~EnvGuard() {
    for (const auto& [name, old] : saved_) {
      if (old)
        ::setenv(name.c_str(), old->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  // The old value is recorded just the first time a name is set, so repeated calls still restore
  // what was there before the test. A null value removes the variable, while "" sets it to empty.
  void set(const std::string& name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      // The text is copied because the pointer from getenv may stop being valid once the variable
      // is changed.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Asks the system's user database for the home folder, independently of HOME, and gives an empty
// string if the user has no entry.
std::string user_database_home() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw ? pw->pw_dir : "";
}

// KESTRO_CONFIG_DIR wins whenever it is set, even to empty, and its tilde is not expanded. Next
// comes an absolute XDG_CONFIG_HOME; a relative one is ignored like a missing one, in favour of
// .config/kestro under HOME. With HOME empty, the user database supplies the home folder.
TEST(ConfigDir, Rules) {
  EnvGuard env;
  // HOME has to be set for this test, and it is copied here because the last step replaces it.
  const std::string home = std::getenv("HOME");
  env.set("KESTRO_CONFIG_DIR", "");
  EXPECT_EQ(config_dir(), fs::path(""));
  env.set("KESTRO_CONFIG_DIR", "~/conf");
  EXPECT_EQ(config_dir(), fs::path("~/conf"));
  env.set("KESTRO_CONFIG_DIR", nullptr);
  env.set("XDG_CONFIG_HOME", "/xdg/config");
  EXPECT_EQ(config_dir(), fs::path("/xdg/config/kestro"));
  env.set("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(config_dir(), fs::path(home) / ".config/kestro");
  env.set("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(config_dir(), fs::path(home) / ".config/kestro");
  env.set("HOME", "");
  EXPECT_EQ(config_dir(), fs::path(user_database_home()) / ".config/kestro");
}

TEST(DefaultProfile, Values) {
  const Profile p = default_profile();
  EXPECT_EQ(p.vaultPath, std::string(std::getenv("HOME")) + "/Documents/KestroVault");
  EXPECT_EQ(p.theme, "fluent-blue");
  EXPECT_EQ(p.editorFontSize, 14u);
  EXPECT_EQ(p.logLevel, "info");
  EXPECT_EQ(p.themeMode, "system");
  EXPECT_EQ(p.activeWorkspace, "Default");
  EXPECT_TRUE(p.mcpAllowedWorkspaces.empty());
}

TEST(ProfileFormat, DefaultProfileIsNineLines) {
  Profile p = default_profile();
  // The default vault path contains the home folder, so a fixed one makes the expected text
  // independent of the user.
  p.vaultPath = "/v";
  EXPECT_EQ(*profile_to_pretty_json(p),
            "{\n"
            "  \"vaultPath\": \"/v\",\n"
            "  \"theme\": \"fluent-blue\",\n"
            "  \"editorFontSize\": 14,\n"
            "  \"logLevel\": \"info\",\n"
            "  \"themeMode\": \"system\",\n"
            "  \"activeWorkspace\": \"Default\",\n"
            "  \"mcpAllowedWorkspaces\": []\n"
            "}");
  // A filled list puts each entry on its own line, while an empty one stays as [] beside its key.
  // Letters outside ASCII are written as UTF-8, not as escapes.
  p.mcpAllowedWorkspaces = {"Default", "Caf\xC3\xA9 \"q\""};
  EXPECT_THAT(*profile_to_pretty_json(p),
              HasSubstr("  \"mcpAllowedWorkspaces\": [\n    \"Default\",\n    \"Caf\xC3\xA9 "
                        "\\\"q\\\"\"\n  ]\n}"));
  // The compact form sorts its keys by name, unlike the indented form, which begins with
  // vaultPath.
  EXPECT_EQ(json_compact(profile_to_value(p)),
            R"({"activeWorkspace":"Default","editorFontSize":14,"logLevel":"info",)"
            R"("mcpAllowedWorkspaces":["Default","Café \"q\""],"theme":"fluent-blue",)"
            R"("themeMode":"system","vaultPath":"/v"})");
}

// The three keys left out here are optional and take default values when absent.
const std::string kFourKeys =
    R"({"vaultPath":"/v","theme":"t","editorFontSize":12,"logLevel":"debug"})";

TEST(ProfileReader, AcceptedForms) {
  Profile four;
  four.vaultPath = "/v";
  four.theme = "t";
  four.editorFontSize = 12;
  four.logLevel = "debug";
  four.themeMode = "system";
  four.activeWorkspace = "Default";
  Profile full = four;
  full.themeMode = "dark";
  full.activeWorkspace = "Work";
  full.mcpAllowedWorkspaces = {"A", "B"};

  // Arrays are read by position and may stop after the fourth element. Objects may have their keys
  // in any order, and unknown keys are skipped with everything nested in them. Case counts, so
  // "Theme":5 is unknown and its number causes no type error.
  const std::vector<std::pair<std::string, Profile>> cases = {
      {kFourKeys, four},
      {" \r\n\t" + kFourKeys + "\n\t ", four},
      {R"(["/v","t",12,"debug"])", four},
      {R"(["/v","t",12,"debug","dark","Work",["A","B"]])", full},
      {R"({"mcpAllowedWorkspaces":["A","B"],"activeWorkspace":"Work","themeMode":"dark",)"
       R"("logLevel":"debug","editorFontSize":12,"theme":"t","vaultPath":"/v"})",
       full},
      {R"({"vaultPath":"/v","extra":{"deep":[1,{"x":null}]},"theme":"t","more":[{},[]],)"
       R"("editorFontSize":12,"Theme":5,"logLevel":"debug"})",
       four},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = parse_profile_text(text);
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error();
    EXPECT_EQ(*parsed, expected) << text;
  }
  // 4294967295 is the largest unsigned 32-bit integer and must pass; one more is refused in the
  // next test.
  auto max = parse_profile_text(
      R"({"vaultPath":"","theme":"","editorFontSize":4294967295,"logLevel":""})");
  ASSERT_TRUE(max.ok()) << max.error();
  EXPECT_EQ(max->editorFontSize, 4294967295u);
}

TEST(ProfileReader, Reasons) {
  const std::string pretty_minus_one =
      "{\n  \"vaultPath\": \"/v\",\n  \"theme\": \"t\",\n  \"editorFontSize\": -1,\n  "
      "\"logLevel\": \"i\"\n}";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {pretty_minus_one, "invalid value: integer `-1`, expected u32 at line 4 column 22"},
      {R"({"vaultPath":"/v","theme":"t","editorFontSize":14.5,"logLevel":"i"})",
       "invalid type: floating point `14.5`, expected u32 at line 1 column 51"},
      {R"({"vaultPath":"/v","theme":"t","editorFontSize":4294967296,"logLevel":"i"})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 57"},
      {R"({"vaultPath":"/v","theme":"t","editorFontSize":"14","logLevel":"i"})",
       "invalid type: string \"14\", expected u32 at line 1 column 51"},
      {R"({"vaultPath":"/v"})", "missing field `theme` at line 1 column 18"},
      {R"({"theme":"t","editorFontSize":1,"logLevel":"i"})",
       "missing field `vaultPath` at line 1 column 47"},
      {R"({"theme":"a","theme":"b"})", "duplicate field `theme` at line 1 column 20"},
      {R"(["/v","t",14])",
       "invalid length 3, expected struct Profile with 7 elements at line 1 column 13"},
      {R"([])", "invalid length 0, expected struct Profile with 7 elements at line 1 column 2"},
      {R"(["/v","t",14,"i","s","D",[],"x"])", "trailing characters at line 1 column 29"},
      {R"("x")", "invalid type: string \"x\", expected struct Profile at line 1 column 3"},
      {R"(null)", "invalid type: null, expected struct Profile at line 1 column 4"},
      {R"(true)", "invalid type: boolean `true`, expected struct Profile at line 1 column 4"},
      {R"(7)", "invalid type: integer `7`, expected struct Profile at line 1 column 1"},
      {R"({"vaultPath":null})", "invalid type: null, expected a string at line 1 column 17"},
      {R"({"vaultPath":["a"]})", "invalid type: sequence, expected a string at line 1 column 13"},
      {R"({"vaultPath":"/v","theme":"t","editorFontSize":1,"logLevel":"i","mcpAllowedWorkspaces":"A"})",
       "invalid type: string \"A\", expected a sequence at line 1 column 90"},
      {R"({"vaultPath":"/v","theme":"t","editorFontSize":1,"logLevel":"i","mcpAllowedWorkspaces":["A",2]})",
       "invalid type: integer `2`, expected a string at line 1 column 93"},
  };
  // After a complete profile, a NUL byte does not end the text.
  const std::string nul_reason =
      "syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected end "
      "of input at line 1 column ";
  const std::string profile =
      R"({"vaultPath":"/v","theme":"t","editorFontSize":14,"logLevel":"i"})";
  const std::vector<std::pair<std::string, std::string>> nul_cases = {
      {profile + std::string(1, '\0') + "garbage", nul_reason + "65"},
      {profile + "\n" + std::string(1, '\0'),
       nul_reason.substr(0, nul_reason.size() - 14) + "line 2 column 0"},
  };
  for (const auto& [text, reason] : nul_cases) {
    auto parsed = parse_profile_text(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), reason) << text;
  }
  for (const auto& [text, reason] : cases) {
    auto parsed = parse_profile_text(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), reason) << text;
  }
  // Syntax errors come from the JSON reader, with the same position suffix.
  for (const std::string& text :
       std::vector<std::string>{"", "{", R"({"vaultPath":"/v",})", kFourKeys + " x", "[1] [2]"}) {
    auto parsed = parse_profile_text(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_THAT(parsed.error(), ::testing::ContainsRegex(" at line [0-9]+ column [0-9]+$")) << text;
  }
}

// Values that are already parsed have no place in a text, so the reasons match the reader's but
// lack the line and column.
TEST(ProfileDeserialize, SameRulesOnParsedValues) {
  auto four = profile_deserialize(Json::parse(kFourKeys));
  ASSERT_TRUE(four.ok()) << four.error();
  EXPECT_EQ(four->themeMode, "system");
  EXPECT_EQ(four->activeWorkspace, "Default");
  auto from_value = profile_deserialize(JsonValue::parse(R"(["/v","t",12,"debug","dark"])"));
  ASSERT_TRUE(from_value.ok()) << from_value.error();
  EXPECT_EQ(from_value->themeMode, "dark");
  // Values built in code hold small numbers as signed integers.
  auto built = profile_deserialize(
      JsonValue{{"vaultPath", "/v"}, {"theme", "t"}, {"editorFontSize", 16}, {"logLevel", "i"}});
  ASSERT_TRUE(built.ok()) << built.error();
  EXPECT_EQ(built->editorFontSize, 16u);
  EXPECT_EQ(profile_deserialize(profile_to_value(*built)).value(), *built);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"vaultPath":"/v"})", "missing field `theme`"},
      {R"(["/v","t"])", "invalid length 2, expected struct Profile with 7 elements"},
      {R"("x")", "invalid type: string \"x\", expected struct Profile"},
      {R"({"vaultPath":"/v","theme":"t","editorFontSize":-3,"logLevel":"i"})",
       "invalid value: integer `-3`, expected u32"},
      {R"({"vaultPath":"/v","theme":"t","editorFontSize":1,"logLevel":null})",
       "invalid type: null, expected a string"},
  };
  for (const auto& [text, reason] : cases) {
    auto parsed = profile_deserialize(Json::parse(text));
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error(), reason) << text;
  }
}

// A name that differs in case alone maps to Skip, not to the field.
TEST(ProfileFieldVisitor, KeysAreExact) {
  EXPECT_EQ(profile_field_visitor("vaultPath"), ProfileField::VaultPath);
  EXPECT_EQ(profile_field_visitor("mcpAllowedWorkspaces"), ProfileField::McpAllowedWorkspaces);
  EXPECT_EQ(profile_field_visitor("VaultPath"), ProfileField::Skip);
  EXPECT_EQ(default_theme_mode(), "system");
  EXPECT_EQ(default_active_workspace(), "Default");
}

// Keeps the tests away from the user's real profile. Members are destroyed in reverse order, so
// env_ restores the variable before dir_ is destroyed.
class ProfileFileTest : public test::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    env_.set("KESTRO_CONFIG_DIR", dir_.path().c_str());
  }

  fs::path file() const { return dir_.path() / "profile.json"; }
  fs::path bak() const { return dir_.path() / "profile.json.bak"; }

  static std::vector<LogEntry> errors() { return logged_at("error"); }

  TempDir dir_;
  EnvGuard env_;
};

// A missing file is not an error: the defaults are returned with created set, and nothing is
// written or logged.
TEST_F(ProfileFileTest, MissingFileIsAFirstStart) {
  const ProfileLoad load = load_profile();
  EXPECT_TRUE(load.created);
  EXPECT_FALSE(load.error);
  EXPECT_EQ(load.profile, default_profile());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(log_history_snapshot().empty());
}

// Loading fills in the three absent keys and drops junk, so the saved file has exactly the seven
// known keys. The temporary file profile.json.tmp must be gone after a successful save.
TEST_F(ProfileFileTest, ValidFileLoadsAndSavesAllSevenKeys) {
  write_text(file(),
             R"({"vaultPath":"/v","theme":"t","editorFontSize":12,"logLevel":"debug","junk":[1]})");
  const ProfileLoad load = load_profile();
  ASSERT_FALSE(load.error) << *load.error;
  EXPECT_FALSE(load.created);
  EXPECT_EQ(load.profile.vaultPath, "/v");
  ASSERT_TRUE(save_profile(load.profile).ok());
  EXPECT_EQ(read_text(file()), *profile_to_pretty_json(load.profile));
  EXPECT_THAT(read_text(file()), HasSubstr("\"mcpAllowedWorkspaces\": []"));
  EXPECT_THAT(read_text(file()), ::testing::Not(HasSubstr("junk")));
  EXPECT_FALSE(fs::exists(dir_.path() / "profile.json.tmp"));
  EXPECT_EQ(load_profile().profile, load.profile);
}

// The backup is a copy, so profile.json keeps its invalid text. Defaults are returned with created
// false, which tells this case from a first start, and the same error text is logged once.
TEST_F(ProfileFileTest, InvalidFileIsBackedUpAndDefaultsAreUsed) {
  const std::string bad = R"({"theme":"a","theme":"b"})";
  write_text(file(), bad);
  const ProfileLoad load = load_profile();
  EXPECT_FALSE(load.created);
  EXPECT_EQ(load.profile, default_profile());
  ASSERT_TRUE(load.error);
  EXPECT_EQ(*load.error,
            "profile.json is invalid (duplicate field `theme` at line 1 column 20); "
            "the old file was backed up to " +
                bak().string());
  EXPECT_EQ(read_text(bak()), bad);
  EXPECT_EQ(read_text(file()), bad);
  const auto logged = errors();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].source, "profile");
  EXPECT_EQ(logged[0].message, *load.error);

  // A second invalid load replaces the backup.
  write_text(file(), "");
  EXPECT_TRUE(load_profile().error);
  EXPECT_TRUE(fs::exists(bak()));
  EXPECT_EQ(read_text(bak()), "");
}

TEST_F(ProfileFileTest, BackupFailureIsReported) {
  write_text(file(), "[");
  // A folder that is not empty cannot be replaced by a file, so the backup fails while
  // profile.json can still be read.
  fs::create_directories(bak() / "occupied");
  const ProfileLoad load = load_profile();
  ASSERT_TRUE(load.error);
  EXPECT_THAT(*load.error, StartsWith("profile.json is invalid ("));
  EXPECT_THAT(*load.error, HasSubstr("); backup failed too: "));
  EXPECT_EQ(load.profile, default_profile());
}

// A failed read is kept apart from invalid content: the error names the path and no backup is
// made. Text that is not valid UTF-8 counts as a failed read, even though its bytes could be
// fetched.
TEST_F(ProfileFileTest, UnreadableFileIsNotBackedUp) {
  fs::create_directories(file());
  ProfileLoad load = load_profile();
  ASSERT_TRUE(load.error);
  EXPECT_EQ(*load.error, "cannot read " + file().string() + ": Is a directory (os error 21)");
  EXPECT_FALSE(load.created);
  EXPECT_FALSE(fs::exists(bak()));
  fs::remove(file());

  write_text(file(), "{\"vaultPath\":\"\xff\"}");
  load = load_profile();
  ASSERT_TRUE(load.error);
  EXPECT_EQ(*load.error, "cannot read " + file().string() + ": stream did not contain valid UTF-8");
  EXPECT_FALSE(fs::exists(bak()));
}

TEST_F(ProfileFileTest, SaveCreatesTheFolder) {
  const fs::path nested = dir_.path() / "a/b";
  env_.set("KESTRO_CONFIG_DIR", nested.c_str());
  ASSERT_TRUE(save_profile(default_profile()).ok());
  EXPECT_EQ(load_profile().profile, default_profile());
  // A regular file in the middle of the path makes creating the folder fail with error 20, which
  // means "Not a directory".
  write_text(dir_.path() / "blocker", "x");
  env_.set("KESTRO_CONFIG_DIR", (dir_.path() / "blocker/conf").c_str());
  const Status status = save_profile(default_profile());
  ASSERT_FALSE(status.ok());
  EXPECT_THAT(status.error(), HasSubstr("(os error 20)"));
}

TEST_F(ProfileFileTest, FailedSaveLeavesTheOldProfileWhole) {
  const std::string old = *profile_to_pretty_json(default_profile());
  write_text(file(), old);
  // A folder under the temporary name makes the save fail before it touches profile.json. Cleaning
  // up after the failure must not remove that folder either.
  fs::create_directories(dir_.path() / "profile.json.tmp");
  Profile changed = default_profile();
  changed.theme = "other";
  const Status status = save_profile(changed);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_text(file()), old);
  EXPECT_TRUE(fs::is_directory(dir_.path() / "profile.json.tmp"));
}

// The link has to be followed before the file is replaced, since a rename onto the link's own name
// would replace the link and leave target.json with its old text.
TEST_F(ProfileFileTest, SaveThroughALinkReplacesItsTarget) {
  write_text(dir_.path() / "real/target.json", "old");
  fs::create_symlink("real/target.json", file());
  Profile p = default_profile();
  p.theme = "linked";
  ASSERT_TRUE(save_profile(p).ok());
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(read_text(dir_.path() / "real/target.json"), *profile_to_pretty_json(p));
  EXPECT_EQ(load_profile().profile.theme, "linked");
}

TEST_F(ProfileFileTest, EmptyConfigDirIsTheWorkingFolder) {
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_.path());
  env_.set("KESTRO_CONFIG_DIR", "");
  const Status status = save_profile(default_profile());
  const ProfileLoad load = load_profile();
  // The working folder belongs to the whole process, so it is put back before the assertions,
  // which can end the test early.
  fs::current_path(old_cwd);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_FALSE(load.created);
  EXPECT_FALSE(load.error);
}

}  // namespace
}  // namespace kestro
