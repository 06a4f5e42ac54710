// Opens the on-demand modules, once each, and hands out their tables.
#include "platform/module_loader.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "base/build_identity.hpp"

namespace kestro {
namespace fs = std::filesystem;
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ModuleEntry, std::less<>> linked;
  std::map<std::string, Result<const void*>, std::less<>> opened;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

fs::path program_folder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

Result<ModuleEntry> open_module_entry(std::string_view name) {
  const fs::path path = module_path(name);
  // RTLD_NOW: a module missing a symbol fails here, with its name, instead
  // of in the middle of the feature.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return make_error(::dlerror());
  // Looked up in the module alone (the handle's scope), never in the
  // program; the module's entry point is called only when it matches.
  const std::string build_symbol = fmt::format("kestro_module_{}_build", name);
  const auto* build = static_cast<const char*>(::dlsym(handle, build_symbol.c_str()));
  if (!build || build_identity() != build) {
    return make_error(fmt::format("{} is from another build", path.native()));
  }
  const std::string symbol = fmt::format("kestro_module_{}", name);
  void* entry = ::dlsym(handle, symbol.c_str());
  if (!entry) return make_error(fmt::format("{}: no entry point {}", path.native(), symbol));
  return reinterpret_cast<ModuleEntry>(entry);
}

Result<const void*> resolve(Registry& reg, std::string_view name) {
  ModuleEntry entry = nullptr;
  if (const auto linked = reg.linked.find(name); linked != reg.linked.end()) {
    entry = linked->second;
  } else {
    auto opened = open_module_entry(name);
    if (!opened) return make_error(fmt::format("cannot load module {}: {}", name, opened.error()));
    entry = *opened;
  }
  const void* table = entry();
  if (!table) return make_error(fmt::format("cannot load module {}: no table", name));
  return table;
}

}  // namespace

fs::path module_path(std::string_view name) {
  return program_folder().parent_path() / "lib" / "kestro" / fmt::format("{}.so", name);
}

std::string_view build_identity() {
  return KESTRO_BUILD_IDENTITY;
}

Result<const void*> load_module(std::string_view name) {
  Registry& reg = registry();
  const std::lock_guard lock(reg.mutex);
  auto found = reg.opened.find(name);
  if (found == reg.opened.end()) {
    found = reg.opened.emplace(std::string(name), resolve(reg, name)).first;
  }
  return found->second;
}

bool register_linked_module(const char* name, ModuleEntry entry) {
  Registry& reg = registry();
  const std::lock_guard lock(reg.mutex);
  reg.linked[name] = entry;
  return true;
}

}  // namespace kestro
