// Finding the pieces of a large JSON answer in one pass over its bytes.
#include "desktop/gtk/answer_pieces.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

namespace kestro::window {

namespace {

// The scan's place: depth of brackets and braces, inside a string or not.
struct Scan {
  std::string_view text;
  std::size_t at = 0;

  // Moves past the string starting at `at` (its opening quote); answers
  // whether it held an escape, none when it does not end.
  std::optional<bool> skip_string() {
    bool escaped = false;
    for (++at; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '\\') {
        escaped = true;
        ++at;
      } else if (c == '"') {
        ++at;
        return escaped;
      }
    }
    return std::nullopt;
  }
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::vector<CutArray> cut_answer(std::string_view json, std::size_t piece_bytes) {
  std::size_t first = 0;
  while (first < json.size() && is_space(json[first])) ++first;
  if (first == json.size() || (json[first] != '{' && json[first] != '[')) return {};
  const bool root_is_array = json[first] == '[';
  // The depth at which the arrays to cut open: the root itself, or its members.
  const int array_depth = root_is_array ? 0 : 1;
  std::vector<CutArray> arrays;
  std::vector<std::string> keys;
  Scan scan{json, first};
  int depth = 0;
  std::size_t key_from = 0;
  std::size_t key_to = 0;
  std::optional<CutArray> open;
  std::size_t last_cut = 0;
  while (scan.at < json.size()) {
    const char c = json[scan.at];
    if (c == '"') {
      const std::size_t from = scan.at;
      const auto escaped = scan.skip_string();
      if (!escaped) return {};
      std::size_t next = scan.at;
      while (next < json.size() && is_space(json[next])) ++next;
      if (!root_is_array && depth == 1 && next < json.size() && json[next] == ':') {
        // A member's name: one written with escapes might spell another's.
        if (*escaped) return {};
        key_from = from;
        key_to = scan.at;
        keys.emplace_back(json.substr(from + 1, scan.at - from - 2));
      }
      continue;
    }
    if (c == '[' || c == '{') {
      if (c == '[' && depth == array_depth) {
        open = CutArray{};
        open->whole = root_is_array;
        open->open = scan.at;
        if (!root_is_array)
          open->key = std::string(json.substr(key_from + 1, key_to - key_from - 2));
        last_cut = scan.at;
      }
      ++depth;
    } else if (c == ']' || c == '}') {
      --depth;
      if (depth < 0) return {};
      if (c == ']' && depth == array_depth && open) {
        open->close = scan.at;
        if (open->close - open->open >= piece_bytes) arrays.push_back(std::move(*open));
        open.reset();
      }
      if (depth == 0) {
        ++scan.at;
        break;
      }
    } else if (c == ',' && open && depth == array_depth + 1 && scan.at - last_cut >= piece_bytes) {
      open->cuts.push_back(scan.at);
      last_cut = scan.at;
    }
    ++scan.at;
  }
  while (scan.at < json.size() && is_space(json[scan.at])) ++scan.at;
  if (depth != 0 || scan.at != json.size()) return {};
  std::sort(keys.begin(), keys.end());
  if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return {};
  return arrays;
}

std::string cut_plan_json(const std::vector<CutArray>& arrays) {
  nlohmann::json plan = nlohmann::json::array();
  for (const auto& array : arrays) {
    plan.push_back({{"key", array.key},
                    {"whole", array.whole},
                    {"open", array.open},
                    {"close", array.close},
                    {"cuts", array.cuts}});
  }
  return plan.dump();
}

}  // namespace kestro::window
