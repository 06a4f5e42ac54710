// The listings of a workspace's notes, kept listings included, and the
// emptiness test and count.
#include "vault/vault_listing.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "base/parallel_for.hpp"
#include "base/text.hpp"
#include "markdown/markdown.hpp"
#include "vault/note_walk.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

template <class Item>
void read_listed_notes(const Vault& vault, const fs::path& folder, std::vector<Item>& out) {
  const std::vector<std::string> files = note_files_below(folder);
  std::vector<std::optional<Item>> slots(files.size());
  parallel_for(files.size(), kFilesPerThread, [&](std::size_t i) {
    slots[i] = read_listed_note<Item>(vault, fs::path(files[i]));
  });

  out.reserve(out.size() + files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (slots[i])
      out.push_back(std::move(*slots[i]));
    else
      warn_unreadable(fs::path(files[i]));
  }
}

}  // namespace

void walk_notes(const Vault& vault, const fs::path& folder, std::vector<Note>& out) {
  read_listed_notes(vault, folder, out);
}

void walk_note_metas(const Vault& vault, const fs::path& folder, std::vector<NoteMeta>& out) {
  read_listed_notes(vault, folder, out);
}

std::vector<Note> load_workspace_notes(const Vault& vault) {
  std::vector<Note> notes;
  walk_notes(vault, workspace_dir(vault), notes);
  sort_notes(notes);
  return notes;
}

void visit_workspace_note_files(const Vault& vault, const NoteFileVisitor& visit) {
  const std::vector<std::string> files = note_files_below(workspace_dir(vault));
  std::vector<char> unreadable(files.size(), 0);
  parallel_for_workers(files.size(), kFilesPerThread, [&](std::size_t worker, std::size_t i) {
    const fs::path file(files[i]);
    auto text = read_utf8_file(file);
    if (!text) {
      unreadable[i] = 1;
      return;
    }
    visit(worker, i, file, std::move(*text));
  });
  for (std::size_t i = 0; i < files.size(); ++i)
    if (unreadable[i]) warn_unreadable(fs::path(files[i]));
}

void visit_workspace_notes(const Vault& vault, const NoteVisitor& visit) {
  visit_workspace_note_files(
      vault, [&](std::size_t worker, std::size_t i, const fs::path& file, std::string text) {
        FrontmatterSplit split = split_front_matter(text);
        NoteMeta meta = build_note_meta(vault, file, split.frontmatter);
        visit(worker, i, Note{std::move(meta), std::move(split.body)});
      });
}

std::vector<NoteMeta> load_workspace_note_metas(const Vault& vault) {
  std::vector<NoteMeta> metas;
  walk_note_metas(vault, workspace_dir(vault), metas);
  sort_note_metas(metas);
  return metas;
}

namespace {

std::optional<NoteMetaCache::FileState> file_state(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return file_state_of(st);
}

// A note read for a kept listing, with the state of the file it was read
// from (none when it is unreadable).
template <class Item>
std::optional<Item> read_kept_note(const Vault& vault, const std::string& file,
                                   std::optional<NoteMetaCache::FileState>& state) {
  NoteMetaCache::FileState seen;
  auto item = read_listed_note<Item>(vault, fs::path(file), &seen);
  if (item) state = seen;
  return item;
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whether a file seen in `state` before a read that began at `started`
// may be taken as unchanged while it keeps that state: a change later than
// a second before the read may share its time with the state seen.
bool is_trusted(const std::optional<NoteMetaCache::FileState>& state, std::int64_t started) {
  constexpr std::int64_t kTrustedAge = 1000000000;
  return state && state->ctime_ns + kTrustedAge < started;
}

}  // namespace

void NoteMetaCache::follow_workspace(const Vault& vault) {
  const std::string workspace = workspace_dir(vault).native() + '\n' + vault.workspace;
  if (workspace_ == workspace) return;
  files_ = FileList();
  entries_.clear();
  listed_.reset();
  workspace_ = workspace;
}

const NoteMetaCache::Entry* NoteMetaCache::held_entry(const std::string& file,
                                                      const FileState& state) const {
  const std::size_t at = files_.find(file);
  if (at == FileList::npos) return nullptr;
  const Entry& entry = entries_[at];
  return entry.place != kUntrusted && entry.state == state ? &entry : nullptr;
}

namespace {

// The files of a listing in its order (by category, then name, ties in
// walk order), among those `meta_of` gives a record for.
template <class MetaOf>
std::vector<std::size_t> listing_order(std::size_t files, const MetaOf& meta_of) {
  struct Key {
    std::string_view category, name;
    std::size_t file;
  };
  std::vector<Key> keys;
  keys.reserve(files);
  for (std::size_t i = 0; i < files; ++i)
    if (const PackedMeta* meta = meta_of(i)) keys.push_back({meta->category(), meta->name(), i});
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (const int c = a.category.compare(b.category); c != 0) return c < 0;
    return a.name.compare(b.name) < 0;
  });
  std::vector<std::size_t> order;
  order.reserve(keys.size());
  for (const Key& key : keys) order.push_back(key.file);
  return order;
}

}  // namespace

