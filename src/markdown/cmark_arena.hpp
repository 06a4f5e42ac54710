// A per-rendering memory arena for cmark-gfm: the parser's many small
// allocations come from a few large blocks that are released together when
// the arena goes away, instead of one malloc and free per node.
//
// cmark's allocator hooks carry no context, so the arena serves the thread
// that created it: create it, parse, rewrite and render on that thread, and
// destroy every cmark object that uses it before the arena itself.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <cmark-gfm.h>

namespace kestro {

class CmarkArena {
 public:
  static constexpr std::size_t kFirstChunk = 256 * 1024;
  // `first_chunk`: the bytes of the first block, zeroed ahead; a small text
  // wants less than a whole rendering.
  explicit CmarkArena(std::size_t first_chunk = kFirstChunk);
  // The first block for a text of `text_size` bytes: a note's tree takes
  // some ten times its text. It stays under the size from which the
  // allocator maps a block of its own, so rendering a note takes heap
  // memory instead of mapping and unmapping a block, which the page faults
  // of every other thread of the process would wait for.
  static std::size_t first_chunk_for(std::size_t text_size);
  ~CmarkArena();
  CmarkArena(const CmarkArena&) = delete;
  CmarkArena& operator=(const CmarkArena&) = delete;

  // The allocator to hand to cmark (parser, new nodes, HTML writer).
  cmark_mem* mem();

  void* allocate(std::size_t size);  // zeroed
  void* reallocate(void* block, std::size_t size);

 private:
  struct FreeDeleter {
    void operator()(std::byte* p) const;
  };
  struct Chunk {
    std::unique_ptr<std::byte, FreeDeleter> data;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  Chunk& chunk_for(std::size_t size);

  std::size_t first_chunk_;
  std::vector<Chunk> chunks_;
  void* last_ = nullptr;  // the latest block of the current chunk, which may grow in place
  CmarkArena* previous_ = nullptr;
};

}  // namespace kestro
