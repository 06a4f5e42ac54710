/*
 * Holds the program's version as one compile-time string constant.
 */
#pragma once

namespace kestro {
inline constexpr const char* kVersion = "1.4.2";
}
