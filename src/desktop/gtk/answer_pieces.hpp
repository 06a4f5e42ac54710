// Where a large JSON answer may be cut so the page can parse it a piece at
// a time: its big arrays (the answer itself, or the arrays that are members
// of the answering object) at commas between their elements.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::window {

// One array of the answer to be read in pieces: the offsets of its brackets
// and of the commas between the pieces' elements; `key` names the member of
// the answering object that holds it, empty with `whole` for the answer
// itself.
struct CutArray {
  bool whole = false;
  std::string key;
  std::size_t open = 0;
  std::size_t close = 0;
  std::vector<std::size_t> cuts;
};

// Arrays of at least `piece_bytes` bytes, cut about every `piece_bytes`;
// none for a text that is no object or array, a member's name written with
// escapes or used twice, or a text that does not end where its value ends.
std::vector<CutArray> cut_answer(std::string_view json, std::size_t piece_bytes);

// The plan as JSON for the page: [{"key":..,"whole":..,"open":..,"close":..,"cuts":[..]}].
std::string cut_plan_json(const std::vector<CutArray>& arrays);

}  // namespace kestro::window
