// Driver of bench/watcher.bench.sh: the watcher's start-up on a vault and the
// time from an outside write to its event over a bounded burst of writes.
//   watcher_bench VAULT [STARTS=7] [BURST=1000]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "platform/watcher.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: watcher_bench VAULT [STARTS] [BURST]\n");
    return 2;
  }
  const fs::path vault = argv[1];
  const int starts = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::size_t burst = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;

  std::vector<double> start_ms;
  std::size_t folders = 0;
  for (int i = 0; i < starts; ++i) {
    const auto t0 = Clock::now();
    auto watcher = kestro::platform::VaultWatcher::start(vault, {});
    const auto t1 = Clock::now();
    if (!watcher) {
      std::fprintf(stderr, "cannot watch %s: %s\n", vault.c_str(), watcher.error().c_str());
      return 1;
    }
    folders = (*watcher)->watched_folder_count();
    start_ms.push_back(ms_between(t0, t1));
  }
  fmt::print("startup ms {:.3f} (median of {}, {} folders)\n", percentile(start_ms, 0.5), starts,
             folders);

  std::vector<fs::path> notes;
  for (const auto& entry : fs::recursive_directory_iterator(vault / "Workspaces/Default")) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") notes.push_back(entry.path());
    if (notes.size() == burst) break;
  }
  std::mutex mutex;
  std::condition_variable all_seen;
  std::map<fs::path, Clock::time_point> seen;
  auto watcher = kestro::platform::VaultWatcher::start(
      vault, {[&](const fs::path& path, kestro::platform::WatchKind kind) {
                if (kind != kestro::platform::WatchKind::modify_data) return;
                const auto now = Clock::now();
                std::lock_guard lock(mutex);
                seen.emplace(path, now);
                if (seen.size() == notes.size()) all_seen.notify_all();
              },
              {}});
  if (!watcher) return 1;
  std::vector<Clock::time_point> written(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    written[i] = Clock::now();
    std::ofstream(notes[i], std::ios::app) << "\nedited outside\n";
  }
  std::unique_lock lock(mutex);
  if (!all_seen.wait_for(lock, std::chrono::seconds(30),
                         [&] { return seen.size() == notes.size(); })) {
    std::fprintf(stderr, "only %zu of %zu writes were reported\n", seen.size(), notes.size());
    return 1;
  }
  std::vector<double> latency;
  for (std::size_t i = 0; i < notes.size(); ++i)
    latency.push_back(ms_between(written[i], seen[notes[i]]));
  fmt::print("event latency ms median {:.3f} p99 {:.3f} (burst of {} writes)\n",
             percentile(latency, 0.5), percentile(latency, 0.99), notes.size());
  return 0;
}