// The listings that read every file keep what they read: the entries of
// the files trusted unchanged, each naming its record's place in the
// listing, which is kept whole.
std::vector<std::size_t> NoteMetaCache::keep_all_read(
    const std::vector<std::string>& files, const std::vector<std::optional<FileState>>& states,
    std::int64_t started, const std::vector<const PackedMeta*>& metas) {
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!metas[i]) warn_unreadable(fs::path(files[i]));
  std::vector<std::size_t> order =
      listing_order(files.size(), [&](std::size_t i) { return metas[i]; });
  std::vector<Entry> entries(files.size());
  std::vector<PackedMeta> listed;
  listed.reserve(order.size());
  for (std::size_t place = 0; place < order.size(); ++place) {
    const std::size_t i = order[place];
    listed.push_back(*metas[i]);
    if (is_trusted(states[i], started)) entries[i] = Entry{*states[i], place};
  }
  listed_ = std::make_shared<const std::vector<PackedMeta>>(std::move(listed));
  files_ = FileList(files);
  entries_ = std::move(entries);
  return order;
}

namespace {

// What a listing through the cache reads of one file: its note and the
// note's record as the cache keeps it.
struct KeptRead {
  Note note;
  PackedMeta packed;
};

std::optional<KeptRead> read_and_pack(const Vault& vault, const std::string& file,
                                      std::optional<NoteMetaCache::FileState>& state) {
  auto note = read_kept_note<Note>(vault, file, state);
  if (!note) return std::nullopt;
  PackedMeta packed(note->meta);
  return KeptRead{std::move(*note), std::move(packed)};
}

}  // namespace

std::vector<Note> load_workspace_notes(const Vault& vault, NoteMetaCache& cache) {
  std::lock_guard lock(cache.mutex_);
  cache.follow_workspace(vault);
  const std::vector<std::string> files = note_files_below(workspace_dir(vault));
  const std::int64_t started = now_ns();
  std::vector<std::optional<NoteMetaCache::FileState>> states(files.size());
  std::vector<std::optional<KeptRead>> slots(files.size());
  parallel_for(files.size(), kFilesPerThread,
               [&](std::size_t i) { slots[i] = read_and_pack(vault, files[i], states[i]); });

  std::vector<const PackedMeta*> metas(files.size(), nullptr);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (slots[i]) metas[i] = &slots[i]->packed;
  const std::vector<std::size_t> order = cache.keep_all_read(files, states, started, metas);
  std::vector<Note> notes;
  notes.reserve(order.size());
  for (const std::size_t i : order) notes.push_back(std::move(slots[i]->note));
  return notes;
}

