/*
 * Runs one plugin script in a new JavaScriptCore context and turns the way it ended into an exit
 * code. The script is read and checked first; then a host context is built, the `kestro` and
 * `console` globals are installed with it, and the script is evaluated. Output from native
 * functions leaves through the host's sink, tagged "stdout" or "stderr". kestro.exit works by
 * throwing an error whose text carries a marker, which is looked for in the pending exception
 * after evaluation. A pending exception is cleared as it is read, so each step that checks for one
 * sees only its own.
 */
#include "plugins/js/plugin_js.hpp"
#include "plugins/js/plugin_js_module.hpp"

#include <charconv>
#include <chrono>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "platform/fs_write.hpp"
#include "plugins/js/plugin_js_engine.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

using js::Call;
using js::Value;

constexpr auto kReadOnly = static_cast<JSCValuePropertyFlags>(0);  // read-only, hidden, fixed
// Not enumerable, so a loop over the object's keys does not list the functions, yet a script may
// replace or delete them.
constexpr auto kMethod = static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_WRITABLE |
                                                            JSC_VALUE_PROPERTY_CONFIGURABLE);

// Sends only the first argument and ignores the rest, unlike write_all. A null return means that
// the conversion left an exception pending.
JSCValue* write_first(Call& call, std::string_view stream) {
  auto text = js::arg_string(call, 0);
  if (!text) return nullptr;
  (*call.host.sink)(stream, *text);
  return js::undefined(call);
}

// The whole line is built before the sink is called, so a failing conversion in a later argument
// writes nothing. console.log("a", "b") sends "a b", and a call without arguments sends an empty
// text.
JSCValue* write_all(Call& call, std::string_view stream) {
  std::string line;
  for (std::size_t i = 0; i < call.count(); ++i) {
    auto text = js::arg_string(call, i);
    if (!text) return nullptr;
    if (i > 0) line += ' ';
    line += *text;
  }
  (*call.host.sink)(stream, line);
  return js::undefined(call);
}

JSCValue* api_log(Call& call) {
  return write_first(call, "stdout");
}
JSCValue* api_warn(Call& call) {
  return write_first(call, "stderr");
}
JSCValue* api_console_log(Call& call) {
  return write_all(call, "stdout");
}
JSCValue* api_console_error(Call& call) {
  return write_all(call, "stderr");
}

// Stops the script by throwing: exit(3) raises an error with the text "__KESTRO_EXIT__:3", which
// plugin_exit_code later reads back as 3. As with any exception, the script's `finally` blocks
// still run.
JSCValue* api_exit(Call& call) {
  const std::int32_t code = js::arg_int32(call, 0).value_or(0);
  return js::throw_error(call, fmt::format("{}{}", kPluginExitMarker, code));
}

struct FunctionSpec {
  const char* name;
  int length;
  js::NativeFn fn;
};

// define_functions walks this table, so a new row is enough to put another native function on
// `kestro`.
constexpr FunctionSpec kKestroFunctions[] = {
    {"log", 1, api_log},
    {"warn", 1, api_warn},
    {"exit", 1, api_exit},
    {"notes", 0, js::api_notes},
    {"files", 1, js::api_files},
    {"read", 1, js::api_read},
    {"write", 2, js::api_write},
    {"exists", 1, js::api_exists},
    {"mkdir", 1, js::api_mkdir},
    {"remove", 1, js::api_remove},
    {"stat", 1, js::api_stat},
    {"exec", 2, js::api_exec},
    {"fetchStatus", 2, js::api_fetch_status},
    {"archive", 3, js::api_archive},
};

constexpr FunctionSpec kConsoleFunctions[] = {
    {"log", 1, api_console_log},
    {"error", 1, api_console_error},
};

// A trailing slash leaves the last part empty, so "/v/Work/" falls back to its parent's name and
// gives "Work". The root folder, "." and ".." have no ordinary name and give an empty text.
std::string ordinary_name(const fs::path& path) {
  fs::path name = path.filename();
  if (name.empty() && path.has_relative_path()) name = path.parent_path().filename();
  if (name.empty() || name == "." || name == "..") return {};
  return path_to_text(name);
}

