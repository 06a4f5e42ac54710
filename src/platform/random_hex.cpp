// Random bytes from getrandom(2), which blocks only until the system's pool
// is first seeded.
#include "platform/random_hex.hpp"

#include <sys/random.h>

#include <cerrno>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"

namespace kestro::platform {

Result<std::string> random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  std::size_t filled = 0;
  while (filled < raw.size()) {
    const ssize_t n = getrandom(raw.data() + filled, raw.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(ErrorKind::system, last_os_error());
    }
    filled += static_cast<std::size_t>(n);
  }
  std::string hex;
  hex.reserve(bytes * 2);
  for (unsigned char b : raw) hex += fmt::format("{:02x}", b);
  return hex;
}

}  // namespace kestro::platform
