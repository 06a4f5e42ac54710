// markdown_to_plain_text: only drops or replaces ASCII marks, so valid UTF-8
// stays valid and the text never grows.
#include <cstddef>
#include <cstdint>

#include "base/text.hpp"
#include "fuzz_support.hpp"
#include "markdown/plain_text.hpp"

using namespace kestro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const std::string plain = markdown_to_plain_text(text);
  fuzz::check(plain.size() <= text.size(), "plain text never grows");
  if (is_valid_utf8(text)) fuzz::check(is_valid_utf8(plain), "valid UTF-8 stays valid");
  return 0;
}