// Compares whole path parts, not characters, so "/v/Work2/a.md" is not taken to lie in "/v/Work".
// A note outside the workspace comes back unchanged, and an empty one stays empty.
std::string note_relative(const std::string& note, const std::string& workspace) {
  if (note.empty()) return {};
  const fs::path note_path(note);
  const fs::path root(workspace);
  // A workspace written with a trailing slash ends in an empty part, which would match no part of
  // the note's path, so such parts are dropped.
  std::vector<fs::path> prefix(root.begin(), root.end());
  while (!prefix.empty() && prefix.back().empty()) prefix.pop_back();
  auto it = note_path.begin();
  for (const auto& part : prefix) {
    if (it == note_path.end() || *it != part) return note;
    ++it;
  }
  return plugin_relative_text(note_path, root);
}

// The engine's text of the pending exception, which is cleared; none when
// nothing was thrown.
std::optional<std::string> take_exception_text(JSCContext* ctx) {
  JSCException* exception = jsc_context_get_exception(ctx);
  if (exception == nullptr) return std::nullopt;
  char* text = jsc_exception_to_string(exception);
  // An exception without a text still gives an empty string, not none, so the caller does not
  // mistake it for success.
  std::string out = text != nullptr ? text : "";
  g_free(text);
  // Left in place, this exception would be reported again by the next check in the same context.
  jsc_context_clear_exception(ctx);
  return out;
}

void define_text(JSCContext* ctx, JSCValue* object, const char* name, std::string_view text) {
  Value value(js::string_value(ctx, text));
  jsc_value_object_define_property_data(object, name, kReadOnly, value.get());
}

void define_functions(JSCContext* ctx, JSCValue* object, const FunctionSpec* begin,
                      const FunctionSpec* end, const std::shared_ptr<PluginHostContext>& host) {
  for (const FunctionSpec* spec = begin; spec != end; ++spec) {
    Value fn = js::make_function(ctx, spec->name, spec->length, spec->fn, host);
    jsc_value_object_define_property_data(object, spec->name, kMethod, fn.get());
  }
}

// Defines a global as read-only, hidden and fixed; the engine's text when it
// refuses.
Status define_global(JSCContext* ctx, const char* name, JSCValue* value) {
  // The engine hands over a reference to the global object, which `Value` releases on return.
  Value global(jsc_context_get_global_object(ctx));
  jsc_value_object_define_property_data(global.get(), name, kReadOnly, value);
  if (auto error = take_exception_text(ctx)) return make_error(*error);
  return {};
}

Status install_plugin_api(JSCContext* ctx, const std::shared_ptr<PluginHostContext>& host,
                          const std::string& vault, const std::string& workspace,
                          const std::string& note, const std::string& plugin_dir) {
  // The clock is read once for the three time texts, so they agree even when the script starts
  // right at midnight.
  const std::int64_t now = now_unix_ms();
  Value kestro(jsc_value_new_object(ctx, nullptr, nullptr));
  define_text(ctx, kestro.get(), "vault", vault);
  define_text(ctx, kestro.get(), "workspace", workspace);
  define_text(ctx, kestro.get(), "workspaceName", ordinary_name(fs::path(workspace)));
  define_text(ctx, kestro.get(), "note", note);
  define_text(ctx, kestro.get(), "noteRel", note_relative(note, workspace));
  define_text(ctx, kestro.get(), "os", "linux");
  define_text(ctx, kestro.get(), "pluginDir", plugin_dir);
  define_text(ctx, kestro.get(), "backups", path_to_text(host->backups));
  define_text(ctx, kestro.get(), "today", format_local_time("%Y-%m-%d", now));
  define_text(ctx, kestro.get(), "time", format_local_time("%H:%M", now));
  define_text(ctx, kestro.get(), "datetime", format_local_time("%Y-%m-%d %H:%M:%S", now));
  define_functions(ctx, kestro.get(), std::begin(kKestroFunctions), std::end(kKestroFunctions),
                   host);
  // The object is complete before it becomes a global. A refusal ends the setup here, before
  // `console` is built.
  if (auto status = define_global(ctx, "kestro", kestro.get()); !status) return status;
  Value console(jsc_value_new_object(ctx, nullptr, nullptr));
  define_functions(ctx, console.get(), std::begin(kConsoleFunctions), std::end(kConsoleFunctions),
                   host);
  return define_global(ctx, "console", console.get());
}

