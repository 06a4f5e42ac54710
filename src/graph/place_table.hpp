// Short texts packed side by side, and a map from text keys to places in a
// list laid out flat: the keys side by side in one buffer and the slots in
// one array, probed in turn. Filling it costs no allocation a key, and a
// search from several threads at once (while nothing is added) touches a
// slot and one key's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestro {

// Texts side by side in one buffer: `ends[k]` is where the k-th ends (a
// note has many short ones).
struct PackedTexts {
  std::string text;
  std::vector<std::uint32_t> ends;

  void add(std::string_view piece) {
    text += piece;
    ends.push_back(static_cast<std::uint32_t>(text.size()));
  }
  std::size_t count() const { return ends.size(); }
  std::string_view operator[](std::size_t k) const {
    const std::size_t start = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(start, ends[k] - start);
  }
};

class PlaceTable {
 public:
  explicit PlaceTable(std::size_t expected = 0) : slots_(capacity_for(expected)) {}

  // Maps `key` to `place` (below kNone), replacing what it mapped to before.
  void assign(std::string_view key, std::uint32_t place) {
    slot_for(key, hash_of(key)).place = place;
  }
  // The same with the key's hash_of worked out ahead (on another thread).
  void assign_hashed(std::string_view key, std::uint32_t hash, std::uint32_t place) {
    slot_for(key, hash).place = place;
  }
  static std::uint32_t hash_of(std::string_view key) {
    const std::size_t hash = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }
  // Maps `key` to `place` unless it maps somewhere already: the place it
  // maps to, and whether it is new.
  std::pair<std::uint32_t, bool> emplace(std::string_view key, std::uint32_t place) {
    Slot& slot = slot_for(key, hash_of(key));
    if (slot.place != kNone) return {slot.place, false};
    slot.place = place;
    return {place, true};
  }
  // The place `key` maps to, or none.
  const std::uint32_t* find(std::string_view key) const {
    const std::uint32_t hash = hash_of(key);
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.place == kNone) return nullptr;
      if (matches(slot, key, hash)) return &slot.place;
    }
  }

  static constexpr std::uint32_t kNone = UINT32_MAX;

 private:
  // Sixteen bytes: a large table stays small.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t key = 0;  // where the key begins in keys_
    std::uint32_t size = 0;
    std::uint32_t place = kNone;
  };

  static std::size_t capacity_for(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    return capacity;
  }
  std::size_t mask() const { return slots_.size() - 1; }
  bool matches(const Slot& slot, std::string_view key, std::uint32_t hash) const {
    return slot.hash == hash && slot.size == key.size() &&
           std::memcmp(keys_.data() + slot.key, key.data(), key.size()) == 0;
  }

  // The slot of `key`; a new one (place kNone) when it had none.
  Slot& slot_for(std::string_view key, std::uint32_t hash) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = hash & mask();
    while (slots_[i].place != kNone && !matches(slots_[i], key, hash)) i = (i + 1) & mask();
    Slot& slot = slots_[i];
    if (slot.place == kNone) {
      if (keys_.size() + key.size() > UINT32_MAX) throw std::length_error("place table keys");
      slot = Slot{hash, static_cast<std::uint32_t>(keys_.size()),
                  static_cast<std::uint32_t>(key.size()), kNone};
      keys_ += key;
      ++used_;
    }
    return slot;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.place == kNone) continue;
      std::size_t i = slot.hash & mask();
      while (slots_[i].place != kNone) i = (i + 1) & mask();
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::string keys_;
  std::size_t used_ = 0;
};

}  // namespace kestro
