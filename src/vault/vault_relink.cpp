#include "vault/vault_relink.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/parallel_for.hpp"
#include "base/text.hpp"
#include "config/config.hpp"
#include "markdown/markdown.hpp"
#include "platform/fs_write.hpp"
#include "vault/backup.hpp"
#include "vault/vault_listing.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

bool names_any(const std::vector<std::string>& names, std::string_view text) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return ascii_iequals(name, text); });
}

// The note text with a new body. A front matter that cannot be read is kept
// byte for byte; a readable one takes the writer's form.
std::string with_new_body(std::string_view text, const FrontmatterSplit& split,
                          std::string_view new_body) {
  if (!split.hasFrontmatter) return std::string(new_body);
  if (!split.readable) {
    std::string out(text.substr(0, text.size() - split.body.size()));
    out.append(new_body);
    return out;
  }
  return serialize_front_matter(split.frontmatter, new_body);
}

void remove_if_empty(const fs::path& folder, const fs::path& workspace) {
  if (folder.lexically_normal() == workspace.lexically_normal()) return;
  std::error_code ec;
  if (fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
}

// Removes a temporary file left by a failed write; a folder of that name is
// someone else's and stays.
void discard(const fs::path& temp) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(temp, ec))) return;
  fs::remove(temp, ec);
}

// The front-matter title follows the new name. Written through the
// temporary file, so a failure leaves the moved note whole.
void retitle_moved_note(const fs::path& file, const std::string& name) {
  auto text = read_utf8_file(file);
  if (!text) return;
  FrontmatterSplit split = split_front_matter(*text);
  if (!split.hasFrontmatter || !split.readable) return;
  split.frontmatter.title = name;
  const std::string updated = serialize_front_matter(split.frontmatter, split.body);
  const fs::path temp = note_temp_path(file);
  if (const auto ec = replace_file_via(file, temp, updated)) {
    discard(temp);
    log_warn("vault", fmt::format("cannot update the title of {}: {}", path_to_text(file),
                                  os_error_text(ec)));
  }
}

// Rules 1 and 2 of the candidates, which need no note list.
std::vector<std::string> plausible_candidates(const std::vector<std::string>& old_names,
                                              std::string_view new_title, const NoteMeta* written) {
  std::vector<std::string> out;
  for (const std::string& name : old_names) {
    if (trim_unicode_space(name).empty() || ascii_iequals(name, new_title)) continue;
    // The written note is in the list (when the walk reaches it) and
    // still bears its own title and name.
    if (written != nullptr &&
        (ascii_iequals(written->title, name) || ascii_iequals(written->name, name)))
      continue;
    out.push_back(name);
  }
  return out;
}

// Whether the listing walk reaches this note path: a note file name in
// folders none of which begins with '.' or '_'.
bool listed_by_the_walk(std::string_view note_path) {
  const auto parts = split(note_path, '/');
  for (std::size_t i = 0; i + 1 < parts.size(); ++i)
    if (parts[i].empty() || parts[i].front() == '.' || parts[i].front() == '_') return false;
  return !parts.empty() && is_note_file_name(parts.back());
}

constexpr char fold_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Finds a name in a text with ASCII letters compared without regard to
// case and every other byte exactly (so "É" never matches "é"): a
// Horspool search over case-folded bytes.
class FoldedSearch {
 public:
  explicit FoldedSearch(std::string_view needle) : needle_(needle) {
    for (char& c : needle_) c = fold_ascii(c);
    shift_.fill(needle_.size());
    for (std::size_t j = 0; j + 1 < needle_.size(); ++j)
      shift_[static_cast<unsigned char>(needle_[j])] = needle_.size() - 1 - j;
  }

  bool found_in(std::string_view text) const {
    const std::size_t n = needle_.size();
    if (n == 0) return true;
    for (std::size_t at = 0; at + n <= text.size();) {
      const auto last = static_cast<unsigned char>(fold_ascii(text[at + n - 1]));
      if (last == static_cast<unsigned char>(needle_[n - 1]) && matches_at(text, at)) return true;
      at += shift_[last];
    }
    return false;
  }

