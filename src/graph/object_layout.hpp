// The fixed text of JSON objects of one kind, written member by member from
// their values' JSON texts: what comes before each value ("{" or "," and
// the key) and what closes the object.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/json_writer.hpp"

namespace kestro {

// The members are named in record order; `sorted` writes them in byte
// order of their keys instead. Indented, the objects stand in an array one
// level down (two spaces a level).
template <std::size_t N>
struct ObjectLayout {
  std::array<std::string, N> before;  // in written order
  std::array<std::size_t, N> order{};
  std::string close;

  ObjectLayout(const std::array<std::string_view, N>& keys, bool sorted, bool pretty) {
    for (std::size_t k = 0; k < N; ++k) order[k] = k;
    if (sorted)
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    for (std::size_t k = 0; k < N; ++k) {
      before[k] = k == 0 ? "{" : ",";
      if (pretty) before[k] += "\n      ";
      append_json_string(before[k], keys[order[k]]);
      before[k] += pretty ? ": " : ":";
    }
    close = pretty ? "\n    }" : "}";
  }

  // `values` (JSON texts) in record order.
  void write(std::string& out, const std::array<std::string_view, N>& values) const {
    for (std::size_t k = 0; k < N; ++k) {
      out += before[k];
      out += values[order[k]];
    }
    out += close;
  }
  std::size_t size(const std::array<std::string_view, N>& values) const {
    std::size_t size = close.size();
    for (std::size_t k = 0; k < N; ++k) size += before[k].size() + values[k].size();
    return size;
  }
};

}  // namespace kestro
