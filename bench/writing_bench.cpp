// Driver of bench/writing.bench.sh on a copy of the generated vault:
//   writing_bench prepare SRC DST  copy SRC's notes to DST; link 1,000 of
//                                  them to a note "Bench Target"
//   writing_bench rename DST       rename that note back and forth
//   writing_bench save DST         save one note with a changed body
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/logger.hpp"
#include "platform/fs_write.hpp"
#include "vault/vault.hpp"

namespace fs = std::filesystem;
using namespace kestro;

namespace {

// prepare links this many notes and rename_target demands the same number back, so a DST prepared
// with another value fails the rename until it is prepared again.
constexpr std::size_t kLinkingNotes = 1000;
const char* kTargetA = "Bench Target";
const char* kTargetB = "Bench Target B";

int prepare(const fs::path& src, const fs::path& dst) {
  // Whatever is at DST goes first, so a repeated prepare never stacks a second set of links on the
  // notes.
  fs::remove_all(dst);
  fs::create_directories(dst);
  fs::copy(src / "Workspaces", dst / "Workspaces", fs::copy_options::recursive);
  const Vault vault{dst, "Default"};
  std::vector<std::string> paths;
  for (const NoteMeta& meta : load_workspace_note_metas(vault)) paths.push_back(meta.path);
  // With at least twice as many notes as links, step is 2 or more and the linking notes are spread
  // over the list. For example, 9,500 notes give step 9, and the last index used is 999 * 9 =
  // 8,991.
  if (paths.size() < kLinkingNotes * 2) {
    fmt::print(stderr, "vault too small: {} notes\n", paths.size());
    return 1;
  }
  const std::size_t step = paths.size() / kLinkingNotes;
  for (std::size_t i = 0; i < kLinkingNotes; ++i) {
    const fs::path file = workspace_dir(vault) / paths[i * step];
    std::string text;
    // Both file helpers return an error value, so true means failure here; stopping then leaves
    // DST only partly prepared.
    if (read_file(file, text)) return 1;
    // The second link sits in a code span, so each note holds the name both as a link and as code.
    text += fmt::format("\nSee [[{}]] and `[[{}]]`.\n", kTargetA, kTargetA);
    if (write_file_in_place(file, text)) return 1;
  }
  // Created after the paths were collected, so the target is neither one of the linking notes nor
  // part of the printed total.
  auto made = create_note(vault, kTargetA, "Projects");
  if (!made) {
    fmt::print(stderr, "{}\n", made.error());
    return 1;
  }
  fmt::print("{} notes, {} linking to {}\n", paths.size(), kLinkingNotes, kTargetA);
  return 0;
}

int rename_target(const fs::path& dst) {
  const Vault vault{dst, "Default"};
  // The file on disk is the only record of the current name: the first run after prepare goes from
  // A to B, the next from B to A.
  const bool at_a = fs::exists(workspace_dir(vault) / "Projects" / (std::string(kTargetA) + ".md"));
  const std::string from = fmt::format("Projects/{}.md", at_a ? kTargetA : kTargetB);
  auto result = rename_note(vault, from, at_a ? kTargetB : kTargetA, "Projects");
  if (!result) {
    fmt::print(stderr, "{}\n", result.error());
    return 1;
  }
  // The count is of notes, not links. Checking it keeps a rename that skipped some notes from
  // passing as a good run.
  if (result->relinked.size() != kLinkingNotes) {
    fmt::print(stderr, "relinked {} notes, not {}\n", result->relinked.size(), kLinkingNotes);
    return 1;
  }
  return 0;
}

int save_one(const fs::path& dst) {
  const Vault vault{dst, "Default"};
  const std::string path = "Projects/Note 00000.md";
  auto text = read_note_text(vault, path);
  if (!text) {
    fmt::print(stderr, "{}\n", text.error());
    return 1;
  }
  std::string content = *text;
  const std::string mark = "\nsaved by the benchmark\n";
  // Removing the mark when it is there and adding it otherwise makes the body differ on each run
  // without growing over many runs. The size test comes first because the subtraction in compare
  // would wrap for a shorter body.
  if (content.size() >= mark.size() &&
      content.compare(content.size() - mark.size(), mark.size(), mark) == 0)
    content.resize(content.size() - mark.size());
  else
    content += mark;
  auto result = save_note(vault, path, content);
  if (!result) {
    fmt::print(stderr, "{}\n", result.error());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "prepare") return prepare(args[1], args[2]);
  if (args.size() == 2 && args[0] == "rename") return rename_target(args[1]);
  if (args.size() == 2 && args[0] == "save") return save_one(args[1]);
  fmt::print(stderr, "usage: writing_bench prepare SRC DST | rename DST | save DST\n");
  return 2;
}
