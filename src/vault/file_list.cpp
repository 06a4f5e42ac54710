/*
 * Packs a list of paths into a shared prefix, one joined text of the remainders and an
 * open-addressing hash table, then answers which place a path holds. The constructor fills them in
 * that order, because the table is keyed on the remainders. find strips the prefix, hashes what is
 * left and probes from that bucket until it meets a match or a free one, so both sides must hash
 * and step alike.
 */
#include "vault/file_list.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace kestro {
namespace {

std::size_t common_prefix_length(const std::vector<std::string>& files) {
  if (files.empty()) return 0;
  std::size_t length = files.front().size();
  for (const std::string& file : files) {
    // length never exceeds the first path's size, so the shorter bound keeps both iterators in
    // range. For "/v/a.md" and "/v/b.md" it drops from 7 to 3.
    const auto differ = std::mismatch(file.begin(), file.begin() + std::min(length, file.size()),
                                      files.front().begin());
    length = static_cast<std::size_t>(differ.first - file.begin());
  }
  return length;
}

std::size_t hash_of(std::string_view rest) {
  return std::hash<std::string_view>{}(rest);
}

}  // namespace

FileList::FileList(const std::vector<std::string>& files) {
  const std::size_t prefix = common_prefix_length(files);
  if (!files.empty()) prefix_ = files.front().substr(0, prefix);
  std::size_t bytes = 0;
  for (const std::string& file : files) bytes += file.size() - prefix;
  rests_.reserve(bytes);
  ends_.reserve(files.size());
  for (const std::string& file : files) {
    rests_.append(std::string_view(file).substr(prefix));
    ends_.push_back(rests_.size());
  }
  // At most half full, so that a probe ends soon at a free bucket.
  buckets_.assign(std::bit_ceil(std::max<std::size_t>(2 * files.size(), 8)), 0);
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t place = 0; place < files.size(); ++place) {
    const std::string_view key = rest(place);
    for (std::size_t b = hash_of(key) & mask;; b = (b + 1) & mask) {
      if (buckets_[b] == 0) {
        // Stored one up, since 0 marks a free bucket.
        buckets_[b] = place + 1;
        break;
      }
      if (rest(buckets_[b] - 1) == key) break;  // the first place stays
    }
  }
}

std::string_view FileList::rest(std::size_t place) const {
  const std::size_t begin = place == 0 ? 0 : ends_[place - 1];
  return std::string_view(rests_).substr(begin, ends_[place] - begin);
}

std::size_t FileList::find(std::string_view file) const {
  // A default-constructed list has no buckets, so the mask below would wrap and the probe would
  // read out of range.
  if (ends_.empty() || !file.starts_with(prefix_)) return npos;
  const std::string_view key = file.substr(prefix_.size());
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t b = hash_of(key) & mask; buckets_[b] != 0; b = (b + 1) & mask)
    if (rest(buckets_[b] - 1) == key) return buckets_[b] - 1;
  return npos;
}

}  // namespace kestro
