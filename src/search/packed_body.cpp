// Compression of the index's note bodies: zstd's default level, whose
// frames unpack at several gigabytes a second, on contexts kept per thread,
// into blocks mapped from the system.
#include "search/packed_body.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <tuple>
#include <utility>

#include <zdict.h>
#include <zstd.h>

namespace kestro {
namespace {

// Bodies shorter than this are held as they are: a frame's header would
// eat what compression saves.
constexpr std::size_t kSmallestPacked = 64;

// With a dictionary, bodies of a few kilobytes pack about as fast at this
// level as at the fastest, into a fifth less; the levels above it are
// several times slower.
constexpr int kLevel = 3;

struct CompressContext {
  std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context{ZSTD_createCCtx(), &ZSTD_freeCCtx};
  std::string frame;
};

struct DecompressContext {
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context{ZSTD_createDCtx(), &ZSTD_freeDCtx};
};

CompressContext& compress_context() {
  thread_local CompressContext context;
  return context;
}

ZSTD_DCtx* decompress_context() {
  thread_local DecompressContext context;
  return context.context.get();
}

// A dictionary made from a sample of the vault's own bodies: a short note
// shares most of its words and phrases with the others, which a frame of
// its own could not refer to. Made once; bodies packed before it stay
// readable without it.
struct BodyDictionary {
  std::unique_ptr<ZSTD_CDict, decltype(&ZSTD_freeCDict)> compress{nullptr, &ZSTD_freeCDict};
  std::unique_ptr<ZSTD_DDict, decltype(&ZSTD_freeDDict)> decompress{nullptr, &ZSTD_freeDDict};
};

constexpr std::size_t kDictionaryBytes = 112 << 10;

std::mutex dictionary_mutex;
std::unique_ptr<BodyDictionary> made_dictionary;
std::atomic<const BodyDictionary*> current_dictionary{nullptr};

// Each thread fills a block of its own, so packing on several threads
// takes no lock; a body larger than a block gets a block to itself. A
// block goes back to the system once no body in it is left.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

std::shared_ptr<char> map_block(std::size_t bytes) {
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) throw std::bad_alloc();
  return std::shared_ptr<char>(static_cast<char*>(at),
                               [bytes](char* block) { ::munmap(block, bytes); });
}

struct BlockCursor {
  std::shared_ptr<char> block;
  std::size_t used = 0;
};

// Copies `bytes` into the thread's block; hands back the block and where
// the copy lies in it.
std::pair<std::shared_ptr<const char>, const char*> store(std::string_view bytes) {
  thread_local BlockCursor cursor;
  if (bytes.empty()) return {nullptr, nullptr};
  if (bytes.size() > kBlockBytes / 4) {
    std::shared_ptr<char> own = map_block(bytes.size());
    std::memcpy(own.get(), bytes.data(), bytes.size());
    const char* at = own.get();
    return {std::move(own), at};
  }
  if (!cursor.block || kBlockBytes - cursor.used < bytes.size()) {
    cursor.block = map_block(kBlockBytes);
    cursor.used = 0;
  }
  char* at = cursor.block.get() + cursor.used;
  std::memcpy(at, bytes.data(), bytes.size());
  cursor.used += bytes.size();
  return {cursor.block, at};
}

}  // namespace

PackedBody::PackedBody(std::string_view text, Packing packing) : size_(text.size()) {
  if (packing == Packing::as_is) {
    waiting_ = text.size() >= kSmallestPacked;
  } else if (text.size() >= kSmallestPacked) {
    CompressContext& packer = compress_context();
    packer.frame.resize(ZSTD_compressBound(text.size()));
    const BodyDictionary* dictionary = current_dictionary.load(std::memory_order_acquire);
    const std::size_t written =
        dictionary ? ZSTD_compress_usingCDict(packer.context.get(), packer.frame.data(),
                                              packer.frame.size(), text.data(), text.size(),
                                              dictionary->compress.get())
                   : ZSTD_compressCCtx(packer.context.get(), packer.frame.data(),
                                       packer.frame.size(), text.data(), text.size(), kLevel);
    if (!ZSTD_isError(written) && written < text.size()) {
      dictionary_ = dictionary;
      std::tie(block_, bytes_) = store(std::string_view(packer.frame.data(), written));
      packed_size_ = written;
      raw_ = false;
      return;
    }
  }
  std::tie(block_, bytes_) = store(text);
  packed_size_ = text.size();
}

std::string_view PackedBody::unpack(std::string& buffer) const {
  if (raw_) return std::string_view(bytes_, packed_size_);
  buffer.resize(size_);
  const auto* dictionary = static_cast<const BodyDictionary*>(dictionary_);
  const std::size_t read =
      dictionary
          ? ZSTD_decompress_usingDDict(decompress_context(), buffer.data(), size_, bytes_,
                                       packed_size_, dictionary->decompress.get())
          : ZSTD_decompressDCtx(decompress_context(), buffer.data(), size_, bytes_, packed_size_);
  // A frame this program wrote unpacks to its size, or memory is broken.
  if (ZSTD_isError(read) || read != size_) throw std::runtime_error("corrupt packed note body");
  return buffer;
}

std::string PackedBody::text() const {
  std::string buffer;
  const std::string_view view = unpack(buffer);
  return raw_ ? std::string(view) : buffer;
}

PackedBody PackedBody::repacked() const {
  std::string buffer;
  return PackedBody(unpack(buffer), Packing::compressed);
}

void make_body_dictionary(const std::vector<std::string_view>& samples) {
  std::lock_guard lock(dictionary_mutex);
  if (made_dictionary) return;
  std::string joined;
  std::vector<std::size_t> sizes;
  for (std::string_view sample : samples) {
    joined.append(sample);
    sizes.push_back(sample.size());
  }
  // A dictionary near the size of its samples learns little from them.
  const std::size_t capacity = std::min(kDictionaryBytes, joined.size() / 32);
  if (capacity < 1024) return;
  std::string trained(capacity, '\0');
  const std::size_t size = ZDICT_trainFromBuffer(trained.data(), trained.size(), joined.data(),
                                                 sizes.data(), static_cast<unsigned>(sizes.size()));
  if (ZDICT_isError(size)) return;  // too few or too alike: bodies are packed without one
  auto dictionary = std::make_unique<BodyDictionary>();
  dictionary->compress.reset(ZSTD_createCDict(trained.data(), size, kLevel));
  dictionary->decompress.reset(ZSTD_createDDict(trained.data(), size));
  if (!dictionary->compress || !dictionary->decompress) return;
  made_dictionary = std::move(dictionary);
  current_dictionary.store(made_dictionary.get(), std::memory_order_release);
}

}  // namespace kestro
