// Parts of the program kept out of its start: shared modules opened with
// dlopen on first use from lib/kestro/ beside the program's bin/ folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace kestro {

// A module's one C entry point, `kestro_module_<name>`: it answers the
// module's table. Beside it a module carries `kestro_module_<name>_build`,
// the identity of the build it was made in (a C string, generated when the
// build is configured); a module whose identity is not the program's is
// refused before its entry point is called, since its table and the core's
// symbols it uses may have another layout.
using ModuleEntry = const void* (*)();

// This build's identity, the one its modules carry.
std::string_view build_identity();

// Where the module `name` is looked for: <program folder>/../lib/kestro/<name>.so.
std::filesystem::path module_path(std::string_view name);

// The table of the module `name`, opened once per process and never closed
// (its code may still be on a stack or in a registered callback). A module
// linked into the program answers without opening anything. Errors name the
// module: "cannot load module {name}: {why}"; a module of another build
// answers "cannot load module {name}: {path} is from another build".
Result<const void*> load_module(std::string_view name);

// The typed form.
template <class Table>
Result<const Table*> load_module_table(std::string_view name) {
  auto table = load_module(name);
  if (!table) return make_error(table.error());
  return static_cast<const Table*>(*table);
}

// For programs that link a module's code (tests, fuzz targets, benchmarks):
// makes load_module answer `entry` for `name`. Called from a static
// initializer, so it answers a value to initialise with.
bool register_linked_module(const char* name, ModuleEntry entry);

}  // namespace kestro
