/*
 * Changes note files on behalf of callers who hold note paths: each path is resolved against the
 * vault before its file is touched. A save reads the old note, builds the new text, takes a
 * backup, replaces the file, renames it after its title and finally lets `finish_note_write` carry
 * the links along. Restoring a backup is a save of the old text, and a wikilink without a note
 * ends in `create_note`. Creating and duplicating refuse to write over an existing file, and the
 * notes they return are read back from disk.
 */
#include "vault/vault_write.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "markdown/markdown.hpp"
#include "platform/fs_write.hpp"
#include "platform/trash.hpp"
#include "vault/backup.hpp"
#include "vault/vault_listing.hpp"
#include "vault/vault_relink.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

// Gives the raw bytes of the name, which need not be UTF-8; callers check them or convert them
// before use as text.
std::string stem_text(const fs::path& file) {
  return file.stem().native();
}

// The text a save writes: `updated` set to today in a readable front matter,
// a block that cannot be read kept as written, or a new front matter.
std::string text_to_save(std::string_view content, std::string_view stem) {
  FrontmatterSplit split = split_front_matter(content);
  if (!split.hasFrontmatter) return ensure_front_matter(content, stem);
  // Returned unchanged, so nothing in a block the parser could not read is lost; `updated` stays
  // as it was too.
  if (!split.readable) return std::string(content);
  split.frontmatter.updated = today_string();
  return serialize_front_matter(split.frontmatter, split.body);
}

// Puts `name` in the same folder: "Work\a.md" with "b" gives "Work/b.md", and "a.md" gives "b.md".
std::string sibling_note_path(std::string_view note_path, std::string_view name) {
  std::string normal(note_path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  const std::size_t slash = normal.rfind('/');
  if (slash == std::string::npos) return fmt::format("{}.md", name);
  return fmt::format("{}/{}.md", normal.substr(0, slash), name);
}

// Renames the saved note after its front-matter title when that asks for
// another free name; answers the note path reached.
Result<std::string> rename_after_title(const Vault& vault, std::string_view note_path,
                                       const fs::path& file, std::string_view written) {
  const FrontmatterSplit split = split_front_matter(written);
  if (!split.hasFrontmatter || !split.frontmatter.title) return std::string(note_path);
  const std::string name = sanitize_note_name(*split.frontmatter.title);
  const std::string stem = stem_text(file);
  // A stem that is not UTF-8 counts as empty. It then differs from any usable title, so such a
  // file does take its title's name.
  const std::string current = is_valid_utf8(stem) ? stem : std::string();
  if (name.empty() || name == current) return std::string(note_path);

  const std::string new_path = sibling_note_path(note_path, name);
  // A title that names no note path (a NUL in it) keeps the old name.
  auto new_file = resolve_note_path(vault, new_path);
  // A taken name is no error: the file keeps its old name, the title stays as written and the save
  // succeeds.
  if (!new_file || path_exists(*new_file)) return std::string(note_path);
  // `note_path` goes along so that the backup copies move with the file. A failure other than a
  // taken name becomes the save's error, although the new text is already on disk.
  if (const auto ec = move_note_file(vault, note_path, file, *new_file)) {
    // Taken since the check: keep the old name.
    if (ec == std::errc::file_exists) return std::string(note_path);
    return make_error(os_error_text(ec));
  }
  log_info("vault", fmt::format("renamed on save {} -> {}", note_path, new_path));
  log_info("history", fmt::format("rename note: {} -> {}", note_path, new_path));
  return new_path;
}

std::string new_note_text(const std::string& name) {
  Frontmatter fm;
  fm.title = name;
  fm.created = today_string();
  // Copied rather than asked for again, so the two dates cannot differ when midnight passes in
  // between.
  fm.updated = fm.created;
  return serialize_front_matter(fm, fmt::format("# {}\n\n", name));
}

}  // namespace

