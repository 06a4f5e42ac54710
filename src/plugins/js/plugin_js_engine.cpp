/*
 * Carries values between plugin scripts and native functions: it wraps a native function as a
 * JavaScript function object, reads its arguments as text, lists or 32-bit integers, and builds
 * the value or error it answers. A script's call enters through invoke_native, which hands the
 * bound function a Call and turns C++ exceptions into script errors. Text conversion goes through
 * a JavaScript helper that a ConversionScope installs for its thread, so the scope has to be set
 * up before plugin code runs. A failed text conversion leaves its exception pending for the
 * script, while a failed number conversion clears it.
 */
#include "plugins/js/plugin_js_engine.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

namespace kestro::js {

namespace {

constexpr std::uint32_t kMaxListElements = 100000;

// ToString through the language itself, with unpaired surrogates written as
// "\uXXXX": the engine's UTF-8 conversion cannot carry them. The intrinsics
// are taken before any plugin code runs, so a plugin that replaces them does
// not change the conversion.
constexpr const char* kToTextSource = R"JS((() => {
  const call = Function.prototype.call;
  const wellFormed = call.bind(String.prototype.isWellFormed);
  const codeAt = call.bind(String.prototype.charCodeAt);
  const slice = call.bind(String.prototype.slice);
  const hex = "0123456789ABCDEF";
  return (v) => {
    const s = `${v}`;
    if (wellFormed(s)) return s;
    let out = "", from = 0;
    for (let i = 0; i < s.length; i++) {
      const c = codeAt(s, i);
      if (c < 0xD800 || c > 0xDFFF) continue;
      if (c <= 0xDBFF && i + 1 < s.length) {
        const d = codeAt(s, i + 1);
        if (d >= 0xDC00 && d <= 0xDFFF) { i++; continue; }
      }
      out += slice(s, from, i) + "\\u" + hex[c >> 12] + hex[(c >> 8) & 15] +
             hex[(c >> 4) & 15] + hex[c & 15];
      from = i + 1;
    }
    return out + slice(s, from);
  };
})())JS";

// Borrowed from the helper_ of the innermost ConversionScope on this thread. While it is null,
// value_string uses the engine's own conversion alone.
thread_local JSCValue* t_to_text = nullptr;

struct Binding {
  NativeFn fn;
  std::shared_ptr<PluginHostContext> host;
};

// The engine calls this when it is done with the function object; deleting the binding gives back
// its share of the host record.
void destroy_binding(gpointer data) {
  std::unique_ptr<Binding> owned(static_cast<Binding*>(data));
}

JSCValue* invoke_native(GPtrArray* args, gpointer data) {
  const auto* binding = static_cast<const Binding*>(data);
  JSCContext* ctx = jsc_context_get_current();
  Call call{ctx, args, *binding->host};
  JSCValue* result = nullptr;
  // No C++ exception may cross the engine's frames.
  try {
    result = binding->fn(call);
  } catch (const std::exception& e) {
    result = throw_error(call, e.what());
  } catch (...) {
    result = throw_error(call, "internal error");
  }
  // A null result goes with a pending exception, but the engine still needs a value back, so
  // undefined fills the place.
  return result != nullptr ? result : jsc_value_new_undefined(ctx);
}

std::optional<double> to_number(JSCContext* ctx, JSCValue* value) {
  if (value == nullptr) return std::nan("");
  const double number = jsc_value_to_double(value);
  // The conversion can run a plugin's valueOf, which may throw. Clearing the exception leaves the
  // fallback to the caller, with no error reaching the script.
  if (jsc_context_get_exception(ctx) != nullptr) {
    jsc_context_clear_exception(ctx);
    return std::nullopt;
  }
  return number;
}

std::uint32_t to_uint32(double number) {
  if (!std::isfinite(number)) return 0;
  const double wrapped = std::fmod(std::trunc(number), 4294967296.0);
  // fmod keeps the sign, and casting a negative double to an unsigned type is undefined, so
  // negative remainders are first moved up by 2^32: -1 becomes 4294967295, and 4294967297.5
  // becomes 1.
  return static_cast<std::uint32_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped);
}

}  // namespace

