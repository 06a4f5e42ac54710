// A value or the error that explains why there is none: its kind, which
// callers decide on, and its text, which they show.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestro {

// What went wrong, for the code that must react to it. The text says the
// same to a person; code never looks at the text.
enum class ErrorKind {
  failed,        // any other refusal of an operation
  not_found,     // no note, workspace, plugin, backup or file of that name
  ambiguous,     // more than one note matches
  invalid_path,  // a path or name that may not be used (empty, absolute, "..")
  exists,        // the target is already there
  usage,         // the command line is wrong: answered with the usage text
  invalid_args,  // a command's arguments are missing or of the wrong type
  no_vault,      // no vault is open yet
  refused,       // not allowed (read-only mode, a workspace not allowed)
  parse,         // a text that is not valid JSON, YAML or a manifest
  system,        // the file system, a process or a library failed
};

struct Error {
  std::string message;
  ErrorKind kind = ErrorKind::failed;
};

inline Error make_error(std::string message) {
  return Error{std::move(message)};
}
inline Error make_error(ErrorKind kind, std::string message) {
  return Error{std::move(message), kind};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}
  // A result of another value type whose value converts to this one.
  template <class U>
  requires(!std::is_same_v<U, T> && std::is_constructible_v<T, U&&>) Result(Result<U>&& other)
      : data_(other ? Data(std::in_place_index<0>, T(std::move(other).value()))
                    : Data(std::in_place_index<1>, other.failure())) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<1>(data_).message; }
  ErrorKind kind() const { return std::get<1>(data_).kind; }
  // The whole error, to hand on with its kind.
  const Error& failure() const { return std::get<1>(data_); }

 private:
  using Data = std::variant<T, Error>;
  Data data_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_.message; }
  ErrorKind kind() const { return error_.kind; }
  const Error& failure() const { return error_; }

 private:
  Error error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace kestro
