// Percent-encoding of local paths into file:// URIs.
#include "desktop/file_uri.hpp"

#include <fmt/format.h>

namespace kestro {
namespace {

// Walks the native path byte by byte, copying the bytes this test accepts, '/' among them, and
// escaping the rest.
bool keeps_as_is(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string file_uri(const std::filesystem::path& absolute_path) {
  std::string uri = "file://";
  // Unsigned, so a byte above 0x7F formats as two digits: 0xC3 gives %C3.
  for (const unsigned char c : absolute_path.native()) {
    if (keeps_as_is(c)) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri += fmt::format("%{:02X}", c);
    }
  }
  return uri;
}

}  // namespace kestro
