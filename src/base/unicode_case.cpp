/*
 * Lowers UTF-8 text by ICU's rules and answers whether a code point is alphabetic or numeric. Pure
 * ASCII skips ICU; other text is repaired first if invalid, then mapped with the thread's own case
 * map. When ICU fails, only A..Z are lowered, so the caller gets a text either way.
 */
#include "base/unicode_case.hpp"

#include <memory>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include "base/text.hpp"

namespace kestro {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};
using CaseMapPtr = std::unique_ptr<UCaseMap, CaseMapCloser>;

// One case map per thread: ICU's UCaseMap is not shareable between threads.
// The empty locale id is ICU's root locale.
UCaseMap* root_case_map() {
  thread_local CaseMapPtr map = [] {
    UErrorCode status = U_ZERO_ERROR;
    CaseMapPtr created(ucasemap_open("", 0, &status));
    // A failed open leaves a null map for the rest of the thread's life, since the initialiser
    // runs once per thread.
    if (U_FAILURE(status)) created.reset();
    return created;
  }();
  return map.get();
}

bool is_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  if (is_ascii(text)) return ascii_lowercase(text);
  std::string valid;
  if (!is_valid_utf8(text)) {
    valid = lossy_utf8(text);
    // text now views valid, which is declared outside this block so that it lives until the
    // return.
    text = valid;
  }
  UCaseMap* map = root_case_map();
  if (map == nullptr) return ascii_lowercase(text);
  // Lowering can lengthen the text, so there is room to spare: 100 bytes get 166. If that is too
  // little, ICU reports the length it needs and the second attempt uses exactly that.
  std::string out(text.size() + text.size() / 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                             static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return ascii_lowercase(text);
}

bool is_unicode_alphabetic(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC) != 0;
}

bool is_unicode_numeric(char32_t cp) {
  // Covers the categories Nd, Nl and No, so fractions and Roman numeral signs count as well as
  // digits.
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_N_MASK) != 0;
}

}  // namespace kestro
