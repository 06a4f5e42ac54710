// A guard against the markdown library's cost of deep containers: every
// inline node it adds walks up through all of its ancestors, so a short
// text nesting thousands of block quotes or list items around a paragraph
// of thousands of '[', '<' or "![" takes seconds to parse.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// Container depth, in estimate units (a '>' one, a list marker two, two
// columns of indentation one), past which a guarded text's markers are
// blanked.
inline constexpr std::size_t kGuardedContainerDepth = 32;

// An upper estimate, in one pass over the lines, of the ancestor steps the
// parser takes: for each line, the container depth it is read at (its own
// markers and indentation, or for a paragraph's continuation line the
// deepest line above it in that paragraph) times the inline nodes it can
// make.
std::size_t estimate_container_steps(std::string_view text);

// The steps above which a text of `size` bytes is guarded: well above any
// ordinary note of that size, low enough that parsing stays near the time
// of one.
std::size_t container_step_budget(std::size_t size);

// The text as the parser is given it when its estimate exceeds the budget:
// container markers past the guarded depth turned into spaces, so byte
// offsets and lines stay where they were. Nothing when the text is left
// as it is.
std::optional<std::string> cap_container_depth(std::string_view text);

}  // namespace kestro
