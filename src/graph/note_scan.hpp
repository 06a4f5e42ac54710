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

// `scan` turns a Note into a Scanned (which has a `meta` member) on the
// thread that read the note. The result follows note order: category, then
// name, ties in walk order, as load_workspace_notes gives the notes.
template <class Scanned, class Scan>
std::vector<Scanned> scan_workspace_notes(const Vault& vault, Scan scan) {
  std::array<std::vector<std::pair<std::size_t, Scanned>>, kMaxParallelWorkers> per_worker;
  visit_workspace_notes(vault, [&](std::size_t worker, std::size_t walk_index, Note note) {
    per_worker[worker].emplace_back(walk_index, scan(std::move(note)));
  });
  std::vector<std::pair<std::size_t, Scanned>> walked;
  for (auto& part : per_worker) {
    for (auto& item : part) walked.push_back(std::move(item));
    part = {};
  }
  std::sort(walked.begin(), walked.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> order(walked.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return comes_before_in_note_order(walked[a].second.meta, walked[b].second.meta);
  });
  std::vector<Scanned> sorted;
  sorted.reserve(walked.size());
  for (const std::size_t i : order) sorted.push_back(std::move(walked[i].second));
  return sorted;
}

}  // namespace kestro
