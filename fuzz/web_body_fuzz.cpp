// The web mode's request-body decoder and command dispatch. The vault's
// root is a regular file, so every command that reaches the disk fails
// there: the fuzzer exercises parsing, argument checks and dispatch, and
// no input can write notes. The configuration folder and home are a
// private temporary folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/json.hpp"
#include "fuzz_support.hpp"
#include "search/search.hpp"
#include "serve/web_commands.hpp"

using namespace kestro;

namespace {

std::unique_ptr<ServeState> state;
std::filesystem::path temp_folder;

void remove_temp_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(temp_folder, ignored);
}

Note sample_note(std::string path, std::string title, std::string body) {
  Note note;
  note.meta.path = std::move(path);
  note.meta.name = "sample";
  note.meta.category = "Uncategorized";
  note.meta.title = std::move(title);
  note.meta.workspace = "Default";
  note.body = std::move(body);
  return note;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/kestro-web-fuzz-XXXXXX";
  if (::mkdtemp(folder) == nullptr) fuzz::fail("no temporary folder");
  const std::filesystem::path base = folder;
  temp_folder = base;
  std::atexit(remove_temp_folder);
  std::filesystem::create_directories(base / "config");
  ::setenv("HOME", folder, 1);
  ::setenv("XDG_DATA_HOME", folder, 1);
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  ::setenv("KESTRO_CONFIG_DIR", (base / "config").c_str(), 1);
  ::setenv("KESTRO_SKIP_BACKUP", "1", 1);
  const std::filesystem::path root = base / "vault-is-a-file";
  std::ofstream(root) << "not a folder\n";
  std::vector<Note> notes;
  notes.push_back(sample_note("a.md", "Alpha", "alpha [[Beta]] text"));
  notes.push_back(sample_note("b.md", "Beta", "beta #tag"));
  state =
      std::make_unique<ServeState>(Vault{root, "Default"}, search_index_build(std::move(notes)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto answer = web_invoke(fuzz::as_text(data, size), *state);
  if (!answer) {
    fuzz::check(!answer.error().empty(), "an error says something");
    return 0;
  }
  // The answer is JSON text with every object's keys in byte order: read
  // into sorted objects and written again, it is the same text.
  const auto value = JsonValue::parse(*answer, nullptr, false);
  fuzz::check(!value.is_discarded(), "the answer is JSON");
  fuzz::check(json_compact(value) == *answer, "the answer's keys are in byte order");
  return 0;
}
