// The inotify watch set of a vault: one watch per folder, kept in step with
// folders that appear, move and vanish.
#include "platform/watcher.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"

namespace kestro::platform {
namespace {

constexpr std::uint32_t kFolderMask =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK;

// How long a folder's move-away waits for its arrival half before the folder
// counts as moved out of the vault. The kernel queues both halves together,
// so this only covers a read that ended between them.
constexpr auto kMovePairWait = std::chrono::milliseconds(5);

bool is_hidden_or_private(std::string_view name) {
  return !name.empty() && (name.front() == '.' || name.front() == '_');
}

std::string join_relative(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out;
  out.reserve(folder.size() + 1 + name.size());
  out.append(folder).append("/").append(name);
  return out;
}

bool is_within(std::string_view rel, std::string_view folder) {
  return rel == folder ||
         (rel.size() > folder.size() && starts_with(rel, folder) && rel[folder.size()] == '/');
}

std::optional<long long> read_limit(const char* file) {
  std::ifstream in(file);
  long long limit = 0;
  if (!(in >> limit)) return std::nullopt;
  return limit;
}

// The limit that was reached, with the setting that holds it: a user
// namespace (a container, a sandbox) may set its own below the machine-wide
// one, and then the machine-wide figure would name the wrong limit.
std::string watch_limit_text() {
  const auto machine = read_limit("/proc/sys/fs/inotify/max_user_watches");
  const auto own = read_limit("/proc/sys/user/max_inotify_watches");
  if (own && (!machine || *own < *machine)) {
    return fmt::format("{} inotify watches (user.max_inotify_watches)", *own);
  }
  if (machine) return fmt::format("{} inotify watches (fs.inotify.max_user_watches)", *machine);
  return "inotify watches (fs.inotify.max_user_watches)";
}

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string_view watch_kind_name(WatchKind kind) {
  switch (kind) {
    case WatchKind::create:
      return "create";
    case WatchKind::remove:
      return "remove";
    case WatchKind::modify_data:
      return "modify-data";
    case WatchKind::modify_name:
      return "modify-name";
  }
  return "unknown";
}

bool vault_watch_ignores_folder(const std::filesystem::path& relative) {
  std::size_t index = 0;
  std::string first;
  for (const auto& part : relative) {
    const std::string name = part.string();
    if (index == 0) first = name;
    const bool workspace_folder = index == 1 && first == "Workspaces";
    if (is_hidden_or_private(name) && !workspace_folder) return true;
    ++index;
  }
  return false;
}

struct FolderWatcher::Loop {
  std::filesystem::path root;
  WatchCallbacks callbacks;
  FdCloser inotify;
  FdCloser stop;
  // Watch descriptor -> folder below the root ('/' separators, "" for the root).
  std::unordered_map<int, std::string> folders;
  std::atomic<std::size_t> folder_count{0};
  std::atomic<bool> stopped{false};
  bool limit_warned = false;
  struct PendingMove {
    std::uint32_t cookie;
    std::string from;
    std::chrono::steady_clock::time_point deadline;
  };
  std::vector<PendingMove> pending_moves;

  std::filesystem::path full_path(std::string_view rel) const {
    return rel.empty() ? root : root / std::filesystem::path(rel);
  }

  void report(std::string_view rel, WatchKind kind) {
    if (!callbacks.on_event || stopped) return;
    try {
      callbacks.on_event(full_path(rel), kind);
    } catch (...) {
      // A failing handler loses its own event, never the watch.
    }
  }

  void warn_limit_once() {
    if (limit_warned) return;
    limit_warned = true;
    if (!callbacks.on_warning) return;
    try {
      callbacks.on_warning(
          fmt::format("the system's limit of {} is reached: "
                      "changes in further folders of {} are not seen",
                      watch_limit_text(), path_to_text(root)));
    } catch (...) {
    }
  }

  // Adds a watch on one folder; the error number when that failed.
  int add_watch(const std::string& rel) {
    std::uint32_t mask = kFolderMask;
    if (!rel.empty()) mask |= IN_DONT_FOLLOW;
    const int wd = inotify_add_watch(inotify.fd, full_path(rel).c_str(), mask);
    if (wd < 0) return errno;
    folders[wd] = rel;
    folder_count = folders.size();
    return 0;
  }

  // Watches `rel` and every folder below it that is not ignored; with
  // `found`, reports every file already there as that kind. A folder that
  // moves inside the vault keeps its watch descriptors, so watching it again
  // at its new place only renames them here.
  // Answers the error number of the folder's own watch (0 when it is watched).
  int watch_tree(const std::string& rel, std::optional<WatchKind> found) {
    const int err = add_watch(rel);
    if (err == ENOSPC && !rel.empty()) warn_limit_once();
    if (err != 0) return err;
    DIR* dir = ::opendir(full_path(rel).c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = entry->d_type;
      std::string child = join_relative(rel, name);
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::lstat(full_path(child).c_str(), &st) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
      }
      if (type == DT_DIR) {
        if (!vault_watch_ignores_folder(child)) subfolders.push_back(std::move(child));
      } else if (found) {
        report(child, *found);
      }
    }
    ::closedir(dir);
    for (const auto& sub : subfolders) watch_tree(sub, found);
    return 0;
  }

