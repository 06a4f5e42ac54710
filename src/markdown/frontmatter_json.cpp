// The two JSON forms of a front matter: the compact record (fields in
// order, then the extra keys) and the value (keys in byte order).
#include <cmath>

#include "base/text.hpp"
#include "markdown/frontmatter.hpp"
#include "yaml/yaml.hpp"

namespace kestro {
namespace {

// A core tag is shown in its short form, "!!binary".
std::string tag_label(const std::string& tag) {
  // With an empty name, core_tag gives the bare prefix; what follows it in the tag is the short
  // name.
  const std::string core = core_tag("");
  return starts_with(tag, core) ? "!!" + tag.substr(core.size()) : tag;
}

// JSON names are strings, so scalar keys are spelled out: the integer 1 becomes "1". Null, a
// non-finite number, a sequence, a mapping or a tagged value as key is an error, which fails the
// whole conversion.
Result<std::string> json_key(const YamlValue& key) {
  switch (key.kind) {
    case YamlValue::Kind::String:
      return key.text;
    case YamlValue::Kind::Bool:
      return std::string(key.boolean ? "true" : "false");
    case YamlValue::Kind::Int:
      return std::to_string(key.integer);
    case YamlValue::Kind::Float:
      // Uses the JSON writer's own spelling of the number.
      if (std::isfinite(key.real)) return JsonValue(key.real).dump();
      break;
    default:
      break;
  }
  return make_error("key must be a string");
}

// One conversion serves both JSON types; J decides how an object orders its keys. It calls itself
// for nested values, and the first failure ends the whole walk.
template <class J>
Result<J> to_json(const YamlValue& v) {
  switch (v.kind) {
    case YamlValue::Kind::Null:
      return J(nullptr);
    case YamlValue::Kind::Bool:
      return J(v.boolean);
    case YamlValue::Kind::Int:
      return J(v.integer);
    case YamlValue::Kind::Float:
      // JSON has no infinity or NaN. As a value they become null, while json_key refuses them as a
      // key.
      return std::isfinite(v.real) ? J(v.real) : J(nullptr);
    case YamlValue::Kind::String:
      return J(v.text);
    case YamlValue::Kind::Sequence: {
      J array = J::array();
      for (const YamlValue& item : v.items) {
        auto json = to_json<J>(item);
        if (!json) return json;
        array.push_back(std::move(*json));
      }
      return array;
    }
    case YamlValue::Kind::Mapping: {
      J object = J::object();
      for (const auto& [key, value] : v.entries) {
        auto name = json_key(key);
        if (!name) return name.failure();
        auto json = to_json<J>(value);
        if (!json) return json;
        // Different YAML keys can get the same name, such as 1 and "1"; the later entry then
        // replaces the earlier.
        object[*name] = std::move(*json);
      }
      return object;
    }
    case YamlValue::Kind::Tagged: {
      J object = J::object();
      // A tagged value becomes an object with one entry, the tag's label. The tag "!color" on the
      // text "red" gives {"!color": "red"}; with no inner value the entry is null.
      auto json = v.items.empty() ? Result<J>(J(nullptr)) : to_json<J>(v.items.front());
      if (!json) return json;
      object[tag_label(v.text)] = std::move(*json);
      return object;
    }
  }
  return J(nullptr);
}

// The order of these assignments is the key order of the compact form. Unset fields and an empty
// tag list are left out, but a title that is set to an empty text is written.
template <class J>
Result<J> frontmatter_object(const Frontmatter& fm) {
  J object = J::object();
  if (fm.title) object["title"] = *fm.title;
  if (!fm.tags.empty()) object["tags"] = fm.tags;
  if (fm.created) object["created"] = *fm.created;
  if (fm.updated) object["updated"] = *fm.updated;
  for (const auto& [key, value] : fm.extra) {
    // The fields stand for their keys, as in the YAML form.
    if (key == "title" || key == "tags" || key == "created" || key == "updated") continue;
    auto json = to_json<J>(value);
    if (!json) return json;
    object[key] = std::move(*json);
  }
  return object;
}

}  // namespace

Result<Json> frontmatter_to_json(const Frontmatter& frontmatter) {
  return frontmatter_object<Json>(frontmatter);
}

// The object is touched only once the conversion has succeeded, so a failure leaves it as it was.
Status write_frontmatter_entry(Json& object, const Frontmatter& frontmatter) {
  auto value = frontmatter_to_json(frontmatter);
  if (!value) return value.failure();
  object["frontmatter"] = std::move(*value);
  return {};
}

Result<JsonValue> frontmatter_to_value(const Frontmatter& frontmatter) {
  return frontmatter_object<JsonValue>(frontmatter);
}

}  // namespace kestro