 private:
  bool matches_at(std::string_view text, std::size_t at) const {
    for (std::size_t j = 0; j + 1 < needle_.size(); ++j)
      if (fold_ascii(text[at + j]) != needle_[j]) return false;
    return true;
  }

  std::string needle_;
  std::array<std::size_t, 256> shift_{};
};

// One search per name; a name equal to an earlier one (the title and the
// file name mostly are) would only find the same notes again.
std::vector<FoldedSearch> folded_searches(const std::vector<std::string>& names) {
  std::vector<FoldedSearch> out;
  for (auto name = names.begin(); name != names.end(); ++name) {
    const auto same = [&](const std::string& earlier) { return ascii_iequals(earlier, *name); };
    if (std::none_of(names.begin(), name, same)) out.emplace_back(*name);
  }
  return out;
}

// Whether some candidate appears in the text at all, ASCII case ignored: a
// note without one needs no closer look.
bool mentions_any(std::string_view text, const std::vector<FoldedSearch>& searches) {
  return std::any_of(searches.begin(), searches.end(),
                     [&](const FoldedSearch& search) { return search.found_in(text); });
}

bool may_need_rewrite(std::string_view body, const std::vector<std::string>& candidates,
                      std::string_view new_title) {
  for (const WikiLink& link : scan_wikilinks_ignoring_code(body))
    if (link.target != new_title && names_any(candidates, link.target)) return true;
  return false;
}

struct PendingRewrite {
  std::string note_path;
  fs::path file;
  fs::path temp;
  std::size_t replaced = 0;
  std::optional<fs::path> copy;  // the backup taken, not yet flushed
};

// Flushes the written files to disk with one syncfs per file system they
// lie on (a linked folder may lie on another). False when one of those
// fails; the caller then flushes file by file.
bool flush_file_systems(const std::vector<const fs::path*>& files) {
  std::vector<std::pair<dev_t, const fs::path*>> systems;
  for (const fs::path* file : files) {
    struct stat st {};
    if (::stat(file->c_str(), &st) != 0) return false;
    const bool seen = std::any_of(systems.begin(), systems.end(),
                                  [&](const auto& system) { return system.first == st.st_dev; });
    if (!seen) systems.emplace_back(st.st_dev, file);
  }
  return std::all_of(systems.begin(), systems.end(),
                     [](const auto& system) { return !sync_file_system(*system.second); });
}

// Puts the written temporary files in place of their notes. Every backup
// copy has its final name by now; copies and temporary files are flushed
// to disk in one batch before the first note is replaced, so a crash never
// leaves a replaced note whose old text is not on disk. Answers the
// rewrites that took place, in order.
std::vector<PendingRewrite> commit_rewrites(std::vector<PendingRewrite>& pending) {
  std::vector<PendingRewrite> done;
  if (pending.empty()) return done;
  std::vector<const fs::path*> written;
  for (const PendingRewrite& job : pending) {
    written.push_back(&job.temp);
    if (job.copy) written.push_back(&*job.copy);
  }
  const bool batch_flushed = flush_file_systems(written);
  for (PendingRewrite& job : pending) {
    // A copy that cannot be flushed is kept as it is, as a backup that
    // fails is: the rewrite goes on.
    if (!batch_flushed && job.copy) (void)sync_file(*job.copy);
    if (!batch_flushed && sync_file(job.temp)) {
      discard(job.temp);
      continue;
    }
    std::error_code ec;
    fs::rename(job.temp, job.file, ec);
    if (ec) {
      discard(job.temp);
      continue;
    }
    done.push_back(std::move(job));
  }
  return done;
}

struct PreparedRewrite {
  PendingRewrite job;
  std::string new_text;
  bool written = false;
};

constexpr std::size_t kBatchSize = 256;
constexpr std::size_t kWriterThreads = 4;

