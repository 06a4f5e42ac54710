// A long list of file paths in few blocks: the paths' common beginning
// once, the rest of each side by side in one text, and a table from a path
// to its place. A kept listing holds its files so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

class FileList {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  FileList() = default;
  explicit FileList(const std::vector<std::string>& files);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  // The place of `file` in the list (its first, should it be there twice),
  // or npos.
  std::size_t find(std::string_view file) const;

 private:
  std::string_view rest(std::size_t place) const;

  std::string prefix_;                // what every path begins with
  std::string rests_;                 // each path after the prefix, in list order
  std::vector<std::size_t> ends_;     // where each path's rest ends in rests_
  std::vector<std::size_t> buckets_;  // place + 1 by the rest's hash, 0 when free
};

}  // namespace kestro
