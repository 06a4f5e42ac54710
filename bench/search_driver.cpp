// Times the search index and the link graph inside one process over a vault:
//   search_driver VAULT RUNS QUERY...
// Prints one line per figure: name, median milliseconds over RUNS runs, and
// for queries the number of hits.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "graph/note_graph.hpp"
#include "search/search.hpp"
#include "vault/vault_workspaces.hpp"

namespace {

template <class F>
double median_ms(int runs, F&& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: search_driver VAULT RUNS QUERY...\n");
    return 2;
  }
  const kestro::Vault vault{argv[1], "Default"};
  const int runs = std::max(1, std::stoi(argv[2]));

  std::vector<kestro::Note> notes;
  const double load = median_ms(1, [&] { notes = kestro::load_all_notes(vault.root); });
  fmt::print("{:<28} {:>9.2f} ms  ({} notes)\n", "load all notes (once)", load, notes.size());

  kestro::SearchIndex index;
  const double build = median_ms(runs, [&] { index = kestro::search_index_build(notes); });
  fmt::print("{:<28} {:>9.2f} ms\n", "index build", build);

  for (int i = 3; i < argc; ++i) {
    std::size_t hits = 0;
    const double ms =
        median_ms(runs, [&] { hits = kestro::search_index_query(index, argv[i]).size(); });
    fmt::print("{:<28} {:>9.2f} ms  ({} hits)\n", fmt::format("query {}", argv[i]), ms, hits);
  }

  std::size_t edges = 0;
  const double graph = median_ms(runs, [&] { edges = kestro::graph_build(vault).edges.size(); });
  fmt::print("{:<28} {:>9.2f} ms  ({} edges, notes read from disk)\n", "graph_build", graph, edges);
  return 0;
}
