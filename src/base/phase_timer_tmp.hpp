/*
 * Prints to stderr the milliseconds since the first call and since the previous one, then the
 * label, to time successive phases.
 */
#pragma once
#include <chrono>
#include <cstdio>
namespace kestro {
inline void phase_mark(const char* what) {
  static auto start = std::chrono::steady_clock::now();
  static auto last = start;
  auto now = std::chrono::steady_clock::now();
  std::fprintf(stderr, "%8.1f %8.1f %s\n",
               std::chrono::duration<double, std::milli>(now - start).count(),
               std::chrono::duration<double, std::milli>(now - last).count(), what);
  last = now;
}
}
