// The note commands: list, show, new, edit, rename, delete, import.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "base/json.hpp"
#include "base/parallel_for.hpp"
#include "base/text.hpp"
#include "cli/cli_commands.hpp"
#include "markdown/markdown.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace {

// Writing the JSON records of a long list is shared among a few threads.
constexpr std::size_t kRecordsPerThread = 512;

// The note named by the first positional word, as a workspace-relative path.
Result<std::string> find_first_note(const CliCommand& cmd) {
  const std::string* reference = cmd.positional(0);
  if (reference == nullptr) return usage_error();
  return find_note(cmd.vault, *reference);
}

// Reads in chunks until end of input, since one read may return only part of what a pipe will
// deliver.
Result<std::string> read_all_stdin() {
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before data arrived; trying again loses nothing.
      if (errno == EINTR) continue;
      return make_error(last_os_error());
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  // Checked on the whole text rather than per chunk, because a multi-byte character can straddle
  // two reads.
  if (!is_valid_utf8(text)) return make_error(kInvalidUtf8Text);
  return text;
}

// One line of standard input without its line break; empty at end of input.
Result<std::string> read_stdin_line() {
  std::string line;
  char c = 0;
  for (;;) {
    // One byte at a time, so that nothing after the line break is taken from standard input.
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error());
    }
    // The line break itself is stored too; cli_delete passes the line through trim_unicode_space
    // before comparing it.
    line.push_back(c);
    if (c == '\n') break;
  }
  if (!is_valid_utf8(line)) return make_error(kInvalidUtf8Text);
  return line;
}

std::string join_tags(const std::vector<std::string>& tags) {
  std::string out;
  for (const auto& tag : tags) {
    if (!out.empty()) out += ',';
    out += tag;
  }
  return out;
}

void print_note_row(std::string_view category, std::string_view name, std::string_view title,
                    std::string_view tags, std::string_view updated) {
  // A value wider than its column is not cut and pushes the later ones to the right. The last
  // column needs no padding.
  fmt::print("{} {} {} {} {}\n", pad_right(category, 20), pad_right(name, 28), pad_right(title, 30),
             pad_right(tags, 20), updated);
}

}  // namespace

Status cli_list(const CliCommand& cmd) {
  std::vector<NoteMeta> metas = load_workspace_note_metas(cmd.vault);
  if (const auto category = flag_value(cmd.args, "--category")) {
    metas = retain_notes_in_category(std::move(metas), *category);
  }
  if (has_flag(cmd.args, "--json")) {
    // Sized up front so that each call writes only its own slot: the threads need no lock and the
    // records keep the order of metas.
    std::vector<std::string> records(metas.size());
    parallel_for(metas.size(), kRecordsPerThread,
                 [&](std::size_t i) { records[i] = note_meta_to_pretty_json(metas[i]); });
    // This branch comes before the empty check, so a list without notes is still printed as a JSON
    // array and not as "no notes".
    fmt::print("{}\n", json_pretty_array(records));
    return {};
  }
  if (metas.empty()) {
    fmt::print("no notes\n");
    return {};
  }
  print_note_row("CATEGORY", "NAME", "TITLE", "TAGS", "UPDATED");
  for (const auto& m : metas)
    print_note_row(m.category, m.name, m.title, join_tags(m.tags), m.updated);
  return {};
}

Status cli_show(const CliCommand& cmd) {
  auto path = find_first_note(cmd);
  if (!path) return path.failure();
  auto text = read_note_text(cmd.vault, *path);
  if (!text) return text.failure();
  if (has_flag(cmd.args, "--html")) {
    // Only the HTML form leaves the front matter out; the plain form prints the note's text whole.
    fmt::print("{}\n", markdown_to_html(split_front_matter(*text).body));
  } else {
    fmt::print("{}\n", *text);
  }
  return {};
}

Status cli_new(const CliCommand& cmd) {
  const std::string* name = cmd.positional(0);
  if (name == nullptr) return usage_error();
  const std::string category = flag_value(cmd.args, "--category").value_or("");
  auto note = create_note(cmd.vault, *name, category);
  if (!note) return note.failure();
  // Prints the path that create_note returned, not the name as typed.
  fmt::print("created {}\n", note->meta.path);
  return {};
}

Status cli_edit(const CliCommand& cmd) {
  // The note is looked up before any content is read, so an unknown note fails without consuming
  // standard input.
  auto path = find_first_note(cmd);
  if (!path) return path.failure();
  std::string content;
  // When both sources are given, --stdin wins and the file is never opened. A --content-file
  // without a value counts as absent and ends in the usage error.
  if (has_flag(cmd.args, "--stdin")) {
    auto input = read_all_stdin();
    if (!input) return input.failure();
    content = std::move(*input);
  } else if (const auto file = flag_value(cmd.args, "--content-file")) {
    auto text = read_utf8_file(*file);
    // The path is put in front of the message, as the reading error alone is passed on without it.
    if (!text) return make_error(file_error_text(*file, text.error()));
    content = std::move(*text);
  } else {
    return usage_error();
  }
  auto saved = save_note(cmd.vault, *path, content);
  if (!saved) return saved.failure();
  fmt::print("saved {}\n", saved->note.meta.path);
  print_updated_links(saved->relinked);
  return {};
}

Status cli_rename(const CliCommand& cmd) {
  auto path = find_first_note(cmd);
  if (!path) return path.failure();
  const std::string* new_name = cmd.positional(1);
  if (new_name == nullptr) return usage_error();
  // Loaded only for its category, which rename_note takes along with the new name; passing the
  // current one on asks for a change of name alone.
  auto note = load_note(cmd.vault, *path);
  if (!note) return note.failure();
  auto renamed = rename_note(cmd.vault, *path, *new_name, note->meta.category);
  if (!renamed) return renamed.failure();
  fmt::print("renamed to {}\n", renamed->note.meta.path);
  print_updated_links(renamed->relinked);
  return {};
}

Status cli_delete(const CliCommand& cmd) {
  auto path = find_first_note(cmd);
  if (!path) return path.failure();
  if (!has_flag(cmd.args, "--force")) {
    // Earlier output is flushed first so that it appears before the question. The question goes to
    // stderr, which keeps it out of redirected output.
    std::fflush(stdout);
    fmt::print(stderr, "delete '{}' (moves to trash)? [y/N] ", *path);
    std::fflush(stderr);
    auto answer = read_stdin_line();
    if (!answer) return answer.failure();
    const std::string_view reply = trim_unicode_space(*answer);
    // Only "y" or "Y" goes ahead. End of input gives an empty answer and so aborts, and aborting
    // counts as success, not as an error.
    if (reply != "y" && reply != "Y") {
      fmt::print("aborted\n");
      return {};
    }
  }
  if (auto trashed = trash_note(cmd.vault, *path); !trashed) return trashed.failure();
  fmt::print("deleted {}\n", *path);
  return {};
}

Status cli_import(const CliCommand& cmd) {
  if (cmd.positionals.empty()) return usage_error();
  std::vector<std::filesystem::path> files(cmd.positionals.begin(), cmd.positionals.end());
  auto imported = import_files(cmd.vault, files);
  // Files imported before a failure are reported first; the error follows, so the user can see how
  // far the import got.
  for (const auto& path : imported.imported) fmt::print("imported {}\n", path);
  if (imported.error) return make_error(*imported.error);
  return {};
}

}  // namespace kestro
