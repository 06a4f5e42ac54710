// Reads every note of a workspace on the listing's threads and keeps only
// what a scan takes from each, in note order: the bodies never pile up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "base/free_memory.hpp"
#include "base/parallel_for.hpp"
#include "vault/vault.hpp"

namespace kestro {

// Sorts `order` as std::stable_sort does, on a few threads: runs of it
// sorted side by side, then merged in pairs, the earlier run first, so
// that equal elements keep their order.
template <class Less>
void stable_sort_in_parallel(std::vector<std::size_t>& order, Less less) {
  constexpr std::size_t kMinRun = 4096;
  const std::size_t runs = std::clamp<std::size_t>(order.size() / kMinRun, 1, kMaxParallelWorkers);
  std::vector<std::size_t> bounds(runs + 1);
  for (std::size_t r = 0; r <= runs; ++r) bounds[r] = order.size() * r / runs;
  parallel_for(runs, 1, [&](std::size_t r) {
    std::stable_sort(order.begin() + bounds[r], order.begin() + bounds[r + 1], less);
  });
  std::vector<std::size_t> merged(order.size());
  for (std::size_t width = 1; width < runs; width *= 2) {
    const std::size_t pairs = (runs + 2 * width - 1) / (2 * width);
    parallel_for(pairs, 1, [&](std::size_t p) {
      const std::size_t first = bounds[2 * width * p];
      const std::size_t middle = bounds[std::min(runs, 2 * width * p + width)];
      const std::size_t last = bounds[std::min(runs, 2 * width * (p + 1))];
      std::merge(order.begin() + first, order.begin() + middle, order.begin() + middle,
                 order.begin() + last, merged.begin() + first, less);
    });
    order.swap(merged);
  }
}

// `scan` turns a Note into a Scanned (which has a `meta` member) on the
// thread that read the note. The result follows note order: category, then
// name, ties in walk order, as load_workspace_notes gives the notes.
template <class Scanned, class Scan>
std::vector<Scanned> scan_workspace_notes(const Vault& vault, Scan scan) {
  std::array<std::vector<std::pair<std::size_t, Scanned>>, kMaxParallelWorkers> per_worker;
  visit_workspace_notes(vault, [&](std::size_t worker, std::size_t walk_index, Note note) {
    per_worker[worker].emplace_back(walk_index, scan(std::move(note)));
  });
  // The scanned notes in walk order, found by their place in the walk:
  // each is moved only once, into the result.
  std::size_t places = 0;
  for (const auto& part : per_worker)
    for (const auto& item : part) places = std::max(places, item.first + 1);
  std::vector<Scanned*> by_place(places, nullptr);
  for (auto& part : per_worker)
    for (auto& item : part) by_place[item.first] = &item.second;
  std::vector<Scanned*> walked;
  walked.reserve(places);
  for (Scanned* scanned : by_place)
    if (scanned != nullptr) walked.push_back(scanned);
  by_place = {};

  std::vector<std::size_t> order(walked.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  stable_sort_in_parallel(order, [&](std::size_t a, std::size_t b) {
    return comes_before_in_note_order(walked[a]->meta, walked[b]->meta);
  });
  std::vector<Scanned> sorted;
  sorted.reserve(walked.size());
  for (const std::size_t i : order) sorted.push_back(std::move(*walked[i]));
  return sorted;
}

}  // namespace kestro
