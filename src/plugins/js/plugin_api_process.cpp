// kestro.exec, kestro.fetchStatus and kestro.archive.
#include "base/text.hpp"
#include "platform/spawn.hpp"
#include "plugins/js/plugin_archive.hpp"
#include "plugins/js/plugin_fetch.hpp"
#include "plugins/js/plugin_js_engine.hpp"
#include "plugins/plugin_run.hpp"

namespace kestro::js {

namespace {

constexpr std::uint32_t kDefaultFetchSeconds = 8;

// A run that could not take place is reported as data, not thrown: code -1, empty output and the
// reason in "error". That key is absent when the program ran, which is how a script tells the two
// cases apart.
JsonValue exec_result(const Result<CapturedRun>& run) {
  JsonValue result = JsonValue::object();
  if (!run) {
    result["code"] = -1;
    result["error"] = run.error();
    result["stderr"] = "";
    result["stdout"] = "";
    return result;
  }
  result["code"] = run->status.code();
  // A program may print any bytes, so its output is made valid text before it goes into the JSON
  // value.
  result["stderr"] = lossy_utf8(run->err);
  result["stdout"] = lossy_utf8(run->out);
  return result;
}

}  // namespace

JSCValue* api_exec(Call& call) {
  auto program = arg_string(call, 0);
  if (!program) return nullptr;
  auto args = arg_list(call, 1);
  if (!args) return nullptr;
  ProcessCommand command;
  command.program = std::move(*program);
  command.args = std::move(*args);
  command.cwd = call.host.vault;
  command.stdin_null = true;
  set_skip_backup_env(command);
  return from_json(call, exec_result(run_captured(command)));
}

JSCValue* api_fetch_status(Call& call) {
  auto url = arg_string(call, 0);
  if (!url) return nullptr;
  std::uint32_t seconds = arg_uint32(call, 1).value_or(kDefaultFetchSeconds);
  // libcurl reads a timeout of 0 as no limit at all, so 0 is raised to one second.
  if (seconds == 0) seconds = 1;
  // A failed request is not an exception here: the script receives the number 0 in place of a
  // status.
  return jsc_value_new_number(call.ctx, static_cast<double>(fetch_http_status(*url, seconds)));
}

// All three arguments are converted and both paths resolved before any writing starts. The first
// one to fail decides the exception.
JSCValue* api_archive(Call& call) {
  auto source_text = arg_string(call, 0);
  if (!source_text) return nullptr;
  auto source = resolve_sandboxed_path(call.host, *source_text);
  if (!source) return throw_error(call, source.error());
  auto archive_text = arg_string(call, 1);
  if (!archive_text) return nullptr;
  auto archive = resolve_sandboxed_path(call.host, *archive_text);
  if (!archive) return throw_error(call, archive.error());
  auto leave_out = arg_list(call, 2);
  if (!leave_out) return nullptr;
  auto size = write_folder_archive(*source, *archive, *leave_out);
  if (!size) return throw_error(call, size.error());
  return jsc_value_new_number(call.ctx, static_cast<double>(*size));
}

}  // namespace kestro::js