// Takes the copy of each note and writes its temporary file, on a few
// threads so that the waits for the disk overlap; nothing is flushed yet.
// The helpers share the caller's plugin flag, which decides whether copies
// are taken. Moves the notes written to `pending`, in order, and empties
// the batch.
void write_batch(const fs::path& workspace, std::vector<PreparedRewrite>& batch,
                 std::vector<PendingRewrite>& pending) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < batch.size();) {
      PreparedRewrite& item = batch[i];
      try {
        auto copy = backup_before_write_unflushed(workspace, item.job.note_path, item.job.file,
                                                  item.new_text);
        if (copy) item.job.copy = std::move(*copy);
        item.written = !write_temp_file(item.job.temp, item.new_text);
        if (!item.written) discard(item.job.temp);
      } catch (...) {
        item.written = false;
      }
    }
  };
  const bool in_plugin = plugin_running();
  std::vector<std::thread> helpers;
  try {
    for (std::size_t k = 1; k < std::min(batch.size(), kWriterThreads); ++k)
      helpers.emplace_back([&] {
        set_plugin_running(in_plugin);
        work();
      });
  } catch (...) {
    // Fewer helpers: the calling thread does the rest.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  for (PreparedRewrite& item : batch)
    if (item.written) pending.push_back(std::move(item.job));
  batch.clear();
}

// A note as the link scan read it: its metadata and, when it needs a
// closer look, the file read and its text.
struct ScannedNote {
  std::size_t walk_index = 0;
  NoteMeta meta;
  bool needs_look = false;
  fs::path file;
  std::string text;
};

// Whether a note's path leads back to the file the walk read; it does not
// when the file's name is not UTF-8 (the path shows it with U+FFFD).
bool path_leads_to(const Vault& vault, const NoteMeta& meta, const fs::path& file) {
  auto resolved = resolve_note_path(vault, meta.path);
  return resolved && resolved->native() == file.native();
}

// Lists the workspace as load_workspace_note_metas does (same notes, same
// warnings, note order) and, on the threads that read the notes, keeps the
// text of those that mention one of `names` (and marks those whose path
// leads elsewhere, to be read there).
std::vector<ScannedNote> scan_workspace(const Vault& vault, const std::vector<std::string>& names) {
  const std::vector<FoldedSearch> searches = folded_searches(names);
  std::array<std::vector<ScannedNote>, kMaxParallelWorkers> found;
  visit_workspace_note_files(
      vault, [&](std::size_t worker, std::size_t index, const fs::path& file, std::string text) {
        const FrontmatterSplit split = split_front_matter(text);
        ScannedNote note{index, build_note_meta(vault, file, split.frontmatter), false, {}, {}};
        if (!path_leads_to(vault, note.meta, file)) {
          note.needs_look = true;
        } else if (mentions_any(text, searches)) {
          note.needs_look = true;
          note.file = file;
          note.text = std::move(text);
        }
        found[worker].push_back(std::move(note));
      });
  std::vector<ScannedNote> notes;
  for (auto& part : found)
    for (ScannedNote& note : part) notes.push_back(std::move(note));
  std::sort(notes.begin(), notes.end(),
            [](const ScannedNote& a, const ScannedNote& b) { return a.walk_index < b.walk_index; });
  std::stable_sort(notes.begin(), notes.end(), [](const ScannedNote& a, const ScannedNote& b) {
    return comes_before_in_note_order(a.meta, b.meta);
  });
  return notes;
}

// The rewrite of one scanned note, when it needs one. The note is read
// where its path leads, as a note path resolves; mostly that is the file
// the walk read, whose text is at hand.
std::optional<PreparedRewrite> prepare_rewrite(const Vault& vault, ScannedNote& note,
                                               const std::vector<std::string>& candidates,
                                               const std::vector<FoldedSearch>& searches,
                                               std::string_view new_title) {
  auto file = resolve_note_path(vault, note.meta.path);
  if (!file) return std::nullopt;
  if (*file != note.file) {
    auto text = read_utf8_file(*file);
    if (!text) return std::nullopt;
    note.text = std::move(*text);
  }
  if (!mentions_any(note.text, searches)) return std::nullopt;
  const FrontmatterSplit split = split_front_matter(note.text);
  if (!may_need_rewrite(split.body, candidates, new_title)) return std::nullopt;
  const LinkRewrite rewrite = rewrite_link_targets(split.body, candidates, new_title);
  if (rewrite.replaced == 0) return std::nullopt;
  return PreparedRewrite{{note.meta.path, *file, note_temp_path(*file), rewrite.replaced, {}},
                         with_new_body(note.text, split, rewrite.body)};
}

