// Writes a deterministic vault for the benchmarks:
//   gen_vault DIR [NOTES=10000]
// Notes of about 4 KB in category folders, with front matter, tags,
// wikilinks to other notes and a few code blocks. Same output every run.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace {

// A xorshift generator. The state must not be zero, since zero only ever yields zero. All notes
// draw from one sequence, so adding or moving a draw changes everything generated after it.
struct Rng {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  // Gives 0 to n - 1; n must not be zero.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

// Draws are taken modulo the list's size, so adding or removing a word changes the generated text.
const std::vector<std::string> kWords = {
    "alpha",    "project",   "meeting",  "design",  "review",   "garden",  "river",    "budget",
    "sprint",   "kernel",    "widget",   "planet",  "summer",   "winter",  "coffee",   "recipe",
    "travel",   "music",     "history",  "science", "network",  "storage", "release",  "customer",
    "research", "paper",     "draft",    "idea",    "question", "answer",  "timeline", "roadmap",
    "feature",  "bug",       "test",     "deploy",  "server",   "client",  "library",  "module",
    "function", "variable",  "memory",   "cache",   "index",    "search",  "graph",    "backup",
    "vault",    "workspace", "category", "tag"};
const std::vector<std::string> kCategories = {"Projects",         "Meetings", "Research",
                                              "Journal",          "Ideas",    "Reference/Books",
                                              "Reference/Papers", "Archive"};

// Used for the heading, the file name and the link targets alike, so links match existing files.
// Padding makes 42 "Note 00042".
std::string note_title(std::size_t i) {
  return fmt::format("Note {:05}", i);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fmt::print(stderr, "usage: gen_vault DIR [NOTES]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 10000;
  const auto ws = root / "Workspaces" / "Default";
  Rng rng{0x9E3779B97F4A7C15ull};
  for (std::size_t i = 0; i < count; ++i) {
    // Categories take turns: with eight of them, note 9 lands in index 1, Meetings.
    const std::string& category = kCategories[i % kCategories.size()];
    std::string text = "---\n";
    text += fmt::format("title: {}\n", note_title(i));
    text += fmt::format("tags:\n- {}\n- {}\n", kWords[rng.below(kWords.size())],
                        kWords[rng.below(kWords.size())]);
    // Days stay within 1 to 28, valid in every month. Note 5 gets 2024-06-06 and 2024-06-09.
    text += fmt::format("created: 2024-{:02}-{:02}\nupdated: 2024-{:02}-{:02}\n", 1 + i % 12,
                        1 + i % 28, 1 + i % 12, 1 + (i + 3) % 28);
    text += "---\n\n";
    text += fmt::format("# {}\n\n", note_title(i));
    // The front matter counts towards the size, and blocks are added whole, so a note ends at or a
    // little past 4000 bytes.
    while (text.size() < 4000) {
      // One block in twenty is code and one is a task with a link and a tag, on average; the other
      // eighteen are 14-word sentences.
      const std::size_t kind = rng.below(20);
      if (kind == 0) {
        text +=
            "```cpp\nint main() {\n  return " + std::to_string(rng.below(100)) + ";\n}\n```\n\n";
      } else if (kind == 1) {
        text += fmt::format("- [ ] {} [[{}]]\n- {} #{}\n\n", kWords[rng.below(kWords.size())],
                            note_title(rng.below(count)), kWords[rng.below(kWords.size())],
                            kWords[rng.below(kWords.size())]);
      } else {
        for (int w = 0; w < 14; ++w) {
          text += kWords[rng.below(kWords.size())];
          text += (w == 13) ? ".\n" : " ";
        }
        if (rng.below(3) == 0) text += fmt::format("See [[{}]].\n", note_title(rng.below(count)));
        text += "\n";
      }
    }
    const auto dir = ws / category;
    std::filesystem::create_directories(dir);
    // The temporary stream is flushed and closed at the end of the statement. A note of the same
    // name is overwritten, while other files in the folder stay.
    std::ofstream(dir / (note_title(i) + ".md"), std::ios::binary) << text;
  }
  fmt::print("{} notes in {}\n", count, ws.string());
  return 0;
}
