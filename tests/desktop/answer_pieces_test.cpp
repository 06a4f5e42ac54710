// Where the window cuts a large JSON answer so the page parses it in
// pieces: every piece must parse on its own and the pieces together must
// give the answer back.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop/gtk/answer_pieces.hpp"

namespace kestro::window {
namespace {

using nlohmann::json;

// The answer put back together as the page does: the outline with each cut
// array emptied, then each array's pieces parsed and appended.
json reassemble(const std::string& text, const std::vector<CutArray>& arrays) {
  std::string outline;
  std::size_t at = 0;
  // The arrays must come in text order and not overlap, because `at` only moves forward through
  // the answer.
  for (const auto& array : arrays) {
    // Copying runs up to and including the opening bracket and goes on from the closing one, so a
    // cut array is left in the outline as `[]`.
    outline += text.substr(at, array.open + 1 - at);
    at = array.close;
  }
  json root = json::parse(outline + text.substr(at));
  for (const auto& array : arrays) {
    // An answer that is itself an array has no key to look up, so its pieces go into the root.
    json& target = array.whole ? root : root.at(array.key);
    EXPECT_TRUE(target.is_array() && target.empty());
    std::size_t from = array.open + 1;
    std::vector<std::size_t> ends = array.cuts;
    ends.push_back(array.close);
    for (const std::size_t to : ends) {
      for (auto& item : json::parse("[" + text.substr(from, to - from) + "]"))
        target.push_back(item);
      // Each cut is the position of a comma between two items. Stepping over it keeps the comma
      // out of both pieces, and each piece parses once brackets are put around it.
      from = to + 1;
    }
  }
  return root;
}

TEST(AnswerPieces, CutArraysGiveTheAnswerBackPieceByPiece) {
  json nodes = json::array();
  for (int i = 0; i < 300; ++i) {
    // The quote, comma, brackets and backslash inside the strings would mislead a cutter that
    // counted brackets without following strings and escapes.
    nodes.push_back({{"id", "n" + std::to_string(i) + R"( ",[]{}\ )"}, {"tags", {"a,b", "]"}}});
  }
  const std::vector<std::pair<std::string, json>> answers = {
      {"the answer an object",
       {{"workspace", "W [x]"}, {"nodes", nodes}, {"edges", nodes}, {"n", 1}}},
      {"the answer an array", nodes},
      {"with spaces around", nodes},
  };
  for (const auto& [name, value] : answers) {
    std::string text = value.dump();
    // Indented output puts line breaks and spaces between the items too, not only around the whole
    // value.
    if (name == "with spaces around") text = "\n  " + value.dump(1) + " \n";
    const std::vector<CutArray> arrays = cut_answer(text, 1000);
    ASSERT_FALSE(arrays.empty()) << name;
    // The 300 items take roughly 13,000 characters, so more than five cuts is a loose bound for
    // pieces of about 1000.
    for (const auto& array : arrays) EXPECT_GT(array.cuts.size(), 5u) << name;
    EXPECT_EQ(reassemble(text, arrays), value) << name;
  }
}

TEST(AnswerPieces, OnlyLargeArraysAtTheTopAreCut) {
  // Nothing here qualifies at a limit of 100: `inner` is long but one level too deep, `small` is
  // short, and `text` is long but no array.
  json nested = {{"outer", {{"inner", json::array()}}},
                 {"small", {1, 2, 3}},
                 {"text", std::string(5000, 'x')}};
  for (int i = 0; i < 500; ++i) nested["outer"]["inner"].push_back(i);
  EXPECT_TRUE(cut_answer(nested.dump(), 100).empty());
  // `big` takes 19 characters and `small` 3, so a limit of 12 separates them.
  EXPECT_TRUE(cut_answer(R"({"big":[1,2,3,4,5,6,7,8,9],"small":[1]})", 12).size() == 1);
}

TEST(AnswerPieces, NothingIsCutWhereThePageCouldMisplaceAPiece) {
  const std::string list = "[1,2,3,4,5,6,7,8,9,10,11,12]";
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"a name with an escape", R"({"a\u0062":)" + list + "}"},
      {"a name used twice", R"({"a":)" + list + R"(,"a":1})"},
      {"text after the value", list + "x"},
      {"an unclosed string", R"({"a":[1,2,"3,4,5,6,7,8,9,10,11]})"},
      {"a number", "12345678901234567890"},
      {"unbalanced", list + "]"},
  };
  // The limit of 4 is far below the length of each text, so size cannot be the reason that nothing
  // is cut.
  for (const auto& [name, text] : refused) EXPECT_TRUE(cut_answer(text, 4).empty()) << name;
}

TEST(AnswerPieces, ThePlanNamesEachArrayForThePage) {
  // The bracket opens at 9 and closes at 27. The commas at 15 and 21 split the list into `1,2,3`,
  // `4,5,6` and `7,8,9`.
  const std::string text = R"({"nodes":[1,2,3,4,5,6,7,8,9]})";
  EXPECT_EQ(json::parse(cut_plan_json(cut_answer(text, 6))),
            json::parse(R"([{"key":"nodes","whole":false,"open":9,"close":27,"cuts":[15,21]}])"));
}

}  // namespace
}  // namespace kestro::window
