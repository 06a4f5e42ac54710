// The command core that runs the interface's commands for every front end:
// the table of the 46 names, the host a front end provides, the decoded
// arguments and the operations.
//
// A front end (the desktop, the web mode) keeps three things of its own: its
// CommandHost (locks, marks, its log, the kept listing), its ArgReader (how
// arguments are read and how a bad one is worded) and the commands whose
// behaviour is its own (a row whose `run` is empty). Everything else runs
// here, once.
//
// The core takes no lock of its own. When a command needs both the vault and
// the index it asks for the index while it holds the vault, never the other
// way round; self-write marks are made while the vault is held.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json.hpp"
#include "base/json_writer.hpp"
#include "base/result.hpp"
#include "search/search.hpp"
#include "vault/vault.hpp"

namespace kestro {

// The answer of a command that needs a vault while none is open (the dash is
// an em dash).
inline constexpr std::string_view kNoVaultText =
    "no vault is configured yet \u2014 complete the setup wizard first";

// What a command that needs a vault answers while none is open (kind
// no_vault, kNoVaultText).
Error no_vault_error();

// In which order a note write's index upkeep handles the note and the notes
// whose wikilinks it rewrote (ties between equal search hits follow the
// index's order, so a front end keeps the order its users have seen).
enum class UpkeepOrder {
  relinked_first,  // the re-linked notes, then the written note (the desktop)
  note_first,      // the written note, then the re-linked notes (the web mode)
};

// What a front end gives the commands.
class CommandHost {
 public:
  virtual ~CommandHost() = default;

  // Runs `fn` with the open vault held for the whole call and answers true;
  // answers false, without running `fn`, while no vault is open.
  virtual bool with_vault(const std::function<void(Vault&)>& fn) = 0;
  // Runs `fn` with the search index (all workspaces) held for the whole call.
  virtual void with_index(const std::function<void(SearchIndex&)>& fn) = 0;
  // The listing of the active workspace kept between calls (note_list,
  // workspace_switch, vault_refresh), so that a listing reads again only
  // the note files changed since the last. It guards itself.
  virtual NoteMetaCache& note_listing() = 0;

  // Records the application's own write of a note file (absolute path, as
  // resolve_note_path gives it). Called while the vault is held.
  virtual void mark_self_write(const std::filesystem::path& /*note_file*/) {}
  // A log line of the command itself (the vault's own lines are written by
  // the vault). A front end that writes none ignores it.
  virtual void log(std::string_view /*level*/, std::string_view /*source*/,
                   std::string_view /*message*/) {}
  virtual UpkeepOrder upkeep_order() const { return UpkeepOrder::relinked_first; }
  // Runs `write`, a file write of a result already built that the answer
  // does not depend on (the graph file), called while the vault is held:
  // at once (the default), or, in a front end that lets the vault go
  // first, once the command is done with the vault; either way before the
  // front end answers, beside the making of the answer where it can.
  virtual void write_after_vault(std::function<void()> write) { write(); }
};

// How a front end reads arguments from the JSON object of a call. Each
// failure carries the front end's own wording (kind invalid_args). `command`
// is the name of the command being decoded.
class ArgReader {
 public:
  virtual ~ArgReader() = default;
  // A required text.
  virtual Result<std::string> text(std::string_view command, const Json& args, const char* key) = 0;
  // A required list of byte values, as the bytes they give.
  virtual Result<std::string> bytes(std::string_view command, const Json& args,
                                    const char* key) = 0;
};

// What a command answers: a record, which each front end writes in its own
// form, or the text of those forms written straight from a large result
// (the graph of a big vault), which no record of it would then hold.
class CommandReply {
 public:
  enum class Form {
    compact,  // the record's key order: the desktop's answers
    sorted,   // every object's keys in byte order: the web mode's answers
  };
  // How a large result writes its text in a form: in pieces, in order, and
  // (when `size` is given) its exact size ahead, for a front end that sends
  // the text as it is written.
  struct Written {
    std::function<void(Form, const TextPieces&)> write;
    std::function<std::size_t(Form)> size;
  };

  CommandReply(Json record) : record_(std::move(record)) {}
  static CommandReply written(Written written) {
    CommandReply reply(Json(nullptr));
    reply.written_ = std::move(written);
    return reply;
  }

  // The record; null for a written reply.
  const Json& record() const { return record_; }
  // The size of the text in `form` when it is known ahead without writing it.
  std::optional<std::size_t> known_size(Form form) const {
    if (!written_.write || !written_.size) return std::nullopt;
    return written_.size(form);
  }
  // The text, a batch of pieces at a time.
  void write(Form form, const TextPieces& take) const {
    if (written_.write) return written_.write(form, take);
    const std::string whole = text(form);
    take(std::span<const std::string>(&whole, 1));
  }
  std::string text(Form form) const {
    if (!written_.write)
      return form == Form::compact ? json_compact(record_) : json_compact_sorted(record_);
    std::string whole;
    if (const auto size = known_size(form)) whole.reserve(*size);
    written_.write(form, [&](std::span<const std::string> pieces) {
      for (const auto& piece : pieces) whole += piece;
    });
    return whole;
  }