// `written`: the note just written, as read back, when the caller has it;
// it lets a save whose title and name stayed skip the note listing.
std::vector<std::string> relink_notes_after(const Vault& vault,
                                            const std::vector<std::string>& old_names,
                                            std::string_view new_title, const NoteMeta* written) {
  std::vector<std::string> rewritten;
  if (written != nullptr && !listed_by_the_walk(written->path)) written = nullptr;
  const std::vector<std::string> plausible = plausible_candidates(old_names, new_title, written);
  if (plausible.empty()) return rewritten;
  std::vector<ScannedNote> scanned = scan_workspace(vault, plausible);
  std::vector<NoteMeta> metas;
  metas.reserve(scanned.size());
  for (const ScannedNote& note : scanned) metas.push_back(note.meta);
  const std::vector<std::string> candidates = relink_candidates(old_names, new_title, metas);
  if (candidates.empty()) return rewritten;
  const std::vector<FoldedSearch> searches = folded_searches(candidates);
  const fs::path workspace = workspace_dir(vault);
  std::vector<PendingRewrite> pending;
  std::vector<PreparedRewrite> batch;
  for (ScannedNote& note : scanned) {
    if (!note.needs_look) continue;
    auto prepared = prepare_rewrite(vault, note, candidates, searches, new_title);
    std::string().swap(note.text);
    if (!prepared) continue;
    batch.push_back(std::move(*prepared));
    if (batch.size() == kBatchSize) write_batch(workspace, batch, pending);
  }
  write_batch(workspace, batch, pending);
  std::size_t total = 0;
  for (const PendingRewrite& job : commit_rewrites(pending)) {
    total += job.replaced;
    rewritten.push_back(job.note_path);
  }
  if (total > 0) {
    log_info("vault", fmt::format("updated {} link(s) in {} note(s) -> {}", total, rewritten.size(),
                                  new_title));
    log_info("history", fmt::format("relink: {} link(s) -> {} in {} note(s)", total, new_title,
                                    rewritten.size()));
  }
  return rewritten;
}

}  // namespace

LinkRewrite rewrite_link_targets(std::string_view body, const std::vector<std::string>& candidates,
                                 std::string_view new_title) {
  LinkRewrite out;
  std::size_t copied = 0;
  for (const WikiLink& link : extract_wikilinks(body)) {
    if (link.target == new_title || !names_any(candidates, link.target)) continue;
    out.body.append(body.substr(copied, link.start - copied));
    out.body.append(new_title);
    copied = link.end;
    ++out.replaced;
  }
  if (out.replaced > 0) out.body.append(body.substr(copied));
  return out;
}

std::vector<std::string> relink_candidates(const std::vector<std::string>& old_names,
                                           std::string_view new_title,
                                           const std::vector<NoteMeta>& notes) {
  std::vector<std::string> out;
  for (const std::string& name : old_names) {
    if (trim_unicode_space(name).empty() || ascii_iequals(name, new_title)) continue;
    const bool still_borne = std::any_of(notes.begin(), notes.end(), [&](const NoteMeta& m) {
      return ascii_iequals(m.title, name) || ascii_iequals(m.name, name);
    });
    if (!still_borne) out.push_back(name);
  }
  return out;
}

std::vector<std::string> relink_notes(const Vault& vault, const std::vector<std::string>& old_names,
                                      std::string_view new_title) {
  return relink_notes_after(vault, old_names, new_title, nullptr);
}

