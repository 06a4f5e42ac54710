// A YAML value as the reader gives it: aliases resolved, layout dropped.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestro {

struct YamlValue {
  enum class Kind { Null, Bool, Int, Float, String, Sequence, Mapping, Tagged };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;                                      // the string, or the tag of a tagged value
  std::vector<YamlValue> items;                          // sequence items; the one tagged value
  std::vector<std::pair<YamlValue, YamlValue>> entries;  // mapping, in order

  // Declared here and defined with the functions: the mapping's pair of
  // values can only be built once YamlValue is complete (clang checks it
  // while the class is still being defined).
  YamlValue();
  YamlValue(const YamlValue&);
  YamlValue(YamlValue&&) noexcept;
  YamlValue& operator=(const YamlValue&);
  YamlValue& operator=(YamlValue&&) noexcept;
  ~YamlValue();

  // Two NaNs are equal here, and so are 0.0 and -0.0.
  friend bool operator==(const YamlValue& a, const YamlValue& b);

  static YamlValue null();
  static YamlValue string(std::string text);
  static YamlValue boolean_value(bool value);
  static YamlValue int_value(std::int64_t value);
  static YamlValue float_value(double value);
  static YamlValue sequence(std::vector<YamlValue> items);
  static YamlValue mapping(std::vector<std::pair<YamlValue, YamlValue>> entries);
  static YamlValue tagged(std::string tag, YamlValue value);
};

// A text that is equal for two values exactly when they are equal (==);
// mapping keys are checked for repeats with it.
std::string yaml_value_identity(const YamlValue& value);

}  // namespace kestro
