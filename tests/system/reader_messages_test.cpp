// The four readers of typed JSON (the profile, the desktop's command
// arguments, MCP requests, plugin manifests) name an unexpected value alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "config/config.hpp"
#include "desktop/desktop_args.hpp"
#include "mcp/mcp_protocol.hpp"
#include "plugins/plugin_manifest.hpp"

namespace kestro {
namespace {

using ::testing::HasSubstr;

// Each reader given `value` (JSON text) where it expects something else:
// the whole text for the three file and line readers, which expect an
// object, and an argument for the desktop, which expects a string (a
// boolean for a string). The message it fails with.
std::string profile_message(const std::string& value) {
  return parse_profile_text(value).error();
}
std::string desktop_message(const std::string& value) {
  const Json args = Json{{"key", Json::parse(value)}};
  const DesktopArgs reader("note_read", args);
  return args["key"].is_string() ? reader.boolean("key").error() : reader.text("key").error();
}
std::string mcp_message(const std::string& value) {
  return decode_request(value).error();
}
std::string manifest_message(const std::string& value) {
  return parse_plugin_manifest(value).error();
}

TEST(ReaderMessages, EveryReaderNamesTheValueAsWritten) {
  struct Case {
    const char* value;
    const char* named;
  };
  const Case cases[] = {
      {"3.0", "floating point `3.0`"},
      {"2.5e3", "floating point `2500.0`"},
      {"0.1", "floating point `0.1`"},
      {"-7", "integer `-7`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"true", "boolean `true`"},
      {R"("a\u0001\u007f\t\"\\é")", R"(string "a\u{1}\u{7f}\t\"\\é")"},
  };
  for (const Case& c : cases) {
    const std::string expected = std::string("invalid type: ") + c.named + ", expected ";
    EXPECT_THAT(profile_message(c.value), HasSubstr(expected)) << c.value;
    EXPECT_THAT(desktop_message(c.value), HasSubstr(expected)) << c.value;
    EXPECT_THAT(mcp_message(c.value), HasSubstr(expected)) << c.value;
    EXPECT_THAT(manifest_message(c.value), HasSubstr(expected)) << c.value;
  }
}

}  // namespace
}  // namespace kestro
