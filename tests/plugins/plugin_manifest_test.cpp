/*
 * Checks how plugin manifests are read and how plugins are found in a vault. The first tests parse
 * manifest text directly and look at the fields or at the wording and position in the error. The
 * discovery tests build plugin folders in a temporary vault and compare both the plugins returned
 * and the log, because a broken plugin is skipped with a warning and does not stop the search.
 */
#include <gtest/gtest.h>

#include "config/logger.hpp"
#include "plugins/plugins.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::write_text;

TEST(PluginManifest, ObjectAndArrayForms) {
  // The manifest cannot choose its own folder: "dir" is accepted but leaves the field empty, and
  // discovery fills it in. Unknown keys such as "extra" are skipped together with everything
  // nested in them.
  auto full = parse_plugin_manifest(
      R"({"name":"A","description":"d","version":"1","entrypoint":"m.js","args":["{vault}","x"],)"
      R"("dir":"/elsewhere","extra":{"nested":[1,{"a":null}]}})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->name, "A");
  EXPECT_EQ(full->description, "d");
  EXPECT_EQ(full->version, "1");
  EXPECT_EQ(full->entrypoint, "m.js");
  EXPECT_EQ(full->args, (std::vector<std::string>{"{vault}", "x"}));
  EXPECT_EQ(full->dir, "");

  // Keys may come in any order and blanks around the object are allowed. Name and entrypoint are
  // required; the other fields default to empty.
  auto minimal = parse_plugin_manifest(" {\"entrypoint\":\"run\",\"name\":\"B\"}\n");
  ASSERT_TRUE(minimal) << minimal.error();
  EXPECT_EQ(minimal->description, "");
  EXPECT_TRUE(minimal->args.empty());

  // In the array form the position decides the field: name, description, version, entrypoint,
  // args. The args at the end may be left out, as here.
  auto array = parse_plugin_manifest(R"(["C","desc","2","c.sh"])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->name, "C");
  EXPECT_EQ(array->entrypoint, "c.sh");
  EXPECT_TRUE(array->args.empty());
}

TEST(PluginManifest, ErrorsNameTheProblemAndThePosition) {
  // The error is a part of the expected message, so a case can leave out the column when it is not
  // the point.
  struct Case {
    const char* text;
    const char* error;
  };
  // Positions count from 1. The text {"name":"a"} is 12 characters long, so a missing field is
  // reported at column 12, the closing brace. An array with 2 or 6 elements is refused, though one
  // with 4 passes in the test above.
  const Case cases[] = {
      {R"({"name":"a","name":"b","entrypoint":"x"})", "duplicate field `name` at line 1 column"},
      {R"({"name":"a"})", "missing field `entrypoint` at line 1 column 12"},
      {R"({"description":"a"})", "missing field `name` at line 1"},
      {R"({"name":"a","entrypoint":"x","args":"x"})",
       "invalid type: string \"x\", expected a sequence at line 1"},
      {R"({"name":null,"entrypoint":"x"})", "invalid type: null, expected a string"},
      {R"({"name":"a","entrypoint":"x","args":[1]})",
       "invalid type: integer `1`, expected a string"},
      {R"(["a","b"])", "invalid length 2, expected struct PluginMeta with 5 elements"},
      {R"(["a","b","c","d",[],"f"])",
       "invalid length 6, expected struct PluginMeta with 5 elements"},
      {"42", "invalid type: integer `42`, expected struct PluginMeta"},
      {"{\"name\":\"a\",\n\"entrypoint\":\"x\",}", "at line 2 column"},
      {"{\"name\":\"a\",\"entrypoint\":\"x\"} x", "at line 1 column"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_plugin_manifest(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.error().find(c.error), std::string::npos)
        << c.text << " -> " << parsed.error();
  }
  // A NUL byte after a complete manifest does not end the text.
  for (const std::string tail : {"", "garbage", "{}"}) {
    // The manifest itself is 29 characters long, so column 29 in the message is its closing brace
    // and the NUL follows directly. The NUL is added as a one-character std::string because a
    // literal would end at it.
    const std::string text = R"({"name":"a","entrypoint":"x"})" + std::string(1, '\0') + tail;
    auto parsed = parse_plugin_manifest(text);
    ASSERT_FALSE(parsed) << tail;
    EXPECT_NE(parsed.error().find("'<U+0000>'; expected end of input at line 1 column 29"),
              std::string::npos)
        << parsed.error();
  }
  // A repeated key that is not one of the manifest's own is skipped like any other.
  EXPECT_TRUE(parse_plugin_manifest(R"({"x":1,"x":2,"name":"a","entrypoint":"e"})"));
}

class DiscoveryTest : public test::LogTest {
 protected:
  // Creates a plugin folder with the given manifest and returns its path. The entry file is
  // created, empty, only if a name is passed; leaving it out gives a plugin whose entrypoint may
  // be missing.
  fs::path plugin(const std::string& folder, const std::string& manifest,
                  const char* entry = nullptr) {
    const fs::path dir = vault.path() / "_plugins" / folder;
    write_text(dir / "plugin.json", manifest);
    if (entry != nullptr) write_text(dir / entry, "");
    return dir;
  }
  // Joins level, source and message, so that one string comparison covers all three.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& e : log_history_snapshot())
      out.push_back(e.level + " " + e.source + " " + e.message);
    return out;
  }
  test::TempDir vault;
};

// A missing plugins folder leaves no trace in the log, whereas an empty one is searched and
// reported with a count of 0. The first half therefore has to run before the folder is created.
TEST_F(DiscoveryTest, NoPluginsFolderLogsNothing) {
  EXPECT_TRUE(discover_plugins(vault.path()).empty());
  EXPECT_TRUE(log_history_snapshot().empty());
  fs::create_directories(vault.path() / "_plugins");
  EXPECT_TRUE(discover_plugins(vault.path()).empty());
  EXPECT_EQ(messages(), (std::vector<std::string>{"info plugins discovered 0 plugin(s)"}));
}

TEST_F(DiscoveryTest, GoodPluginsSortedBrokenOnesWarned) {
  const fs::path wc =
      plugin("WordCount",
             "{\n  \"name\": \"WordCount\",\n  \"description\": \"Counts words across the "
             "active workspace\",\n  \"version\": \"2.0.0\",\n  \"entrypoint\": "
             "\"main.js\",\n  \"args\": []\n}\n",
             "main.js");
  plugin("b", R"({"name":"b","entrypoint":"run.sh"})", "run.sh");
  // The folders "b" and "B" are different plugins here, which needs a file system that tells case
  // apart. The "dir" in this manifest must give way to the real folder.
  plugin("B", R"({"name":"B","entrypoint":"sub","dir":"/x"})");
  fs::create_directories(vault.path() / "_plugins" / "B" / "sub");  // a folder counts as found
  // A leading dot does not hide a plugin folder: this one is found under its manifest name "a".
  plugin(".hidden", R"({"name":"a","entrypoint":"e"})", "e");
  const fs::path dup = plugin("dup", R"({"name":"x","name":"y","entrypoint":"e"})", "e");
  const fs::path missing = plugin("missing", R"({"name":"Gone","entrypoint":"nope.js"})");
  const fs::path bad_utf8 = plugin("utf8", "{\"name\":\"\xff\"}");
  // Here plugin.json is itself a folder, so reading it fails and gives a warning. The empty folder
  // and the stray file below are passed over without one.
  fs::create_directories(vault.path() / "_plugins" / "dirmanifest" / "plugin.json");
  fs::create_directories(vault.path() / "_plugins" / "empty");
  write_text(vault.path() / "_plugins" / "stray.txt", "x");

  const auto found = discover_plugins(vault.path());
  std::vector<std::string> names;
  for (const auto& p : found) names.push_back(p.name);
  // Sorted by manifest name in byte order, so capitals come first. The index 1 used below for
  // WordCount relies on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"B", "WordCount", "a", "b"}));
  const PluginMeta& meta = found[1];
  EXPECT_EQ(meta.description, "Counts words across the active workspace");
  EXPECT_EQ(meta.version, "2.0.0");
  EXPECT_EQ(meta.dir, wc.string());
  EXPECT_EQ(found[0].dir, (vault.path() / "_plugins" / "B").string());

  const auto log = messages();
  const auto has = [&](const std::string& text) {
    return std::find(log.begin(), log.end(), text) != log.end();
  };
  // Used where the rest of the message, such as the exact column, is not pinned.
  const auto has_prefix = [&](const std::string& prefix) {
    return std::any_of(log.begin(), log.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_TRUE(has_prefix("warn plugins invalid plugin.json in " + dup.string() +
                         ": duplicate field `name` at line 1 column"));
  // The warning carries the name from the manifest, "Gone", and not that of the folder "missing".
  EXPECT_TRUE(has("warn plugins Gone: entrypoint 'nope.js' not found, skipped")) << missing;
  EXPECT_TRUE(has("warn plugins invalid plugin.json in " + bad_utf8.string() +
                  ": stream did not contain valid UTF-8"));
  EXPECT_TRUE(has_prefix("warn plugins invalid plugin.json in " +
                         (vault.path() / "_plugins" / "dirmanifest").string() +
                         ": Is a directory (os error 21)"));
  EXPECT_EQ(log.back(), "info plugins discovered 4 plugin(s)");
  // Four warnings, for dup, missing, utf8 and dirmanifest, plus the closing count.
  EXPECT_EQ(log.size(), 5u);

  // The two conversions order their keys differently: the entry list sorts them, so "args" comes
  // first, while the single form starts with "name". The first 20 characters are enough to tell
  // them apart.
  const JsonValue value = plugin_entries_to_value({meta});
  EXPECT_EQ(json_compact(value[0]).substr(0, 20), R"({"args":[],"descript)");
  EXPECT_EQ(json_compact(plugin_meta_to_json(meta)).substr(0, 20), R"({"name":"WordCount",)");
}

}  // namespace
}  // namespace kestro
