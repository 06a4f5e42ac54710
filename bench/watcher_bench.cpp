// Driver of bench/watcher.bench.sh: the desktop's vault watcher on the vault
// that profile.json names, without a window.
//   watcher_bench [STARTS=7] [PACED=500] [BURST=1000]
// Prints the start-up of `start_vault_watcher` (median of STARTS), then the
// time from an outside write to the `file-changed-on-disk` event the window
// receives: PACED writes, each after the previous one's event (so no queue
// builds up), then BURST writes back to back; every write to a note of its
// own.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "desktop/desktop.hpp"

using namespace kestro;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A window that answers no dialog and notes when each changed file's first
// `file-changed-on-disk` arrived.
class RecordingHost final : public DesktopHost {
 public:
  void emit(const std::string& event, const Json& payload) override {
    if (event != "file-changed-on-disk") return;
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    arrived_.try_emplace(payload.at("absPath").get<std::string>(), now);
    changed_.notify_all();
  }
  std::optional<fs::path> pick_folder() override { return std::nullopt; }
  std::optional<fs::path> pick_file(const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::vector<fs::path>> pick_files(const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<MenuFailure> install_menu(const MenuModel&) override { return std::nullopt; }
  Status grant_file_scope(const fs::path&) override { return {}; }
  std::optional<ClipboardImage> read_clipboard_image() override { return std::nullopt; }
  Status open_with_system(const std::string&) override { return {}; }
  Status quit(int) override { return {}; }

  // When each of `files` was first reported; false when one was still
  // missing after `timeout`.
  bool wait_for(std::span<const fs::path> files, std::vector<Clock::time_point>& when,
                std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    // Only our own writes are reported, so the count rules out most wake-ups
    // cheaply; the watcher's thread waits for this lock.
    const bool all = changed_.wait_for(lock, timeout, [&] {
      return arrived_.size() >= reported_before_ + files.size() &&
             std::all_of(files.begin(), files.end(),
                         [&](const fs::path& f) { return arrived_.count(f.string()) > 0; });
    });
    if (!all) return false;
    when.clear();
    for (const auto& f : files) when.push_back(arrived_.at(f.string()));
    reported_before_ = arrived_.size();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::unordered_map<std::string, Clock::time_point> arrived_;
  std::size_t reported_before_ = 0;
};

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void write_outside(const fs::path& note) {
  std::ofstream(note, std::ios::app) << "\nedited outside\n";
}

void print_latency(const char* what, const std::vector<double>& latency) {
  fmt::print("event latency {} ms median {:.3f} p99 {:.3f} max {:.3f} ({} writes)\n", what,
             percentile(latency, 0.5), percentile(latency, 0.99), percentile(latency, 1.0),
             latency.size());
}

// Median start-up of the desktop's watcher on `root`; each one is dropped
// before the next starts, outside every lock as the desktop does.
double startup_ms(DesktopApp& app, const fs::path& root, int starts) {
  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    const auto t0 = Clock::now();
    std::unique_ptr<VaultWatcher> watcher = start_vault_watcher(app, root);
    const auto t1 = Clock::now();
    if (!watcher) return -1;
    times.push_back(ms_between(t0, t1));
  }
  return percentile(times, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::atoi(argv[1]) : 7;
  const std::size_t paced = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 500;
  const std::size_t burst = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;

  RecordingHost host;
  DesktopApp app(host, prepare_desktop());
  fs::path root;
  if (auto vault = app.state.active_vault.lock(); *vault) root = (*vault)->root;
  if (root.empty()) {
    std::fprintf(stderr, "no vault in profile.json\n");
    return 1;
  }

  const double startup = startup_ms(app, root, starts);
  if (startup < 0) {
    std::fprintf(stderr, "the watcher did not start on %s\n", root.c_str());
    return 1;
  }
  fmt::print("startup ms {:.3f} (median of {})\n", startup, starts);

  std::vector<fs::path> notes;
  for (const auto& entry : fs::recursive_directory_iterator(root / "Workspaces/Default")) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") notes.push_back(entry.path());
    if (notes.size() == paced + burst) break;
  }
  if (notes.size() < paced + burst) {
    std::fprintf(stderr, "the vault has only %zu notes\n", notes.size());
    return 1;
  }

  // As the desktop does on opening a vault.
  setup_app(app);

  std::vector<double> latency;
  std::vector<Clock::time_point> arrived;
  for (std::size_t i = 0; i < paced; ++i) {
    const auto written = Clock::now();
    write_outside(notes[i]);
    if (!host.wait_for(std::span(notes).subspan(i, 1), arrived, std::chrono::seconds(10))) {
      std::fprintf(stderr, "no event for %s\n", notes[i].c_str());
      return 1;
    }
    latency.push_back(ms_between(written, arrived[0]));
  }
  print_latency("paced", latency);

  const auto burst_notes = std::span(notes).subspan(paced, burst);
  std::vector<Clock::time_point> written(burst);
  for (std::size_t i = 0; i < burst; ++i) {
    written[i] = Clock::now();
    write_outside(burst_notes[i]);
  }
  if (!host.wait_for(burst_notes, arrived, std::chrono::seconds(60))) {
    std::fprintf(stderr, "not every write of the burst was reported\n");
    return 1;
  }
  latency.clear();
  for (std::size_t i = 0; i < burst; ++i) latency.push_back(ms_between(written[i], arrived[i]));
  print_latency("burst", latency);
  fmt::print("burst of {} writes: first write to last event {:.3f} ms\n", burst,
             ms_between(written.front(), *std::max_element(arrived.begin(), arrived.end())));
  return 0;
}
