// A shortcut past libyaml for the front matter most notes carry: a mapping
// of plain keys to plain one-line texts, block lists of them or one-line
// flow lists of them, such as
//
//   title: Road trip
//   tags:
//   - travel
//   aliases: [trip, road]
//   created: 2024-05-01
//
// Anything else (quotes, flow lists over several lines or with an empty
// item, comments, blank lines, non-ASCII text, indicators, folded lines)
// is declined and left to the full reader.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "yaml/yaml_read.hpp"

namespace kestro {

// The node tree libyaml would build for the text, or nothing when the text
// is not of the simple form.
std::optional<std::shared_ptr<const YamlNode>> read_simple_yaml_mapping(
    std::string_view text, const YamlReadLimits& limits);

}  // namespace kestro
