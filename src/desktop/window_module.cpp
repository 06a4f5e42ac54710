// Finding and opening the window module. It is opened once and never
// closed: its code runs until the process ends.
#include "desktop/window_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace kestro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWindowModule = "window.so";

// Starts from the running executable's real path, so the working directory plays no part. For
// /opt/k/bin/kestro the candidates are /opt/k/lib/kestro/window.so, then
// /opt/k/bin/lib/kestro/window.so. An unreadable link gives an empty list, which the caller
// reports as not found.
std::vector<fs::path> module_candidates() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = exe.parent_path();
  return {dir.parent_path() / "lib" / "kestro" / kWindowModule,
          dir / "lib" / "kestro" / kWindowModule};
}

}  // namespace

// The first candidate that exists decides: if it fails to load, the error is returned and the next
// is not tried.
Result<window::RunWindowEntry*> load_window_module() {
  const std::vector<fs::path> candidates = module_candidates();
  for (const auto& path : candidates) {
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    // RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL
    // keeps the module's symbols from later loaded libraries.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      return make_error(fmt::format("cannot load the window module {}: {}", path.string(), ::dlerror()));
    }
    void* entry = ::dlsym(handle, window::kRunWindowSymbol);
    if (!entry) {
      return make_error(fmt::format("the window module {} has no entry point {}", path.string(),
                             window::kRunWindowSymbol));
    }
    return reinterpret_cast<window::RunWindowEntry*>(entry);
  }
  return make_error(fmt::format("the window module {} was not found beside the executable",
                         kWindowModule));
}

}  // namespace kestro
