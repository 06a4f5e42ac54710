// Writing one YAML document with libyaml's emitter: block style, UTF-8
// written as it is, no folding of long lines, a final line break, and every
// text quoted that the core schema would otherwise read as another value.
#pragma once

#include <string>

#include "base/result.hpp"
#include "yaml/yaml_value.hpp"

namespace kestro {

// The document's text, without "---" or "..." markers around it. A text
// that is not valid UTF-8 is written with U+FFFD for its invalid bytes.
Result<std::string> write_yaml_document(const YamlValue& root);

}  // namespace kestro
