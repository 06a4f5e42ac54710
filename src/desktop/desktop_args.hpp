// The desktop's reading of a command's arguments: one JSON object whose
// keys the command reads one by one, in its own order, failing at the first
// key that is absent or of the wrong type with the desktop's own texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "commands/commands.hpp"
#include "config/config.hpp"

namespace kestro {

class DesktopArgs {
 public:
  DesktopArgs(std::string_view command, const Json& args) : command_(command), args_(args) {}

  Result<std::string> text(const char* key) const;
  // Absent or null: none.
  Result<std::optional<std::string>> optional_text(const char* key) const;
  Result<bool> boolean(const char* key) const;
  Result<std::vector<std::string>> texts(const char* key) const;
  // A list of integers 0 to 255.
  Result<std::vector<std::uint8_t>> bytes(const char* key) const;
  Result<Profile> profile(const char* key) const;

 private:
  // The value under `key`, or the missing-key failure.
  Result<const Json*> find(const char* key) const;
  Error invalid(const char* key, std::string_view reason) const;

  std::string command_;
  const Json& args_;
};

// The same wording for the command core's shared operations.
class DesktopArgReader final : public ArgReader {
 public:
  Result<std::string> text(std::string_view command, const Json& args, const char* key) override {
    return DesktopArgs(command, args).text(key);
  }
  Result<std::string> bytes(std::string_view command, const Json& args, const char* key) override {
    auto list = DesktopArgs(command, args).bytes(key);
    if (!list) return list.failure();
    return std::string(list->begin(), list->end());
  }
};

}  // namespace kestro
