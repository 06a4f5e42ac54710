// The web mode's share of the interface's commands: its argument rules, the
// commands it runs its own way, and the body entry.
#include "serve/web_commands.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "plugins/plugins.hpp"

namespace kestro {
namespace {

using Answer = Result<Json>;

Error missing_arg(std::string_view key) {
  return make_error(ErrorKind::invalid_args, fmt::format("missing arg: {}", key));
}

std::optional<std::string> string_member(const Json& args, const char* key) {
  if (args.is_object()) {
    const auto it = args.find(key);
    if (it != args.end() && it->is_string()) return it->get<std::string>();
  }
  return std::nullopt;
}

// The arguments that the web mode takes as optional although the desktop
// requires them; absent, they are empty text.
bool is_optional_here(std::string_view command, std::string_view key) {
  return (command == "note_create" && key == "category") ||
         (command == "note_rename" && key == "newCategory") ||
         (command == "workspace_set_description" && key == "description");
}

// Every argument is a text or missing ("missing arg: {}"): a number, a
// boolean or null counts as missing.
class WebArgReader final : public ArgReader {
 public:
  Result<std::string> text(std::string_view command, const Json& args, const char* key) override {
    if (auto value = string_member(args, key)) return std::move(*value);
    if (is_optional_here(command, key)) return std::string();
    return missing_arg(key);
  }
  Result<std::string> bytes(std::string_view, const Json& args, const char* key) override {
    if (!args.is_object() || !args.contains(key) || !args.at(key).is_array()) {
      return missing_arg(key);
    }
    return json_array_to_bytes(args.at(key));
  }
};

// --- the commands the web mode runs its own way ----------------------------

Answer log_history(const Json&, CommandHost&) {
  return Json::array();
}

// The first-run wizard never opens in the web mode.
Answer setup_status(const Json&, CommandHost&) {
  Json out = Json::object();
  out["needsSetup"] = false;
  out["vaultPath"] = load_profile().profile.vaultPath;
  out["vaultError"] = nullptr;
  out["profileError"] = nullptr;
  out["firstLaunch"] = false;
  return out;
}

// Rediscovered at every call; a `refresh` key changes nothing.
Answer plugin_list(const Json&, CommandHost& host) {
  return in_vault(host, [](Vault& vault) -> Answer {
    return Json(plugin_entries_to_value(discover_plugins(vault.root)));
  });
}

Answer plugin_run(const Json& args, CommandHost& host) {
  WebArgReader reader;
  auto name = reader.text("plugin_run", args, "name");
  if (!name) return name.failure();
  const std::string note = string_member(args, "note").value_or("");
  // The vault stays held for the whole run, so the server answers nothing
  // else meanwhile; the run's output is dropped.
  return in_vault(host, [&](Vault& vault) -> Answer {
    const auto plugins = discover_plugins(vault.root);
    const auto it = std::find_if(plugins.begin(), plugins.end(),
                                 [&](const PluginMeta& p) { return p.name == *name; });
    if (it == plugins.end()) {
      return make_error(ErrorKind::not_found, fmt::format("plugin not found: {}", *name));
    }
    std::string note_file;
    if (!note.empty()) {
      auto resolved = resolve_note_path(vault, note);
      if (!resolved) return resolved.failure();
      note_file = path_to_text(*resolved);
    }
    auto run = run_plugin_serve(*it, path_to_text(vault.root), path_to_text(workspace_dir(vault)),
                                note_file);
    if (!run) return run.failure();
    return plugin_run_result_to_value(*run);
  });
}

// Fails, instead of warning, when the profile cannot be saved; the server
// keeps its vault and index then.
Answer settings_set(const Json& args, CommandHost& host) {
  if (!args.is_object() || !args.contains("profile")) return missing_arg("profile");
  auto profile = profile_deserialize(args.at("profile"));
  if (!profile) return profile.failure();
  // init_vault refuses an activeWorkspace that is not one folder name
  // before it creates anything.
  auto vault = init_vault(profile->vaultPath, profile->activeWorkspace);
  if (!vault) return vault.failure();
  if (auto saved = save_profile(*profile); !saved) return saved.failure();
  SearchIndex fresh = search_index_build(load_all_notes(vault->root));
  host.with_vault([&](Vault& current) { current = *vault; });
  host.with_index([&](SearchIndex& index) { index = std::move(fresh); });
  return Json(nullptr);
}

using WebCommandFn = Answer (*)(const Json&, CommandHost&);

struct WebOwnCommand {
  std::string_view name;
  WebCommandFn run;
};

constexpr WebOwnCommand kOwnCommands[] = {
    {"log_history", log_history}, {"setup_status", setup_status}, {"plugin_list", plugin_list},
    {"plugin_run", plugin_run},   {"settings_set", settings_set},
};

WebCommandFn own_command(std::string_view name) {
  for (const auto& command : kOwnCommands)
    if (command.name == name) return command.run;
  return nullptr;
}

}  // namespace

ReadWriteLock::ReadWriteLock() {
  pthread_rwlock_init(&lock_, nullptr);
}
ReadWriteLock::~ReadWriteLock() {
  pthread_rwlock_destroy(&lock_);
}
void ReadWriteLock::lock() {
  const std::lock_guard turn(turn_);
  pthread_rwlock_wrlock(&lock_);
}
void ReadWriteLock::unlock() {
  pthread_rwlock_unlock(&lock_);
}
void ReadWriteLock::lock_shared() {
  { const std::lock_guard turn(turn_); }
  pthread_rwlock_rdlock(&lock_);
}
void ReadWriteLock::unlock_shared() {
  pthread_rwlock_unlock(&lock_);
}

namespace {

// The file writes the command on this thread left for after the vault.
thread_local std::vector<std::function<void()>> writes_after_vault;

std::vector<std::function<void()>> take_writes_after_vault() {
  auto writes = std::move(writes_after_vault);
  writes_after_vault.clear();
  return writes;
}

// The writes on a thread of their own, holding the graph file's turn until
// they are done.
std::shared_future<void> start_writes(std::vector<std::function<void()>> writes,
                                      std::unique_lock<std::mutex> graph_file) {
  return std::async(std::launch::async,
                    [writes = std::move(writes), graph_file = std::move(graph_file)]() mutable {
                      const auto turn = std::move(graph_file);
                      for (const auto& write : writes) write();
                    })
      .share();
}

// The reply written as before while `writes` run, but for its last batch
// of pieces, which waits for them: whoever reads the answer to its end
// finds the files written. A write that throws leaves the answer short of
// its size, so that it arrives as a failure; its error goes to the log.
CommandReply written_alongside(CommandReply reply, std::shared_future<void> writes) {
  auto shared = std::make_shared<const CommandReply>(std::move(reply));
  const auto write = [shared, writes](CommandReply::Form form, const TextPieces& take) {
    std::size_t left = shared->known_size(form).value_or(0);
    std::vector<std::string> last;
    bool holding = false;
    shared->write(form, [&](std::span<const std::string> pieces) {
      std::size_t bytes = 0;
      for (const auto& piece : pieces) bytes += piece.size();
      holding = holding || bytes >= left;
      left -= std::min(left, bytes);
      if (!holding) return take(pieces);
      last.insert(last.end(), pieces.begin(), pieces.end());
    });
    try {
      writes.get();
    } catch (const std::exception& ex) {
      log_error("graph", fmt::format("the graph file could not be written: {}", ex.what()));
      return;
    } catch (...) {
      log_error("graph", "the graph file could not be written");
      return;
    }
    if (!last.empty()) take(std::span<const std::string>(last));
  };
  const auto size = [shared](CommandReply::Form form) { return *shared->known_size(form); };
  return CommandReply::written({write, size});
}

}  // namespace

void ServeState::write_after_vault(std::function<void()> write) {
  writes_after_vault.push_back(std::move(write));
}

void ServeState::Hold::let_vault_go() {
  if (shared_.owns_lock()) shared_.unlock();
  if (exclusive_.owns_lock()) exclusive_.unlock();
}

ServeState::Hold::Hold(ServeState& state, Access access) {
  switch (access) {
    case Access::none:
      break;
    case Access::reads_graph_file:
      // Two graphs at once would write the one graph file together.
      graph_file_ = std::unique_lock(state.graph_file_mutex_);
      [[fallthrough]];
    case Access::reads:
      shared_ = std::shared_lock(state.lock_);
      break;
    case Access::writes:
      exclusive_ = std::unique_lock(state.lock_);
      break;
  }
}

bool is_web_command(std::string_view name) {
  const CommandInfo* info = find_command(name);
  return info != nullptr && info->web;
}

std::string json_array_to_bytes(const Json& array) {
  std::string bytes;
  if (!array.is_array()) return bytes;
  bytes.reserve(array.size());
  for (const Json& element : array) {
    if (element.is_number_unsigned()) {
      bytes.push_back(static_cast<char>(element.get<std::uint64_t>() & 0xff));
    } else if (element.is_number_integer() && element.get<std::int64_t>() >= 0) {
      bytes.push_back(static_cast<char>(element.get<std::int64_t>() & 0xff));
    }
  }
  return bytes;
}

Result<CommandReply> run_web_command(std::string_view name, const Json& args, ServeState& state) {
  const CommandInfo* info = find_command(name);
  if (!info || !info->web) {
    return make_error(ErrorKind::not_found,
                      fmt::format("unsupported command in web mode: {}", name));
  }
  ServeState::Hold hold(state, info->access);
  writes_after_vault.clear();  // none left by a command that threw
  Result<CommandReply> reply = [&]() -> Result<CommandReply> {
    if (const WebCommandFn own = own_command(name)) return own(args, state);
    WebArgReader reader;
    return info->run(name, args, reader, state);
  }();
  // Readers and writers of the vault need not wait for the graph file.
  hold.let_vault_go();
  auto writes = take_writes_after_vault();
  if (writes.empty()) return reply;
  if (reply && reply->known_size(CommandReply::Form::sorted)) {
    return written_alongside(std::move(*reply),
                             start_writes(std::move(writes), hold.take_graph_file()));
  }
  for (const auto& write : writes) write();
  return reply;
}

Result<std::string> web_invoke(std::string_view body, ServeState& state) {
  auto answer = web_invoke_reply(body, state);
  if (!answer) return answer.failure();
  // The web mode's answers have every object's keys in byte order.
  return answer->text(CommandReply::Form::sorted);
}

Result<CommandReply> web_invoke_reply(std::string_view body, ServeState& state) {
  auto request = parse_json_strict(body);
  if (!request) return request.failure();
  if (!request->is_object()) return make_error(ErrorKind::invalid_args, "missing cmd");
  const auto cmd = request->find("cmd");
  if (cmd == request->end() || !cmd->is_string()) {
    return make_error(ErrorKind::invalid_args, "missing cmd");
  }
  const auto args_it = request->find("args");
  const Json args = args_it == request->end() ? Json::object() : *args_it;
  return run_web_command(cmd->get_ref<const std::string&>(), args, state);
}

}  // namespace kestro
