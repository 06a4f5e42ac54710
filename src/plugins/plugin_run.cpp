/*
 * Runs one plugin to its end and delivers its output as lines of text to a caller-supplied sink.
 * The entry file's extension picks the route: "js" goes to the embedded engine, everything else
 * becomes a child process with one reader thread per output pipe. The command line, web and
 * desktop wrappers share this path and differ only in the sink they build. Both reader threads
 * call the same sink, and it must exist before the run begins.
 */
#include "plugins/plugin_run.hpp"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "plugins/js/plugin_js.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

// Hands every line of the pipe to the sink. A line that is not valid UTF-8
// is handed over with U+FFFD in place of the bad bytes, so the stream goes
// on (stopping there would lose the rest and break the child's pipe).
void read_plugin_stream(UniqueFd fd, std::string stream, PluginOutputSink sink) {
  // The sink runs on the reading thread, so a slow sink delays the next read and can in the end
  // hold up a child whose pipe is full. The text it gets is only good for the duration of the
  // call; a sink that keeps it must copy it.
  read_lines(fd.get(), [&](std::string_view line) { (*sink)(stream, lossy_utf8(line)); });
}

// The program's own process: the entry as the child will find it after it
// has changed into the plugin folder.
fs::path startable_entry(const fs::path& entry) {
  // A relative entry would be looked up from the plugin folder once the child has moved there:
  // plugins/a/run.sh would be sought at plugins/a/plugins/a/run.sh. If the absolute path cannot be
  // worked out, the entry is used unchanged.
  std::error_code ec;
  if (entry.is_absolute()) return entry;
  fs::path abs = fs::absolute(entry, ec);
  return ec ? entry : abs;
}

// The manifest's args are not passed on here; the script gets vault, workspace and note directly.
Result<PluginRunResult> run_js(const PluginMeta& plugin, const fs::path& entry,
                               const std::string& vault, const std::string& workspace,
                               const std::string& note, const PluginOutputSink& sink) {
  log_info("plugins", fmt::format("running {} (embedded js)", plugin.name));
  // Must stay a named variable: it has to last until run_js_plugin returns, and an unnamed
  // temporary would end on this very line.
  PluginRunningScope running;
  return run_js_plugin(path_to_text(entry), vault, workspace, note, sink);
}

Result<PluginRunResult> run_shell(const PluginMeta& plugin, const fs::path& entry,
                                  const std::string& vault, const std::string& workspace,
                                  const std::string& note, const PluginOutputSink& sink) {
  // Placeholders are filled in per argument, after the list has been split, so a vault path with
  // spaces remains one element. The joined form below is for the log only.
  std::vector<std::string> args;
  for (const auto& arg : plugin.args)
    args.push_back(substitute_plugin_placeholders(arg, vault, workspace, note));
  log_info("plugins",
           fmt::format("running {} {} {}", plugin.name, path_to_text(entry), fmt::join(args, " ")));
  const auto start = std::chrono::steady_clock::now();
  ProcessCommand command = shell_plugin_command(startable_entry(entry));
  // Appended, not assigned: for .sh and .py the list already holds the script path, which has to
  // come before the plugin's own arguments.
  command.args.insert(command.args.end(), args.begin(), args.end());
  command.cwd = plugin.dir;
  set_skip_backup_env(command);
  auto child = spawn_piped(command);
  if (!child) return make_error(fmt::format("cannot start {}: {}", plugin.name, child.error()));
  std::thread out_reader;
  std::thread err_reader;
  try {
    // Each reader owns its pipe end and holds its own share of the sink, so neither depends on
    // this function's locals.
    out_reader = std::thread(read_plugin_stream, std::move(child->out), "stdout", sink);
    err_reader = std::thread(read_plugin_stream, std::move(child->err), "stderr", sink);
  } catch (const std::system_error& e) {
    // Closing the unread pipes makes the child meet a broken pipe rather
    // than stall on a full one.
    child->out.reset();
    child->err.reset();
    // If only the second thread failed to start, the first is already running, and destroying a
    // joinable std::thread would terminate the program.
    if (out_reader.joinable()) out_reader.join();
    (void)wait_child(child->pid);
    return make_error(fmt::format("cannot start {}: {}", plugin.name, e.what()));
  }
  // The readers are already emptying both pipes, so the child cannot block on a full one while it
  // is waited for.
  auto status = wait_child(child->pid);
  if (!status) {
    // The threads must be joined or detached before this return; detaching avoids waiting for a
    // child whose state is unknown.
    out_reader.detach();
    err_reader.detach();
    return status.failure();
  }
  // Output may still sit in the pipes after the child has exited. Joining first means the sink has
  // had its last line before the result is returned, and the duration includes that draining.
  out_reader.join();
  err_reader.join();
  // A non-zero exit code is still a successful Result; errors are kept for failures to start or
  // wait, so callers have to look at code as well.
  const PluginRunResult result{status->code(), elapsed_ms(start)};
  log_message(result.code == 0 ? "info" : "error", "plugins",
              fmt::format("{} finished with code {} in {} ms", plugin.name, result.code,
                          result.durationMs));
  return result;
}