 private:
  Json record_;
  Written written_;
};

// --- decoded arguments ------------------------------------------------------

struct PathArgs {  // note_read, note_backups, note_delete, note_duplicate
  std::string path;
};
struct NoteSaveArgs {
  std::string path;
  std::string content;
};
struct NoteCreateArgs {
  std::string name;
  std::string category;
};
struct NoteRenameArgs {
  std::string path;
  std::string new_name;
  std::string new_category;
};
struct NoteRestoreArgs {
  std::string path;
  std::string file_name;
};
struct TitleArgs {  // note_resolve_or_create
  std::string title;
};
struct ContentArgs {  // render_markdown
  std::string content;
};
struct GraphArgs {  // get_note_graph
  // "edges": "places": the program's own interface asks for its edges as
  // the places of their nodes (GraphEnds::places); any other value, or
  // none, answers the record.
  bool edges_by_place = false;
};
struct QueryArgs {  // search_query
  std::string q;
};
struct NameArgs {  // workspace_create, workspace_delete, workspace_switch
  std::string name;
};
struct WorkspaceRenameArgs {
  std::string old_name;
  std::string new_name;
};
struct WorkspaceDescriptionArgs {
  std::string name;
  std::string description;
};
struct AttachmentSaveArgs {
  std::string bytes;
  std::string ext;
};

// --- operations ---------------------------------------------------------------
//
// Each answers the command's record (keys in declaration order) or its error
// (the service's text and kind unchanged; the no-vault error where the
// command needs a vault).

namespace commands {

// The listing as text, written once the vault is let go; empty without a
// vault.
Result<CommandReply> note_list(CommandHost& host);
Result<Json> note_list_all(CommandHost& host);  // empty without a vault
Result<Json> vault_refresh(CommandHost& host);  // empty without a vault
Result<Json> note_read(CommandHost& host, const PathArgs& args);
Result<Json> note_backups(CommandHost& host, const PathArgs& args);
Result<Json> vault_stats(CommandHost& host);
Result<Json> render_markdown(const ContentArgs& args);

Result<Json> note_save(CommandHost& host, const NoteSaveArgs& args);
Result<Json> note_create(CommandHost& host, const NoteCreateArgs& args);
Result<Json> note_rename(CommandHost& host, const NoteRenameArgs& args);
Result<Json> note_delete(CommandHost& host, const PathArgs& args);
Result<Json> note_duplicate(CommandHost& host, const PathArgs& args);
Result<Json> note_restore_backup(CommandHost& host, const NoteRestoreArgs& args);
Result<Json> note_resolve_or_create(CommandHost& host, const TitleArgs& args);

Result<Json> workspace_list(CommandHost& host);
Result<Json> workspace_active(CommandHost& host);
Result<Json> workspace_create(CommandHost& host, const NameArgs& args);
Result<Json> workspace_rename(CommandHost& host, const WorkspaceRenameArgs& args);
Result<Json> workspace_delete(CommandHost& host, const NameArgs& args);
Result<Json> workspace_switch(CommandHost& host, const NameArgs& args);
Result<Json> workspace_set_description(CommandHost& host, const WorkspaceDescriptionArgs& args);

Result<Json> search_query(CommandHost& host, const QueryArgs& args);
Result<CommandReply> get_note_graph(CommandHost& host, const GraphArgs& args = {});
Result<CommandReply> note_link_graph(CommandHost& host);  // empty without a vault
Result<Json> highlight_css();

Result<Json> settings_get();
Result<Json> attachment_save(CommandHost& host, const AttachmentSaveArgs& args);

}  // namespace commands

// Index upkeep and marks after a note write, while the vault is held: marks
// the written note, re-reads, marks and re-indexes each re-linked note, and
// replaces the note's entries (also those of `replaced_path` when it is not
// empty and differs from the note's path), in the host's upkeep order.
void after_note_write(CommandHost& host, const Vault& vault, const Note& note,
                      std::string_view replaced_path, const std::vector<std::string>& relinked);
// Marks a note path of the active workspace as an own write when it
// resolves; one that does not resolve is left alone.
void mark_note_path(CommandHost& host, const Vault& vault, std::string_view path);

// Runs `fn(vault)` with the host's vault held and hands its answer back;
// the no-vault error while none is open. For the commands a front end runs
// its own way as for the shared ones.
template <class Fn, class Out = std::invoke_result_t<Fn&, Vault&>>
Out in_vault(CommandHost& host, Fn&& fn) {
  std::optional<Out> out;
  const bool open = host.with_vault([&](Vault& vault) { out.emplace(fn(vault)); });
  if (!open) return no_vault_error();
  return std::move(*out);
}

// --- the table ------------------------------------------------------------------

// What a command does while no vault is open.
enum class NoVault {
  fails,   // answers the no-vault error
  empty,   // answers an empty list
  unused,  // does not use the vault
};

// What a command does to the vault, its index and the profile, for a front
// end that runs commands side by side.
enum class Access {
  none,              // touches neither (rendering, the style sheets, reading the profile)
  reads,             // reads them only: may run beside other readers
  reads_graph_file,  // reads them and rewrites the workspace's graph file:
                     // beside other readers, one at a time among its kind
  writes,            // changes notes, workspaces, the vault, the index or the
                     // profile, or runs a plugin: runs alone
};

using CommandRun = Result<CommandReply> (*)(std::string_view name, const Json& args,
                                            ArgReader& reader, CommandHost& host);

struct CommandInfo {
  std::string_view name;
  bool web;  // the web mode offers it too; the desktop offers all 46
  NoVault no_vault;
  Access access;
  // Decodes the arguments with the reader and runs the shared operation;
  // empty for a command whose behaviour each front end builds itself.
  CommandRun run;
};

// The 46 commands, in the desktop's table order.
std::span<const CommandInfo> command_table();
// The row of exactly this name (bytes, letter case included), or null.
const CommandInfo* find_command(std::string_view name);

}  // namespace kestro
