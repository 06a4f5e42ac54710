// A guard against the table extension's blow-up: every row of a table gets
// as many cells as its delimiter row has columns, so a short text with a
// very wide delimiter row and many short rows makes millions of empty
// cells (seconds of parsing, tens of megabytes of HTML).
#pragma once

#include <cstddef>
#include <string_view>

namespace kestro {

// Empty cells the parser may add to fill up short rows before tables are
// switched off for a text.
inline constexpr std::size_t kMaxPaddedTableCells = 100'000;

// An upper estimate, in one pass over the lines, of the empty cells that
// the table extension would add to the text's tables: for each line shaped
// like a delimiter row, its column count less the cells of each following
// line up to the next blank line.
std::size_t estimate_padded_table_cells(std::string_view text);

}  // namespace kestro
