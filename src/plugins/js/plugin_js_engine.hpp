// The engine side of the plugin API, shared by the files that supply the
// native functions of `kestro`: owned engine values, argument conversion and
// thrown errors. Internal to the plugin host.
#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "plugins/js/plugin_sandbox.hpp"

namespace kestro::js {

// An owned reference to a GObject of the engine (JSCValue, JSCContext, ...).
template <class T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* ptr) : ptr_(ptr) {}
  ~GRef() { reset(); }
  GRef(GRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GRef& operator=(GRef&& other) noexcept {
    if (this != &other) {
      reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  T* get() const { return ptr_; }
  T* release() { return std::exchange(ptr_, nullptr); }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() {
    if (ptr_ != nullptr) g_object_unref(ptr_);
    ptr_ = nullptr;
  }

 private:
  T* ptr_ = nullptr;
};

using Value = GRef<JSCValue>;

// One call of a native function: its context, arguments and host record.
struct Call {
  JSCContext* ctx;
  GPtrArray* args;
  const PluginHostContext& host;

  std::size_t count() const { return args == nullptr ? 0 : args->len; }
  // The argument, or null when missing (read as undefined).
  JSCValue* arg(std::size_t index) const {
    return index < count() ? static_cast<JSCValue*>(g_ptr_array_index(args, index)) : nullptr;
  }
  bool has_exception() const { return jsc_context_get_exception(ctx) != nullptr; }
};

// A native function answers a new value, or null with an exception pending.
using NativeFn = JSCValue* (*)(Call& call);

// A function object with `name` and declared `length`, holding a share of the
// host record.
Value make_function(JSCContext* ctx, const char* name, int length, NativeFn fn,
                    std::shared_ptr<PluginHostContext> host);

// ToString of the argument as UTF-8; an unpaired surrogate becomes "\uXXXX"
// (upper-case hex). None when the conversion threw (the exception is then
// pending and reaches the script).
std::optional<std::string> arg_string(Call& call, std::size_t index);
std::optional<std::string> value_string(JSCContext* ctx, JSCValue* value);

// A list argument: empty for a non-object or a "length" that cannot be
// converted; at most 100,000 elements. None when reading threw.
std::optional<std::vector<std::string>> arg_list(Call& call, std::size_t index);

// ToUint32 of the argument (missing: undefined); none when it threw (the
// exception is cleared).
std::optional<std::uint32_t> arg_uint32(Call& call, std::size_t index);
std::optional<std::int32_t> arg_int32(Call& call, std::size_t index);

// Throws a plain Error with the message; answers null for the caller to return.
JSCValue* throw_error(Call& call, std::string_view message);
JSCValue* undefined(Call& call);
JSCValue* string_value(JSCContext* ctx, std::string_view text);
JSCValue* from_json(Call& call, const JsonValue& value);

// The native functions supplied by the API files.
JSCValue* api_notes(Call& call);
JSCValue* api_files(Call& call);
JSCValue* api_read(Call& call);
JSCValue* api_write(Call& call);
JSCValue* api_exists(Call& call);
JSCValue* api_mkdir(Call& call);
JSCValue* api_remove(Call& call);
JSCValue* api_stat(Call& call);
JSCValue* api_exec(Call& call);
JSCValue* api_fetch_status(Call& call);
JSCValue* api_archive(Call& call);

// Sets the conversion helper of the run on this thread for the life of the
// scope (the engine context is confined to this thread).
class ConversionScope {
 public:
  explicit ConversionScope(JSCContext* ctx);
  ~ConversionScope();
  ConversionScope(const ConversionScope&) = delete;
  ConversionScope& operator=(const ConversionScope&) = delete;
  bool ok() const { return static_cast<bool>(helper_); }

 private:
  Value helper_;
  JSCValue* previous_;
};

}  // namespace kestro::js
