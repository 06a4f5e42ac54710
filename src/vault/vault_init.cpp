/*
 * Turns a configured path and a workspace name into a Vault whose folders exist and hold some
 * first content. init_vault checks the name, expands the path and creates the folders, and between
 * these steps hands over to the migration and the seeding helpers. The order matters: loose items
 * move into the default workspace before the welcome note is considered, so that moved notes count
 * when that workspace is the active one. A bad name, or a plugin or active workspace folder that
 * cannot be created, ends the opening; trouble with single items or seeded files does not.
 */
#include "vault/vault_init.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "markdown/markdown.hpp"
#include "platform/fs_write.hpp"
#include "vault/guide_pages.hpp"
#include "vault/vault_listing.hpp"
#include "vault/vault_workspaces.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

// A link whose target is gone counts as absent, and so does a path that stat cannot examine for
// another reason.
bool exists_following_links(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The folder itself for listings: the empty root is the working folder.
fs::path listable(const fs::path& folder) {
  return folder.empty() ? fs::path(".") : folder;
}

// Device and inode are compared instead of the text of the path, so a folder reached through a
// link or another spelling is still recognised. A path that cannot be examined matches nothing.
bool same_folder(const struct stat& a, const fs::path& other) {
  struct stat st {};
  return ::stat(other.c_str(), &st) == 0 && st.st_dev == a.st_dev && st.st_ino == a.st_ino;
}

bool is_home_or_above(const struct stat& root, const fs::path& home) {
  std::error_code ec;
  // Both the path as written and the one with links resolved are climbed, since their parents can
  // differ: a home /home/u that links to /data/u lies below /home as well as /data.
  std::vector<fs::path> chains{fs::absolute(home, ec)};
  if (fs::path canonical = fs::canonical(home, ec); !ec) chains.push_back(canonical);
  for (fs::path folder : chains) {
    for (;;) {
      if (!folder.empty() && same_folder(root, folder)) return true;
      const fs::path parent = folder.parent_path();
      // The parent of "/" is "/" itself, which ends the climb; for /home/u the folders tried are
      // /home/u, /home and "/".
      if (parent == folder || parent.empty()) break;
      folder = parent;
    }
  }
  return false;
}

std::string frontmattered(std::string_view title, std::vector<std::string> tags,
                          std::string_view body) {
  Frontmatter fm;
  fm.title = std::string(title);
  fm.tags = std::move(tags);
  // The date is taken once and copied, so the two fields agree even when midnight passes in
  // between.
  fm.created = today_string();
  fm.updated = fm.created;
  return serialize_front_matter(fm, body);
}

void migrate_loose_items(const fs::path& root, const fs::path& default_dir) {
  if (!migration_allowed(root)) {
    log_warn("vault", fmt::format("migration: skipped, {} is the home folder, the working folder "
                                  "or a folder above the home folder",
                                  path_to_text(listable(root))));
    return;
  }
  std::error_code ec;
  fs::directory_iterator it(listable(root), ec);
  if (ec) return;
  // The names are gathered before the first move, because what a directory iterator yields is
  // unspecified once entries leave the folder it is reading.
  std::vector<fs::path> names;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    fs::path name = it->path().filename();
    const std::string& raw = name.native();
    // "Workspaces" holds the destination and cannot be moved into itself; "_plugins" has to stay
    // where init_vault has just created it.
    if (raw == "_plugins" || raw == "Workspaces" || starts_with(raw, ".")) continue;
    names.push_back(std::move(name));
  }
  std::size_t moved = 0;
  for (const fs::path& name : names) {
    const std::string shown = path_to_text(name);
    const fs::path destination = default_dir / name;
    if (exists_following_links(destination)) {
      log_warn("vault",
               fmt::format("migration: {} already exists at destination, skipping", shown));
      continue;
    }
    // An item that fails to move stays in the root and the others still go on, so the next opening
    // can try it again.
    if (auto move_ec = rename_no_replace(root / name, destination)) {
      log_warn("vault",
               fmt::format("migration: failed to move {}: {}", shown, os_error_text(move_ec)));
      continue;
    }
    ++moved;
  }
  if (moved > 0)
    log_info("vault", fmt::format("migrated {} item(s) into Workspaces/Default", moved));
}