  void unwatch_tree(std::string_view rel) {
    for (auto it = folders.begin(); it != folders.end();) {
      if (is_within(it->second, rel)) {
        inotify_rm_watch(inotify.fd, it->first);
        it = folders.erase(it);
      } else {
        ++it;
      }
    }
    folder_count = folders.size();
  }

  // After an overflow nothing is known about what changed, moves included:
  // a fresh descriptor and a fresh walk give a watch set that is right again.
  void rebuild() {
    const int fresh = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fresh < 0) return;
    ::close(inotify.fd);
    inotify.fd = fresh;
    folders.clear();
    pending_moves.clear();
    watch_tree("", std::nullopt);
  }

  // A folder's move-away whose arrival half never came left the vault.
  void settle_pending_moves(std::chrono::steady_clock::time_point now) {
    std::vector<PendingMove> still;
    for (auto& move : pending_moves) {
      if (move.deadline <= now) {
        unwatch_tree(move.from);
      } else {
        still.push_back(std::move(move));
      }
    }
    pending_moves = std::move(still);
  }

  int poll_timeout_ms() const {
    if (pending_moves.empty()) return -1;
    auto earliest = pending_moves.front().deadline;
    for (const auto& move : pending_moves) earliest = std::min(earliest, move.deadline);
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(earliest - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
  }

  void on_folder_event(const inotify_event& event, const std::string& child) {
    if (event.mask & IN_CREATE) {
      if (!vault_watch_ignores_folder(child)) watch_tree(child, WatchKind::create);
    } else if (event.mask & IN_MOVED_FROM) {
      pending_moves.push_back(
          {event.cookie, child, std::chrono::steady_clock::now() + kMovePairWait});
    } else if (event.mask & IN_MOVED_TO) {
      std::optional<std::string> from;
      const auto it = std::find_if(pending_moves.begin(), pending_moves.end(),
                                   [&](const PendingMove& m) { return m.cookie == event.cookie; });
      if (it != pending_moves.end()) {
        from = it->from;
        pending_moves.erase(it);
      }
      if (vault_watch_ignores_folder(child)) {
        if (from) unwatch_tree(*from);
      } else {
        watch_tree(child, from ? WatchKind::modify_name : WatchKind::create);
      }
    }
  }

  // False after an overflow: the rest of the buffer names watch descriptors
  // of the old set.
  bool on_event(const inotify_event& event) {
    if (event.mask & IN_Q_OVERFLOW) {
      rebuild();
      return false;
    }
    if (event.mask & IN_IGNORED) {
      if (folders.erase(event.wd) > 0) folder_count = folders.size();
      return true;
    }
    const auto folder = folders.find(event.wd);
    if (folder == folders.end() || event.len == 0) return true;
    const std::string child = join_relative(folder->second, event.name);
    if (event.mask & IN_ISDIR) {
      on_folder_event(event, child);
      return true;
    }
    if (event.mask & IN_CREATE) {
      report(child, WatchKind::create);
    } else if (event.mask & IN_DELETE) {
      report(child, WatchKind::remove);
    } else if (event.mask & IN_MODIFY) {
      report(child, WatchKind::modify_data);
    } else if (event.mask & (IN_MOVED_FROM | IN_MOVED_TO)) {
      report(child, WatchKind::modify_name);
    }
    return true;
  }

  // Reads what is queued; false when the descriptor has failed for good.
  bool drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(inotify.fd, buffer, sizeof buffer);
      if (got < 0) return errno == EAGAIN || errno == EINTR;
      if (got == 0) return false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (!on_event(*event)) break;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  void run() {
    for (;;) {
      pollfd fds[2] = {{inotify.fd, POLLIN, 0}, {stop.fd, POLLIN, 0}};
      const int ready = ::poll(fds, 2, poll_timeout_ms());
      if (ready < 0 && errno != EINTR) return;
      if (stopped || fds[1].revents != 0) return;
      if (ready > 0) {
        if (fds[0].revents & (POLLERR | POLLNVAL)) return;
        if (!drain()) return;
      }
      if (!pending_moves.empty()) settle_pending_moves(std::chrono::steady_clock::now());
    }
  }
};

FolderWatcher::FolderWatcher(std::shared_ptr<Loop> loop) : loop_(std::move(loop)) {
  thread_ = std::thread([loop = loop_] { loop->run(); });
}

FolderWatcher::~FolderWatcher() {
  loop_->stopped = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(loop_->stop.fd, &one, sizeof one);
  if (!thread_.joinable()) return;
  // A thread cannot join itself; the loop it shares stays alive until it ends.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

std::size_t FolderWatcher::watched_folder_count() const {
  return loop_->folder_count;
}

Result<std::unique_ptr<FolderWatcher>> FolderWatcher::start(std::filesystem::path root,
                                                            WatchCallbacks callbacks) {
  auto loop = std::make_shared<Loop>();
  loop->root = std::move(root);
  loop->callbacks = std::move(callbacks);
  loop->inotify.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (loop->inotify.fd < 0) return make_error(last_os_error());
  loop->stop.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (loop->stop.fd < 0) return make_error(last_os_error());
  if (const int err = loop->watch_tree("", std::nullopt); err != 0) {
    return make_error(os_error_text(err));
  }
  return std::make_unique<FolderWatcher>(std::move(loop));
}

}  // namespace kestro::platform
