// Parts of the program kept out of its start: shared modules opened with
// dlopen on first use from lib/kestro/ beside the program's bin/ folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace kestro {

// A module's one C entry point, `kestro_module_<name>`: it answers the
// module's table, whose first field is the table's layout version.
using ModuleEntry = const void* (*)();

// Every module table starts with this, so that a module left over from
// another build is refused instead of called through the wrong layout.
struct ModuleHeader {
  std::uint32_t abi;
};

// Where the module `name` is looked for: <program folder>/../lib/kestro/<name>.so.
std::filesystem::path module_path(std::string_view name);

// The table of the module `name`, opened once per process and never closed
// (its code may still be on a stack or in a registered callback). A module
// linked into the program answers without opening anything. Errors name the
// module: "cannot load module {name}: {why}".
Result<const void*> load_module(std::string_view name, std::uint32_t abi);

// The typed form: `Table` starts with a ModuleHeader.
template <class Table>
Result<const Table*> load_module_table(std::string_view name, std::uint32_t abi) {
  auto table = load_module(name, abi);
  if (!table) return make_error(table.error());
  return static_cast<const Table*>(*table);
}

// For programs that link a module's code (tests, fuzz targets, benchmarks):
// makes load_module answer `entry` for `name`. Called from a static
// initializer, so it answers a value to initialise with.
bool register_linked_module(const char* name, ModuleEntry entry);

}  // namespace kestro