void seed_guide_pages(const fs::path& guide_dir) {
  for (const GuidePage& page : guide_pages()) {
    const fs::path file = guide_dir / std::string(page.file_name);
    // A page that is there keeps its text, edited or not; a deleted one is written again at the
    // next opening.
    if (exists_following_links(file)) continue;
    // A failed write is passed over; O_EXCL never writes through a link.
    (void)create_new_file(file, frontmattered(page.title, page.tags, page.body));
  }
  log_info("vault", "seeded Documentation pages");
}

void seed_welcome_note(const Vault& vault) {
  if (workspace_has_notes(vault)) return;
  (void)create_new_file(
      workspace_dir(vault) / std::string(kWelcomeFileName),
      frontmattered(kWelcomeTitle, {std::string(kWelcomeTag)}, welcome_note_body()));
  log_info("vault", "seeded Welcome note");
}

void seed_sample_plugin(const fs::path& plugins_dir) {
  std::error_code ec;
  fs::directory_iterator it(plugins_dir, ec);
  // Any entry at all keeps the sample out, so a user who removed it but has another plugin does
  // not get it back. A folder that cannot be listed is left alone too.
  if (ec || it != fs::directory_iterator()) return;
  const fs::path folder = plugins_dir / std::string(kSamplePluginFolder);
  (void)create_dirs(folder);
  (void)create_new_file(folder / "plugin.json", sample_plugin_manifest());
  (void)create_new_file(folder / "main.js", sample_plugin_script());
  log_info("vault", "seeded WordCount sample plugin");
}

}  // namespace

fs::path expand_vault_path(std::string_view vault_path) {
  if (starts_with(vault_path, "~")) {
    if (auto home = home_dir()) {
      // The separators must go, because joining an absolute path discards the left side: home /
      // "/Notes" would be "/Notes", not the folder inside home.
      std::string_view rest = vault_path.substr(1);
      while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
      return rest.empty() ? *home : *home / fs::path(std::string(rest));
    }
  }
  return fs::path(std::string(vault_path));
}

bool migration_allowed(const fs::path& root) {
  struct stat st {};
  // A root that cannot be examined is refused, as nothing can then be ruled out.
  if (::stat(listable(root).c_str(), &st) != 0) return false;
  // An empty root is examined as "." and so is refused here as the working folder.
  if (same_folder(st, "/") || same_folder(st, ".")) return false;
  if (auto home = home_dir(); home && is_home_or_above(st, *home)) return false;
  return true;
}

Result<Vault> init_vault(std::string_view vault_path, std::string_view active_workspace) {
  if (auto valid = validate_workspace_name(active_workspace); !valid) return valid.failure();
  const Vault vault{expand_vault_path(vault_path), std::string(active_workspace)};
  const fs::path plugins_dir = vault.root / "_plugins";
  if (auto ec = create_dirs(plugins_dir))
    return make_error(
        fmt::format("cannot create vault at {}: {}", path_to_text(vault.root), os_error_text(ec)));

  const fs::path default_dir = vault.root / "Workspaces" / std::string(kDefaultWorkspace);
  // create_dirs gives an error that tests true, so the negation means success. A failure here only
  // skips the migration, as the default workspace need not be the active one.
  if (!create_dirs(default_dir)) {
    migrate_loose_items(vault.root, default_dir);
    (void)create_dirs(default_dir / "_attachements");
  }

  const fs::path workspace = workspace_dir(vault);
  // When the default workspace is active this repeats the call above, but here an error ends the
  // opening.
  if (auto ec = create_dirs(workspace / "_attachements"))
    return make_error(
        fmt::format("cannot create workspace {}: {}", vault.workspace, os_error_text(ec)));

  const fs::path guide_dir = workspace / std::string(kGuideFolder);
  if (!create_dirs(guide_dir)) seed_guide_pages(guide_dir);
  seed_welcome_note(vault);
  seed_sample_plugin(plugins_dir);
  return vault;
}

Result<Vault> init_vault(const Profile& profile) {
  return init_vault(profile.vaultPath, profile.activeWorkspace);
}

}  // namespace kestro
