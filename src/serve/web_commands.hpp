// The interface's commands as the web mode offers them: its state, its
// argument rules, the commands whose behaviour is its own, and the
// request-body entry `web_invoke`. The rest runs in the command core.
#pragma once

#include <pthread.h>

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "commands/commands.hpp"
#include "search/search.hpp"
#include "vault/vault.hpp"

namespace kestro {

// A shared lock taken in turn: a waiting writer goes before readers that
// come after it, so a run of readers (graphs, searches) never keeps a save
// waiting, and readers that come after a writer go before the writers that
// come after them, so a run of saves never keeps the readers waiting.
class ReadWriteLock {
 public:
  ReadWriteLock();
  ~ReadWriteLock();
  ReadWriteLock(const ReadWriteLock&) = delete;
  ReadWriteLock& operator=(const ReadWriteLock&) = delete;
  void lock();
  void unlock();
  void lock_shared();
  void unlock_shared();

 private:
  std::mutex turn_;  // held by a writer while it waits for the lock
  pthread_rwlock_t lock_;
};

// The web mode's state: the server's vault and its index of all workspaces.
// Commands that only read them run side by side; a command that changes
// them runs alone (the command table says which is which). There is always
// a vault, no watcher to tell about own writes, no event channel and no log
// line of the commands' own; plugins are discovered afresh.
class ServeState final : public CommandHost {
 public:
  ServeState(Vault vault, SearchIndex index) : vault_(std::move(vault)), index_(std::move(index)) {}

  // The vault and the index held for one command as `access` says, until
  // the hold goes away. A command waiting to rewrite the graph file waits
  // without holding the vault, so that writers are not kept out meanwhile.
  class Hold {
   public:
    Hold(ServeState& state, Access access);
    // Lets the vault and the index go before the hold ends; the turn at
    // the graph file is kept.
    void let_vault_go();
    // The turn at the graph file, for a write that outlasts the hold.
    std::unique_lock<std::mutex> take_graph_file() { return std::move(graph_file_); }

   private:
    std::unique_lock<std::mutex> graph_file_;
    std::shared_lock<ReadWriteLock> shared_;
    std::unique_lock<ReadWriteLock> exclusive_;
  };

  // Only within a Hold.
  bool with_vault(const std::function<void(Vault&)>& fn) override {
    fn(vault_);
    return true;
  }
  void with_index(const std::function<void(SearchIndex&)>& fn) override { fn(index_); }
  NoteMetaCache& note_listing() override { return note_listing_; }
  UpkeepOrder upkeep_order() const override { return UpkeepOrder::note_first; }
  // Kept for the calling thread's command and run by run_web_command once
  // the vault is let go, with the graph file's turn still held: alongside
  // the writing of an answer of known size, which is complete only once
  // they are done; else before the answer is handed back.
  void write_after_vault(std::function<void()> write) override;

 private:
  ReadWriteLock lock_;
  std::mutex graph_file_mutex_;
  Vault vault_;
  SearchIndex index_;
  NoteMetaCache note_listing_;
};

// The 32 names the web mode runs.
bool is_web_command(std::string_view name);

// Runs one command with its arguments (any JSON value; an object normally).
// The answer keeps each record's own key order. Fails with the command's
// error text, "missing arg: {}" or "unsupported command in web mode: {}".
// Holds the state as the command's row of the command table says.
Result<CommandReply> run_web_command(std::string_view name, const Json& args, ServeState& state);

// The bytes of an attachment_save array: each non-negative integer gives its
// low 8 bits, every other element is skipped.
std::string json_array_to_bytes(const Json& array);

// A request body {"cmd", "args"}: parsed, dispatched and answered as the
// compact JSON text of the answer, every object's keys in byte order.
Result<std::string> web_invoke(std::string_view body, ServeState& state);
// The same answer before it is written (in the form
// CommandReply::Form::sorted), for a sender that writes it as it goes; the
// state is no longer held.
Result<CommandReply> web_invoke_reply(std::string_view body, ServeState& state);

}  // namespace kestro
