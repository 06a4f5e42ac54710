// Driver of bench/desktop.bench.sh: the desktop's dispatch entry without a
// window, on the vault that profile.json names.
//   desktop_bench save-refresh RUNS  note_save then vault_refresh, RUNS
//                                    times; prints the median in ms
//   desktop_bench rates              note_read and search_query calls per
//                                    second
//   desktop_bench start              the start's preparation, the first
//                                    note_list and the packing of the
//                                    index, in ms, and the resident memory
//                                    after them
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/free_memory.hpp"
#include "desktop/desktop.hpp"

using namespace kestro;
using Clock = std::chrono::steady_clock;

namespace {

// A window that takes every event and answers no dialog.
class QuietHost final : public DesktopHost {
 public:
  // Events are dropped, so a command that emits costs nothing on the receiving side in these
  // figures.
  void emit(const std::string&, const Json&) override {}
  std::optional<std::filesystem::path> pick_folder() override { return std::nullopt; }
  std::optional<std::filesystem::path> pick_file(const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::vector<std::filesystem::path>> pick_files(
      const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<MenuFailure> install_menu(const MenuModel&) override { return std::nullopt; }
  Status grant_file_scope(const std::filesystem::path&) override { return {}; }
  std::optional<ClipboardImage> read_clipboard_image() override { return std::nullopt; }
  Status open_with_system(const std::string&) override { return {}; }
  Status quit(int) override { return {}; }
};

// Puts the command's name and answer body on stderr when it failed and hands back `ok`, so callers
// can chain commands with || and stop at the first failure.
bool check(const DesktopAnswer& answer, const char* what) {
  if (!answer.ok) fmt::print(stderr, "{}: {}\n", what, answer.body);
  return answer.ok;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times saves of one note from the middle of the list, and returns 1 when the list fails or is
// empty. The edits are real and stay in the vault afterwards.
int save_refresh(DesktopApp& app, int runs) {
  const DesktopAnswer list = invoke_and_wait(app, "note_list", Json::object());
  const Json notes = Json::parse(list.body);
  if (!list.ok || notes.empty()) return 1;
  const std::string path = notes[notes.size() / 2]["path"];
  const DesktopAnswer read = invoke_and_wait(app, "note_read", Json{{"path", path}});
  if (!check(read, "note_read")) return 1;
  std::string content = Json::parse(read.body)["raw"];
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    // Built before the clock starts, so formatting is not timed. The text accumulates: the third
    // run sends edits 0, 1 and 2, and no save repeats the content of the one before.
    content += fmt::format("\nedit {}\n", i);
    const auto start = Clock::now();
    if (!check(invoke_and_wait(app, "note_save", Json{{"path", path}, {"content", content}}),
               "note_save") ||
        !check(invoke_and_wait(app, "vault_refresh", Json::object()), "vault_refresh")) {
      return 1;
    }
    times.push_back(ms_since(start));
  }
  std::sort(times.begin(), times.end());
  // With an even number of runs this takes the upper of the two middle values: 4 runs give index
  // 2, the third smallest.
  fmt::print("{:.0f}\n", times[times.size() / 2]);
  return 0;
}

// Calls of `name` with `args` in one second of wall time.
double rate(DesktopApp& app, const char* name, const Json& args) {
  const auto start = Clock::now();
  int calls = 0;
  // The clock is read before each call, so the last one may end past the second. The result
  // therefore divides by the time really spent: 50 calls ending at 1020 ms give 49 calls/s.
  while (ms_since(start) < 1000.0) {
    // A failing command ends the measurement at once and shows up as a rate of 0.
    if (!check(invoke_and_wait(app, name, args), name)) return 0;
    ++calls;
  }
  return calls * 1000.0 / ms_since(start);
}

int rates(DesktopApp& app) {
  const Json notes = Json::parse(invoke_and_wait(app, "note_list", Json::object()).body);
  if (notes.empty()) return 1;
  const std::string path = notes[notes.size() / 3]["path"];
  fmt::print("note_read:    {:.0f} calls/s\n", rate(app, "note_read", Json{{"path", path}}));
  fmt::print("search_query: {:.0f} calls/s (\"project notes\")\n",
             rate(app, "search_query", Json{{"q", "project notes"}}));
  return 0;
}

// The process's resident memory in MiB, from /proc.
double resident_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The field counts in kB. `substr(6)` skips "VmRSS:", and `stod` passes over the leading
    // blanks and stops at the unit, so "204800 kB" becomes 200 MiB.
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// Builds its own host and app because the clock has to run before the preparation begins. All
// stages are measured from this one start.
int start_figures() {
  const auto start = Clock::now();
  QuietHost host;
  DesktopApp app(host, prepare_desktop_without_notes(), nullptr);
  {
    // The vault is copied out and the lock ends with this statement, so it is not held while the
    // index is built.
    std::optional<Vault> vault = *app.state.active_vault.lock();
    if (!vault) return 1;
    *app.state.search_index.lock() = index_start_notes(*vault, *app.state.note_listing);
  }
  const double prepared = ms_since(start);
  const DesktopAnswer list = invoke_and_wait(app, "note_list", Json::object());
  if (!check(list, "note_list")) return 1;
  const double listed = ms_since(start);
  // As the window does once the page has its notes.
  {
    // Held to the end of the block, so packing and counting work on the same index. The preparing
    // call comes before the packing, whose range from 0 to the size covers every entry.
    auto index = app.state.search_index.lock();
    search_index_prepare_packing(*index);
    search_index_pack(*index, 0, index->size());
    std::size_t text = 0, stored = 0;
    for (const SearchEntry& entry : *index) {
      text += entry.body.size();
      stored += entry.body.stored_size();
    }
    fmt::print("bodies: {:.1f} MiB held in {:.1f} MiB\n", text / 1048576.0, stored / 1048576.0);
  }
  // The stages are differences of running totals: prepared 40, listed 55 and packed 95 print as
  // 40, 15 and 40 ms. The last also includes the counting and printing above.
  const double packed = ms_since(start);
  // Comes after the last time is taken, so it is in no figure, and before the resident memory is
  // read, so that figure reflects it.
  hand_back_free_memory();
  fmt::print(
      "prepare {:.0f} ms, first note_list {:.0f} ms ({} bytes), packing {:.0f} ms, resident "
      "{:.1f} MiB\n",
      prepared, listed - prepared, list.body.size(), packed - listed, resident_mib());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    fmt::print(stderr, "usage: desktop_bench save-refresh RUNS | rates | start\n");
    return 2;
  }
  // Has to come before the app below is built, or `prepare_desktop` would already have run when
  // the start is timed.
  if (args[0] == "start") return start_figures();
  QuietHost host;
  DesktopApp app(host, prepare_desktop(), nullptr);
  if (args[0] == "save-refresh" && args.size() == 2) return save_refresh(app, std::stoi(args[1]));
  if (args[0] == "rates") return rates(app);
  fmt::print(stderr, "unknown mode: {}\n", args[0]);
  return 2;
}