Result<std::string> prepare_category(std::string_view category) {
  std::string text(category);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::string_view prepared = trim_unicode_space(text);
  while (!prepared.empty() && prepared.front() == '/') prepared.remove_prefix(1);
  while (!prepared.empty() && prepared.back() == '/') prepared.remove_suffix(1);
  if (prepared.empty() || prepared == kUncategorized) return std::string();
  const auto parts = split(prepared, '/');
  const bool has_parent_part =
      std::any_of(parts.begin(), parts.end(), [](std::string_view p) { return p == ".."; });
  if (prepared.front() == '.' || prepared.front() == '_' || has_parent_part)
    return make_error(ErrorKind::invalid_path, fmt::format("invalid category: {}", prepared));
  return std::string(prepared);
}

Result<NoteWriteResult> finish_note_write(const Vault& vault, std::string_view note_path,
                                          const Note* previous) {
  auto note = load_note(vault, note_path);
  if (!note) return note.failure();
  NoteWriteResult result{std::move(*note), {}};
  if (previous == nullptr) return result;
  result.relinked = relink_notes_after(vault, {previous->meta.title, previous->meta.name},
                                       result.note.meta.title, &result.note.meta);
  // A note that links to itself was rewritten on disk after it was read.
  if (std::find(result.relinked.begin(), result.relinked.end(), result.note.meta.path) !=
      result.relinked.end()) {
    auto again = load_note(vault, result.note.meta.path);
    if (!again) return again.failure();
    result.note = std::move(*again);
  }
  return result;
}

std::error_code move_note_file(const Vault& vault, std::string_view note_path, const fs::path& from,
                               const fs::path& to) {
  if (const auto ec = rename_no_replace(from, to)) return ec;
  const fs::path workspace = workspace_dir(vault);
  const std::string new_path = workspace_relative_path(vault, to);
  std::vector<std::string> old_paths{std::string(note_path)};
  if (std::string own = workspace_relative_path(vault, from); own != note_path)
    old_paths.push_back(std::move(own));
  for (const std::string& old_path : old_paths) {
    if (old_path == new_path) continue;
    if (auto moved = move_note_backups(workspace, old_path, new_path); !moved)
      log_warn("vault", fmt::format("cannot move the versions of {} to {}: {}", old_path, new_path,
                                    moved.error()));
  }
  return {};
}

Result<NoteWriteResult> rename_note(const Vault& vault, std::string_view note_path,
                                    std::string_view new_name, std::string_view category) {
  auto current = resolve_note_path(vault, note_path);
  if (!current) return current.failure();
  auto old = load_note(vault, note_path);
  if (!old) return old.failure();
  const std::string name = sanitize_note_name(new_name);
  if (name.empty()) return make_error("new name is empty");
  auto prepared = prepare_category(category);
  if (!prepared) return prepared.failure();

  const std::string wanted_path =
      prepared->empty() ? name + ".md" : fmt::format("{}/{}.md", *prepared, name);
  if (auto wanted = resolve_note_path(vault, wanted_path); !wanted) return wanted.failure();

  const fs::path workspace = workspace_dir(vault);
  const fs::path folder = prepared->empty() ? workspace : workspace / *prepared;
  if (const auto ec = create_dirs(folder)) return make_error(os_error_text(ec));
  const fs::path new_file = folder / (name + ".md");
  const auto taken = [&] {
    return make_error(ErrorKind::exists,
                      fmt::format("a note named {} already exists in that category", name));
  };
  const bool same_file = new_file == *current;
  std::error_code ec;
  if (!same_file && fs::exists(new_file, ec)) return taken();

  (void)backup_before_write(workspace, note_path, *current, std::nullopt);
  if (!same_file) {
    if (const auto err = move_note_file(vault, note_path, *current, new_file)) {
      if (err == std::errc::file_exists) return taken();
      return make_error(os_error_text(err));
    }
    remove_if_empty(current->parent_path(), workspace);
  }
  retitle_moved_note(new_file, name);

  const std::string new_path = workspace_relative_path(vault, new_file);
  log_info("vault", fmt::format("renamed {} -> {}", note_path, new_path));
  log_info("history", fmt::format("rename note: {} -> {}", note_path, new_path));
  return finish_note_write(vault, new_path, &*old);
}

}  // namespace kestro