Result<NoteWriteResult> save_note(const Vault& vault, std::string_view note_path,
                                  std::string_view content) {
  auto file = resolve_note_path(vault, note_path);
  if (!file) return file.failure();
  std::error_code ec;
  (void)fs::status(*file, ec);
  // Saving needs something already at the path; new notes come from `create_note`. The status
  // follows links, so a broken link is reported as not found as well.
  if (ec) return make_error(ErrorKind::not_found, fmt::format("note not found: {}", note_path));

  // Has to happen before the file is replaced, since this holds the old title and name whose links
  // are rewritten at the end. If the note cannot be loaded, the save goes on and no links are
  // carried along.
  auto loaded = load_note(vault, note_path);
  std::optional<Note> previous;
  if (loaded) previous = std::move(*loaded);

  const std::string stem = stem_text(*file);
  // The stem is used only when `content` has no front matter; "Untitled" stands in for one that is
  // not UTF-8.
  const std::string text = text_to_save(content, is_valid_utf8(stem) ? stem : "Untitled");
  (void)backup_before_write(workspace_dir(vault), note_path, *file, text);
  // The result of the backup is ignored, so a failed copy does not stop the save. It has to come
  // before the replacement, while the file still holds the old text.
  const fs::path temp = note_temp_path(*file);
  if (const auto err = replace_file_via(*file, temp, text)) {
    // The temporary file, when it was ours, goes; a folder of that name stays.
    if (!fs::is_directory(fs::symlink_status(temp, ec))) fs::remove(temp, ec);
    return make_error(os_error_text(err));
  }
  log_info("vault", fmt::format("saved {}", note_path));
  log_info("history", fmt::format("update note: {}", note_path));

  // From here on the note may live elsewhere: saving "Work/Plan.md" with the title "Roadmap"
  // writes Plan.md, then moves it to "Work/Roadmap.md". The last step must therefore use
  // `*reached` and not `note_path`.
  auto reached = rename_after_title(vault, note_path, *file, text);
  if (!reached) return reached.failure();
  return finish_note_write(vault, *reached, previous ? &*previous : nullptr);
}

Result<NoteWriteResult> restore_note_backup(const Vault& vault, std::string_view note_path,
                                            std::string_view file_name) {
  // The name must stay a single entry of the note's backups folder. Any ".." is refused, even
  // inside a name such as "a..b".
  if (file_name.find("..") != std::string_view::npos ||
      file_name.find_first_of("/\\") != std::string_view::npos)
    return make_error(ErrorKind::invalid_path, "invalid backup file name");
  auto file = resolve_note_path(vault, note_path);
  if (!file) return file.failure();
  const fs::path copy =
      note_backups_dir(workspace_dir(vault), note_path) / fs::path(std::string(file_name));
  auto text = read_utf8_file(copy);
  if (!text) return text.failure();
  // Going through `save_note` gives the present text its own chance of a backup before it is
  // replaced. It also means that `updated` can become today and that the old title can rename the
  // file, so the result need not equal the copy byte for byte.
  return save_note(vault, note_path, *text);
}

Result<Note> create_note(const Vault& vault, std::string_view name, std::string_view category) {
  const std::string clean = sanitize_note_name(name);
  if (clean.empty()) return make_error("note name is empty");
  auto prepared = prepare_category(category);
  if (!prepared) return prepared.failure();
  const std::string note_path =
      prepared->empty() ? fmt::format("{}.md", clean) : fmt::format("{}/{}.md", *prepared, clean);
  auto file = resolve_note_path(vault, note_path);
  if (!file) return file.failure();
  // Shared by the early check and by the creation itself, so a file that appears between the two
  // gives the same error.
  const auto taken = [&] {
    return make_error(ErrorKind::exists, fmt::format("note already exists: {}", note_path));
  };
  // Checked before any folder is made for the category.
  if (path_exists(*file)) return taken();
  if (const auto ec = create_dirs(file->parent_path())) return make_error(os_error_text(ec));
  if (const auto ec = create_new_file(*file, new_note_text(clean))) {
    if (ec == std::errc::file_exists) return taken();
    return make_error(os_error_text(ec));
  }
  log_info("vault", fmt::format("created {}", note_path));
  log_info("history", fmt::format("create note: {}", note_path));
  return load_note(vault, note_path);
}

