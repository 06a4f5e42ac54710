// Unguessable text from the system's random source: tokens and the secrets
// of one run.
#pragma once

#include <cstddef>
#include <string>

#include "base/result.hpp"

namespace kestro::platform {

// `bytes` random bytes as lower-case hexadecimal, two characters a byte.
Result<std::string> random_hex(std::size_t bytes);

}  // namespace kestro::platform