Result<std::string> read_script(const std::string& script_path) {
  const auto fail = [&](const std::string& why) {
    return make_error(fmt::format("cannot read {}: {}", script_path, why));
  };
  // System calls end a path at its first NUL, so "a.js", a NUL and "x" would open "a.js"; such a
  // path is refused before any read.
  if (script_path.find('\0') != std::string::npos)
    return fail("file name contained an unexpected NUL byte");
  std::string text;
  if (const auto ec = read_file(fs::path(script_path), text)) return fail(os_error_text(ec));
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  return text;
}

// Evaluates the script in a fresh context; the code of its outcome.
Result<std::int32_t> evaluate_plugin(const std::string& script,
                                     const std::shared_ptr<PluginHostContext>& host,
                                     const std::string& note, const std::string& plugin_dir) {
  // Locals are destroyed in reverse order, so the completion value and the conversion scope are
  // gone before the context is released.
  js::GRef<JSCContext> ctx(jsc_context_new());
  js::ConversionScope conversion(ctx.get());
  if (!conversion.ok()) return make_error("the JavaScript engine cannot convert text");
  if (auto status =
          install_plugin_api(ctx.get(), host, host->vault, host->workspace, note, plugin_dir);
      !status)
    return status.failure();
  // The script's completion value is not used; it is held only so that its reference is released.
  // The outcome is read from the pending exception alone.
  Value completion(
      jsc_context_evaluate(ctx.get(), script.data(), static_cast<gssize>(script.size())));
  const auto error = take_exception_text(ctx.get());
  // The order decides the outcome: no exception means 0, an exception with the marker means the
  // script chose its code, and only what is left is reported as a plugin error with code 1.
  if (!error) return 0;
  if (auto code = plugin_exit_code(*error)) return *code;
  (*host->sink)("stderr", fmt::format("plugin error: {}", *error));
  log_warn("plugins", fmt::format("js plugin failed: {}", *error));
  return 1;
}

}  // namespace

std::optional<std::int32_t> plugin_exit_code(std::string_view error_text) {
  // The marker is searched for anywhere in the text, since the engine may put the error's name in
  // front. "Error: __KESTRO_EXIT__:-2" leaves "-2" as the rest, so the digits start at 1, end at 2
  // and the result is -2.
  const auto at = error_text.find(kPluginExitMarker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = error_text.substr(at + kPluginExitMarker.size());
  std::size_t digits_from = rest.starts_with('-') ? 1 : 0;
  std::size_t end = digits_from;
  while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
  if (end == digits_from) return 0;
  // Parsed in 64 bits so that a number just past the 32-bit range, such as 3000000000, can be read
  // and then turned down by the comparison. One too long even for 64 bits fails in from_chars;
  // both give 0.
  std::int64_t value = 0;
  const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + end, value);
  if (ec != std::errc() || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(value);
}

Result<PluginRunResult> run_js_script(const std::string& script_path, const std::string& vault,
                                      const std::string& workspace, const std::string& note,
                                      const PluginOutputSink& sink) {
  auto script = read_script(script_path);
  if (!script) return script.failure();
  // Started after the script is read, so the reported time covers setting up the context and
  // running the script, but not loading the file.
  const auto start = std::chrono::steady_clock::now();
  auto host = std::make_shared<PluginHostContext>(
      PluginHostContext{vault, workspace, plugin_backups_dir(), sink});
  // The script's own folder becomes kestro.pluginDir: "/p/x/main.js" gives "/p/x".
  const fs::path parent = fs::path(script_path).parent_path();
  auto code = evaluate_plugin(*script, host, note, path_to_text(parent));
  // Only a failed setup of the engine or its globals ends here; an error thrown by the script has
  // already become code 1.
  if (!code) return code.failure();
  return PluginRunResult{*code, elapsed_ms(start)};
}

}  // namespace kestro
