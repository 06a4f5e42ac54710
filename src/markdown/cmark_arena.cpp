#include "markdown/cmark_arena.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kestro {

namespace {

// cmark stores pointers, sizes and ints: eight-byte alignment serves it (its
// own arena does the same), and keeps the overhead of its many small blocks low.
constexpr std::size_t kAlign = 8;
constexpr std::size_t kHeader = sizeof(std::size_t);  // holds the block's size
constexpr std::size_t kLargestChunk = 8 * 1024 * 1024;

std::size_t round_up(std::size_t n) {
  return (n + kAlign - 1) / kAlign * kAlign;
}

thread_local CmarkArena* current_arena = nullptr;

std::size_t block_size(void* block) {
  std::size_t size = 0;
  std::memcpy(&size, static_cast<std::byte*>(block) - kHeader, sizeof size);
  return size;
}

void* arena_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > static_cast<std::size_t>(-1) / 2 / size) std::abort();
  if (current_arena == nullptr) std::abort();  // used outside its arena's scope
  return current_arena->allocate(count * size);
}

void* arena_realloc(void* block, std::size_t size) {
  if (current_arena == nullptr) std::abort();
  return current_arena->reallocate(block, size);
}

void arena_free(void*) {}  // released with the arena

cmark_mem arena_mem = {arena_calloc, arena_realloc, arena_free};

}  // namespace

void CmarkArena::FreeDeleter::operator()(std::byte* p) const {
  std::free(p);
}

CmarkArena::CmarkArena(std::size_t first_chunk)
    : first_chunk_(first_chunk), previous_(current_arena) {
  current_arena = this;
}

CmarkArena::~CmarkArena() {
  current_arena = previous_;
}

std::size_t CmarkArena::first_chunk_for(std::size_t text_size) {
  constexpr std::size_t kSmallest = 16 * 1024;
  constexpr std::size_t kUnderMappedBlocks = 192 * 1024;
  return std::clamp(text_size * 16, kSmallest, kUnderMappedBlocks);
}

cmark_mem* CmarkArena::mem() {
  return &arena_mem;
}

CmarkArena::Chunk& CmarkArena::chunk_for(std::size_t needed) {
  if (!chunks_.empty() && chunks_.back().size - chunks_.back().used >= needed)
    return chunks_.back();
  const std::size_t grown =
      chunks_.empty() ? first_chunk_ : std::min(chunks_.back().size * 2, kLargestChunk);
  Chunk chunk;
  chunk.size = std::max(grown, needed);
  // calloc: zeroed as cmark expects, and large chunks cost no memory until
  // they are used.
  chunk.data.reset(static_cast<std::byte*>(std::calloc(chunk.size, 1)));
  if (!chunk.data) throw std::bad_alloc();
  chunks_.push_back(std::move(chunk));
  last_ = nullptr;
  return chunks_.back();
}

void* CmarkArena::allocate(std::size_t size) {
  const std::size_t needed = kHeader + round_up(std::max<std::size_t>(size, 1));
  Chunk& chunk = chunk_for(needed);
  std::byte* at = chunk.data.get() + chunk.used;
  std::memcpy(at, &size, sizeof size);
  chunk.used += needed;
  last_ = at + kHeader;
  return last_;
}

void* CmarkArena::reallocate(void* block, std::size_t size) {
  if (block == nullptr) return allocate(size);
  const std::size_t old_size = block_size(block);
  if (block == last_) {
    // The newest block grows in place while its chunk has room.
    Chunk& chunk = chunks_.back();
    std::byte* header = static_cast<std::byte*>(block) - kHeader;
    const std::size_t start = static_cast<std::size_t>(header - chunk.data.get());
    const std::size_t needed = kHeader + round_up(std::max<std::size_t>(size, 1));
    if (start + needed <= chunk.size) {
      std::memcpy(header, &size, sizeof size);
      chunk.used = std::max(chunk.used, start + needed);  // never hand out used bytes twice
      return block;
    }
  }
  if (size <= old_size) {
    std::memcpy(static_cast<std::byte*>(block) - kHeader, &size, sizeof size);
    return block;
  }
  void* grown = allocate(size);
  std::memcpy(grown, block, old_size);
  return grown;
}

}  // namespace kestro