Result<Note> resolve_or_create_note(const Vault& vault, std::string_view target) {
  const std::string_view wanted = trim_unicode_space(target);
  if (wanted.empty()) return make_error("wikilink target is empty");
  const std::vector<NoteMeta> notes = load_workspace_note_metas(vault);
  // Titles of all notes are tried before any file name: for "plan", a note titled "Plan" wins over
  // an earlier one whose file is plan.md. Within one pass the first match in list order is taken.
  for (std::string NoteMeta::*field : {&NoteMeta::title, &NoteMeta::name}) {
    const auto found = std::find_if(notes.begin(), notes.end(), [&](const NoteMeta& meta) {
      return ascii_iequals(meta.*field, wanted);
    });
    if (found != notes.end()) return load_note(vault, found->path);
  }
  // The empty category puts the new note in the workspace folder itself.
  return create_note(vault, wanted, "");
}

Result<Note> duplicate_note(const Vault& vault, std::string_view note_path) {
  auto file = resolve_note_path(vault, note_path);
  if (!file) return file.failure();
  auto text = read_utf8_file(*file);
  if (!text) return text.failure();
  const fs::path folder = file->parent_path();
  // Invalid bytes in the old name are not carried into the copy's name.
  const std::string stem = lossy_utf8(stem_text(*file));
  fs::path copy = folder / fmt::format("{} copy.md", stem);
  // Tries "Plan copy.md", "Plan copy 2.md", "Plan copy 3.md" and so on. A name taken between the
  // check and the creation just leads to the next one; any other error has to end the loop, or it
  // could repeat without end.
  for (unsigned counter = 2;; ++counter) {
    if (!path_exists(copy)) {
      const auto ec = create_new_file(copy, *text);
      if (!ec) break;
      if (ec != std::errc::file_exists) return make_error(os_error_text(ec));
    }
    copy = folder / fmt::format("{} copy {}.md", stem, counter);
  }
  const std::string new_path = workspace_relative_path(vault, copy);
  log_info("vault", fmt::format("duplicated {} -> {}", note_path, new_path));
  log_info("history", fmt::format("create note: {}", new_path));
  return load_note(vault, new_path);
}

Status trash_note(const Vault& vault, std::string_view note_path) {
  auto file = resolve_note_path(vault, note_path);
  if (!file) return file.failure();
  // Only a note file, or a link to one, goes to the trash: never a folder.
  struct stat own {};
  // `lstat` looks at the entry itself and `stat` at a link's target, so a link to a folder and a
  // broken link are both refused. When nothing can be read at the path, the check is skipped and
  // the outcome is left to the move.
  if (::lstat(file->c_str(), &own) == 0) {
    struct stat target {};
    const bool regular =
        S_ISREG(own.st_mode) ||
        (S_ISLNK(own.st_mode) && ::stat(file->c_str(), &target) == 0 && S_ISREG(target.st_mode));
    if (!regular) return make_error(fmt::format("not a note file: {}", note_path));
  }
  (void)backup_before_write(workspace_dir(vault), note_path, *file, std::nullopt);
  // The backup comes before this step because the file is gone from its path afterwards. Its
  // result is ignored, so a failed copy does not keep the note from the trash.
  if (auto moved = platform::move_to_trash(*file); !moved)
    return make_error("Error during a `trash` operation: " + moved.error());
  log_info("vault", fmt::format("moved to trash: {}", note_path));
  log_info("history", fmt::format("delete note: {}", note_path));
  return {};
}

}  // namespace kestro
