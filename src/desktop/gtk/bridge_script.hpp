// The page-side half of the window's command bridge.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestro::window {

// The user script defining `window.__KESTRO__` for a program of `version`,
// whose command messages carry `secret` (hexadecimal, pasted as it is).
std::string bridge_script(std::string_view version, std::string_view secret);

// The answer envelope the script turns into a value or a rejection text.
std::string answer_envelope(bool ok, std::string_view value_json, std::string_view error);

// The envelope of a value the script fetches itself, kept under `id`, with
// its size in bytes once uncompressed and the plan of its pieces
// (cut_plan_json); a plain one is kept uncompressed and parsed whole.
std::string stored_answer_envelope(std::string_view id, std::size_t size,
                                   std::string_view pieces_json, bool plain = false);

}  // namespace kestro::window