Value make_function(JSCContext* ctx, const char* name, int length, NativeFn fn,
                    std::shared_ptr<PluginHostContext> host) {
  auto binding = std::make_unique<Binding>(Binding{fn, std::move(host)});
  // release() hands the binding to the engine, which frees it through destroy_binding, so it must
  // not be deleted here as well.
  Value function(jsc_value_new_function_variadic(
      ctx, name, G_CALLBACK(invoke_native), binding.release(), destroy_binding, JSC_TYPE_VALUE));
  // The engine gives native functions a length of 0.
  Value declared(jsc_value_new_number(ctx, length));
  jsc_value_object_define_property_data(function.get(), "length", JSC_VALUE_PROPERTY_CONFIGURABLE,
                                        declared.get());
  return function;
}

ConversionScope::ConversionScope(JSCContext* ctx)
    : helper_(jsc_context_evaluate(ctx, kToTextSource, -1)), previous_(t_to_text) {
  if (jsc_context_get_exception(ctx) != nullptr || !jsc_value_is_function(helper_.get())) {
    jsc_context_clear_exception(ctx);
    helper_.reset();
  }
  t_to_text = helper_.get();
}

// The body runs before helper_ is destroyed, so the pointer is switched back while the helper
// still exists. Nested scopes must end in reverse order of creation.
ConversionScope::~ConversionScope() {
  t_to_text = previous_;
}

std::optional<std::string> value_string(JSCContext* ctx, JSCValue* value) {
  Value undefined_value;
  if (value == nullptr) {
    undefined_value = Value(jsc_value_new_undefined(ctx));
    value = undefined_value.get();
  }
  Value text;
  if (t_to_text != nullptr) {
    JSCValue* params[] = {value};
    // The helper's template literal may call a plugin's toString, or throw on a Symbol, so the
    // exception check has to come before the result is used.
    text = Value(jsc_value_function_callv(t_to_text, 1, params));
    if (jsc_context_get_exception(ctx) != nullptr) return std::nullopt;
    value = text.get();
  }
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (jsc_context_get_exception(ctx) != nullptr) {
    if (bytes != nullptr) g_bytes_unref(bytes);
    return std::nullopt;
  }
  std::string out;
  if (bytes != nullptr) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (data != nullptr) out.assign(data, size);
    g_bytes_unref(bytes);
  }
  return out;
}

std::optional<std::string> arg_string(Call& call, std::size_t index) {
  return value_string(call.ctx, call.arg(index));
}

std::optional<std::vector<std::string>> arg_list(Call& call, std::size_t index) {
  std::vector<std::string> list;
  JSCValue* value = call.arg(index);
  if (value == nullptr || !jsc_value_is_object(value)) return list;
  Value length(jsc_value_object_get_property(value, "length"));
  if (call.has_exception()) return std::nullopt;
  const auto number = to_number(call.ctx, length.get());
  // A length that cannot be converted gives an empty list because to_number has cleared the
  // exception; a throwing getter above leaves its exception pending instead.
  if (!number) return list;
  // The length comes from the script, so the cap bounds the loop: a length of -1 wraps to
  // 4294967295 and is cut to 100000.
  const std::uint32_t count = std::min(to_uint32(*number), kMaxListElements);
  for (std::uint32_t i = 0; i < count; ++i) {
    Value element(jsc_value_object_get_property_at_index(value, i));
    if (call.has_exception()) return std::nullopt;
    auto text = value_string(call.ctx, element.get());
    if (!text) return std::nullopt;
    list.push_back(std::move(*text));
  }
  return list;
}

std::optional<std::uint32_t> arg_uint32(Call& call, std::size_t index) {
  const auto number = to_number(call.ctx, call.arg(index));
  if (!number) return std::nullopt;
  return to_uint32(*number);
}

std::optional<std::int32_t> arg_int32(Call& call, std::size_t index) {
  const auto value = arg_uint32(call, index);
  if (!value) return std::nullopt;
  // The same 32 bits read as signed: 4294967295 becomes -1.
  return static_cast<std::int32_t>(*value);
}

JSCValue* throw_error(Call& call, std::string_view message) {
  // The copy supplies the terminating NUL that a string_view may lack. The engine reads a C
  // string, so a message ends at its first NUL.
  jsc_context_throw(call.ctx, std::string(message).c_str());
  return nullptr;
}

JSCValue* undefined(Call& call) {
  return jsc_value_new_undefined(call.ctx);
}

JSCValue* string_value(JSCContext* ctx, std::string_view text) {
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(ctx, bytes);
  g_bytes_unref(bytes);
  return value;
}

JSCValue* from_json(Call& call, const JsonValue& value) {
  return jsc_value_new_from_json(call.ctx, json_compact(value).c_str());
}

}  // namespace kestro::js
