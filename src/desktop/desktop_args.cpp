// Argument decoding for the desktop commands, worded as the page expects:
// "invalid args `{key}` for command `{command}`: {reason}".
#include "desktop/desktop_args.hpp"

#include <fmt/format.h>

namespace kestro {
// Every refusal in this class is worded here. The readers return this Error directly, and it
// converts to a failed Result of whatever type they give.
Error DesktopArgs::invalid(const char* key, std::string_view reason) const {
  return make_error(ErrorKind::invalid_args,
                    fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

// The pointer leads into args_ and is good only as long as that value lives. Arguments that are
// not an object are treated as if the key were missing.
Result<const Json*> DesktopArgs::find(const char* key) const {
  if (args_.is_object()) {
    const auto it = args_.find(key);
    if (it != args_.end()) return &*it;
  }
  // The command is named twice in the final text: for key "path" of "read_note" it reads "invalid
  // args `path` for command `read_note`: command read_note missing required key path".
  return invalid(key, fmt::format("command {} missing required key {}", command_, key));
}

Result<std::string> DesktopArgs::text(const char* key) const {
  auto value = find(key);
  // The failure is already fully worded by find, so it is passed on unchanged.
  if (!value) return value.failure();
  if (!(*value)->is_string()) return invalid(key, json_invalid_type(**value, "a string"));
  return (*value)->get<std::string>();
}

// Does not go through find, because a missing key is no failure here. A missing key, a null and
// arguments that are not an object all give an empty optional, while a present value of another
// type is still refused.
Result<std::optional<std::string>> DesktopArgs::optional_text(const char* key) const {
  if (!args_.is_object()) return std::optional<std::string>{};
  const auto it = args_.find(key);
  if (it == args_.end() || it->is_null()) return std::optional<std::string>{};
  if (!it->is_string()) return invalid(key, json_invalid_type(*it, "a string"));
  return std::optional<std::string>(it->get<std::string>());
}

Result<bool> DesktopArgs::boolean(const char* key) const {
  auto value = find(key);
  if (!value) return value.failure();
  // Nothing is converted: 0, 1 and "true" are refused.
  if (!(*value)->is_boolean()) return invalid(key, json_invalid_type(**value, "a boolean"));
  return (*value)->get<bool>();
}

Result<std::vector<std::string>> DesktopArgs::texts(const char* key) const {
  auto value = find(key);
  if (!value) return value.failure();
  if (!(*value)->is_array()) return invalid(key, json_invalid_type(**value, "a sequence"));
  std::vector<std::string> out;
  out.reserve((*value)->size());
  for (const Json& element : **value) {
    // One element of the wrong type refuses the whole list; the message names the key but not the
    // element's position. An empty array is valid and gives an empty list.
    if (!element.is_string()) return invalid(key, json_invalid_type(element, "a string"));
    out.push_back(element.get<std::string>());
  }
  return out;
}

Result<std::vector<std::uint8_t>> DesktopArgs::bytes(const char* key) const {
  auto value = find(key);
  if (!value) return value.failure();
  if (!(*value)->is_array()) return invalid(key, json_invalid_type(**value, "a sequence"));
  std::vector<std::uint8_t> out;
  out.reserve((*value)->size());
  for (const Json& element : **value) {
    // A byte list is taken whole or refused: a value that is no byte would
    // otherwise shift every byte after it.
    if (element.is_number_unsigned() && element.get<std::uint64_t>() <= 255) {
      // The range was checked above, so the narrowing loses nothing.
      out.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
    } else if (element.is_number_integer()) {
      // Whole numbers outside the range, such as 256 or -1, end up here and are reported by value.
      // A fraction such as 1.5, or a string, falls to the last branch and is reported by type.
      return invalid(key,
                     fmt::format("invalid value: {}, expected u8", json_unexpected_text(element)));
    } else {
      return invalid(key, json_invalid_type(element, "u8"));
    }
  }
  return out;
}

Result<Profile> DesktopArgs::profile(const char* key) const {
  auto value = find(key);
  if (!value) return value.failure();
  auto profile = profile_deserialize(**value);
  // The profile's own decoding error becomes the reason, so the page still learns which argument
  // and command it belongs to.
  if (!profile) return invalid(key, profile.error());
  return profile;
}

}  // namespace kestro
