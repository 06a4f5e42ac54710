// The interface's commands as the web mode offers them: its state, its
// argument rules, the commands whose behaviour is its own, and the
// request-body entry `web_invoke`. The rest runs in the command core.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "commands/commands.hpp"
#include "search/search.hpp"
#include "vault/vault.hpp"

namespace kestro {

// The web mode's state: the server's vault and its index of all workspaces,
// each behind its own mutex (vault first when both are taken). There is
// always a vault, no watcher to tell about own writes, no event channel and
// no log line of the commands' own; plugins are discovered afresh.
class ServeState final : public CommandHost {
 public:
  ServeState(Vault vault, SearchIndex index) : vault_(std::move(vault)), index_(std::move(index)) {}

  bool with_vault(const std::function<void(Vault&)>& fn) override {
    std::lock_guard lock(vault_mutex_);
    fn(vault_);
    return true;
  }
  void with_index(const std::function<void(SearchIndex&)>& fn) override {
    std::lock_guard lock(index_mutex_);
    fn(index_);
  }
  void with_plugins(const std::function<void(std::vector<PluginMeta>&)>& fn) override;
  UpkeepOrder upkeep_order() const override { return UpkeepOrder::note_first; }

 private:
  std::mutex vault_mutex_;
  Vault vault_;
  std::mutex index_mutex_;
  SearchIndex index_;
};

// The 32 names the web mode runs.
bool is_web_command(std::string_view name);

// Runs one command with its arguments (any JSON value; an object normally).
// The answer keeps each record's own key order. Fails with the command's
// error text, "missing arg: {}" or "unsupported command in web mode: {}".
Result<Json> run_web_command(std::string_view name, const Json& args, CommandHost& host);

// The bytes of an attachment_save array: each non-negative integer gives its
// low 8 bits, every other element is skipped.
std::string json_array_to_bytes(const Json& array);

// A request body {"cmd", "args"}: parsed, dispatched and answered as the
// compact JSON text of the answer, every object's keys in byte order.
Result<std::string> web_invoke(std::string_view body, CommandHost& host);

}  // namespace kestro
