// The profile reader: the file text through parse_profile_text, the same
// text as JSON through both profile_deserialize forms, and the saved form of
// every profile read back to the same profile.
#include <cstddef>
#include <cstdint>

#include "base/json.hpp"
#include "config/profile.hpp"
#include "fuzz_support.hpp"

using namespace kestro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const auto from_text = parse_profile_text(text);
  if (auto json = parse_json_strict(text)) {
    const auto ordered = profile_deserialize(*json);
    const auto sorted = profile_deserialize(JsonValue(*json));
    fuzz::check(ordered.ok() == sorted.ok(), "both JSON forms agree");
    if (ordered && sorted) fuzz::check(*ordered == *sorted, "both JSON forms give one profile");
  }
  if (!from_text) {
    fuzz::check(from_text.error().find(" at line ") != std::string::npos, "reason has a position");
    return 0;
  }
  const auto saved = profile_to_pretty_json(*from_text);
  fuzz::check(saved.ok(), "a read profile can be written");
  const auto again = parse_profile_text(*saved);
  fuzz::check(again.ok(), "the written profile reads back");
  fuzz::check(*again == *from_text, "the written profile is the same profile");
  return 0;
}