void print_line(std::FILE* stream, std::string_view text) {
  // One locked write per line, so lines of two threads never interleave.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  // Without the flush, lines would sit in the buffer when standard output is a pipe or a file,
  // instead of appearing as the plugin writes them.
  std::fflush(stream);
}

}  // namespace

std::string plugin_entry_extension(const fs::path& entry) {
  const fs::path name = entry.filename();
  if (name.empty() || name == "." || name == "..") return {};
  const std::string& text = name.native();
  // The last dot counts: "a.tar.SH" gives "sh", while ".sh" has its dot at position 0 and gives
  // nothing, as does "run." with no text after the dot.
  const auto dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return ascii_lowercase(lossy_utf8(std::string_view(text).substr(dot + 1)));
}

ProcessCommand shell_plugin_command(const fs::path& entry) {
  const std::string ext = plugin_entry_extension(entry);
  ProcessCommand command;
  if (ext == "sh" || ext == "py") {
    command.program = ext == "sh" ? "sh" : "python3";
    command.args.push_back(entry.native());
  } else {
    command.program = entry.native();
  }
  return command;
}

void set_skip_backup_env(ProcessCommand& command) {
  for (auto& [key, value] : command.env)
    if (key == "KESTRO_SKIP_BACKUP") {
      value = "1";
      return;
    }
  command.env.emplace_back("KESTRO_SKIP_BACKUP", "1");
}

std::string substitute_plugin_placeholders(std::string_view arg, std::string_view vault,
                                           std::string_view workspace, std::string_view note) {
  std::string text = replace_all(arg, "{vault}", vault);
  text = replace_all(text, "{workspace}", workspace);
  return replace_all(text, "{note}", note);
}

Result<PluginRunResult> run_plugin(const PluginMeta& plugin, const std::string& vault,
                                   const std::string& workspace, const std::string& note,
                                   const PluginOutputSink& sink) {
  const fs::path entry = fs::path(plugin.dir) / plugin.entrypoint;
  if (plugin_entry_extension(entry) == "js")
    return run_js(plugin, entry, vault, workspace, note, sink);
  return run_shell(plugin, entry, vault, workspace, note, sink);
}

PluginOutputSink print_plugin_output() {
  return make_plugin_sink([](std::string_view stream, std::string_view text) {
    print_line(stream == "stderr" ? stderr : stdout, text);
  });
}

PluginOutputSink discard_plugin_output() {
  // An empty callable rather than a null sink, because the readers call through the pointer
  // without checking it.
  return make_plugin_sink([](std::string_view, std::string_view) {});
}

JsonValue plugin_output_payload(std::string_view plugin, std::string_view stream,
                                std::string_view line) {
  JsonValue payload = JsonValue::object();
  payload["line"] = std::string(line);
  payload["plugin"] = std::string(plugin);
  payload["stream"] = std::string(stream);
  return payload;
}

PluginOutputSink emit_plugin_output(std::shared_ptr<PluginEventEmitter> app, std::string plugin) {
  // The sink owns the emitter and the name, so both live as long as any reader holds it. A null
  // emitter drops the lines.
  return make_plugin_sink([app = std::move(app), plugin = std::move(plugin)](
                              std::string_view stream, std::string_view text) {
    if (app) app->emit_event("plugin-output", plugin_output_payload(plugin, stream, text));
  });
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  const auto now = std::chrono::steady_clock::now();
  // A negative count cast to unsigned would become huge: -1 would turn into 18446744073709551615.
  // Otherwise fractions are cut off, so 1.9 ms counts as 1.
  if (now < start) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
}

Json plugin_run_result_to_value(const PluginRunResult& result) {
  Json obj = Json::object();
  obj["code"] = result.code;
  obj["durationMs"] = result.durationMs;
  return obj;
}

Result<PluginRunResult> run_plugin_cli(const PluginMeta& plugin, const std::string& vault,
                                       const std::string& workspace, const std::string& note) {
  return run_plugin(plugin, vault, workspace, note, print_plugin_output());
}

Result<PluginRunResult> run_plugin_serve(const PluginMeta& plugin, const std::string& vault,
                                         const std::string& workspace, const std::string& note) {
  return run_plugin(plugin, vault, workspace, note, discard_plugin_output());
}

Result<PluginRunResult> run_plugin_desktop(std::shared_ptr<PluginEventEmitter> app,
                                           const PluginMeta& plugin, const std::string& vault,
                                           const std::string& workspace, const std::string& note) {
  return run_plugin(plugin, vault, workspace, note,
                    emit_plugin_output(std::move(app), plugin.name));
}

}  // namespace kestro