void visit_workspace_notes(const Vault& vault, NoteMetaCache& cache,
                           const PackedNoteVisitor& visit) {
  std::lock_guard lock(cache.mutex_);
  cache.follow_workspace(vault);
  const std::vector<std::string> files = note_files_below(workspace_dir(vault));
  const std::int64_t started = now_ns();
  std::vector<std::optional<NoteMetaCache::FileState>> states(files.size());
  std::vector<std::optional<PackedMeta>> read(files.size());
  parallel_for_workers(files.size(), kFilesPerThread, [&](std::size_t worker, std::size_t i) {
    auto note = read_kept_note<Note>(vault, files[i], states[i]);
    if (!note) return;
    read[i].emplace(note->meta);
    visit(worker, i, *read[i], std::move(note->body));
  });

  // As load_workspace_notes keeps them: every file was read.
  std::vector<const PackedMeta*> metas(files.size(), nullptr);
  for (std::size_t i = 0; i < files.size(); ++i)
    if (read[i]) metas[i] = &*read[i];
  (void)cache.keep_all_read(files, states, started, metas);
}

std::shared_ptr<const std::vector<PackedMeta>> load_workspace_note_metas(const Vault& vault,
                                                                         NoteMetaCache& cache) {
  std::lock_guard lock(cache.mutex_);
  cache.follow_workspace(vault);
  const std::vector<std::string> files = note_files_below(workspace_dir(vault));
  const std::int64_t started = now_ns();
  // The last listing is only looked up while the threads run: a file held
  // unchanged names its entry there, and fresh reads wait in their slots.
  std::vector<const NoteMetaCache::Entry*> held(files.size(), nullptr);
  std::vector<std::optional<NoteMetaCache::FileState>> read_states(files.size());
  std::vector<std::optional<PackedMeta>> read(files.size());
  parallel_for(files.size(), kFilesPerThread, [&](std::size_t i) {
    const auto state = file_state(files[i]);
    if (state) {
      held[i] = cache.held_entry(files[i], *state);
      if (held[i]) return;
    }
    auto meta = read_listed_note<NoteMeta>(vault, fs::path(files[i]));
    if (!meta) return;
    read[i].emplace(*meta);
    if (is_trusted(state, started)) read_states[i] = state;
  });

  // Every file held unchanged, each in its place of the last listing: the
  // same files, and the list is the last one.
  bool all_held = cache.listed_ && files.size() == cache.entries_.size();
  for (std::size_t i = 0; all_held && i < files.size(); ++i)
    all_held = held[i] == &cache.entries_[i];
  if (all_held) return cache.listed_;

  const std::vector<PackedMeta>* last = cache.listed_.get();
  std::vector<const PackedMeta*> metas(files.size(), nullptr);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (held[i])
      metas[i] = &(*last)[held[i]->place];
    else if (read[i])
      metas[i] = &*read[i];
    else
      warn_unreadable(fs::path(files[i]));
  }
  const std::vector<std::size_t> order =
      listing_order(files.size(), [&](std::size_t i) { return metas[i]; });
  // Gone, changed too recently or unreadable now: no entry, read again
  // next time.
  std::vector<NoteMetaCache::Entry> entries(files.size());
  std::vector<PackedMeta> listed;
  listed.reserve(order.size());
  for (std::size_t place = 0; place < order.size(); ++place) {
    const std::size_t i = order[place];
    listed.push_back(*metas[i]);
    if (held[i])
      entries[i] = NoteMetaCache::Entry{held[i]->state, place};
    else if (read_states[i])
      entries[i] = NoteMetaCache::Entry{*read_states[i], place};
  }
  cache.listed_ = std::make_shared<const std::vector<PackedMeta>>(std::move(listed));
  cache.files_ = FileList(files);
  cache.entries_ = std::move(entries);
  return cache.listed_;
}

bool workspace_has_notes(const Vault& vault) {
  bool found = false;
  for_each_note_file(workspace_dir(vault), [&](const fs::path& file) {
    found = is_listable(file);
    return !found;
  });
  return found;
}

std::size_t count_workspace_notes(const Vault& vault) {
  std::size_t count = 0;
  for_each_note_file(workspace_dir(vault), [&](const fs::path& file) {
    if (is_listable(file)) ++count;
    return true;
  });
  return count;
}

std::vector<NoteMeta> retain_notes_in_category(std::vector<NoteMeta> notes,
                                               std::string_view category) {
  std::erase_if(notes,
                [&](const NoteMeta& meta) { return !ascii_iequals(meta.category, category); });
  return notes;
}

}  // namespace kestro
