// Driver of the rendering benchmark.
//   render_bench FILE...             writes markdown_to_html of each file to
//                                    standard output, as the reference does
//   render_bench --samples DIR [KB]  writes DIR/plain.md (no code) and
//                                    DIR/code.md (many code blocks), each of
//                                    about KB kilobytes (default 4096)
//   render_bench --shapes DIR        writes DIR/<shape>-<KB>.md for the
//                                    deep-container shapes and DIR/plain-<KB>.md,
//                                    an ordinary note, at 10, 100 and 1024 KB
//   render_bench --time FILE...      prints each file's name and the median
//                                    milliseconds of markdown_to_html on it
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "markdown/markdown_render.hpp"

namespace {

// The fixed seed makes every new instance repeat the same sequence, so samples are the same on
// each run. The state must stay non-zero, which these shifts preserve.
struct Rng {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  std::size_t below(std::size_t n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::size_t>(state % n);
  }
};

const std::vector<std::string> kWords = {
    "alpha",   "project", "meeting",  "design",   "review",  "garden",  "river",
    "budget",  "sprint",  "kernel",   "widget",   "planet",  "summer",  "winter",
    "coffee",  "recipe",  "travel",   "music",    "history", "science", "network",
    "storage", "release", "customer", "research", "paper"};

// Joins n random words with single spaces and no trailing one. Zero words give an empty string and
// draw nothing.
std::string words(Rng& rng, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ' ';
    out += kWords[rng.below(kWords.size())];
  }
  return out;
}

// A section of everyday note markup: headings, emphasis, links of each kind,
// wikilinks, quotes, lists, task lists, a table, a block quote, raw tags and
// a footnote.
std::string prose_section(Rng& rng, std::size_t n) {
  // The section number goes into the heading, the link targets and the footnote label, which keeps
  // labels distinct between the sections of one note.
  std::string s = fmt::format("## Section {} {}\n\n", n, words(rng, 2));
  s += fmt::format("{} *{}* **{}** \"{}\" [[Note {:05}]] and [[Note {:05}|{}]].\n", words(rng, 12),
                   words(rng, 2), words(rng, 2), words(rng, 3), rng.below(10000), rng.below(10000),
                   words(rng, 2));
  s += fmt::format(
      "See [the site](https://example.com/{}) or <https://example.org/{}>, the file "
      "[spec](qref:///home/me/docs/{}.pdf), the folder [docs](qref:///home/me/docs/) "
      "and [a note](notes/{}.md).\n",
      kWords[rng.below(kWords.size())], n, n, n);
  // The label must match the definition at the end of the section, or the reference would have no
  // footnote to point to.
  s += fmt::format("Some `inline {}` code, <b>bold {}</b>, ~~{}~~ and a footnote[^f{}].\n\n",
                   words(rng, 1), words(rng, 1), words(rng, 2), n);
  // The two-space indent nests the third item under the second.
  s += fmt::format("- {}\n- {}\n  - {}\n- [ ] {}\n- [x] {}\n\n", words(rng, 5), words(rng, 4),
                   words(rng, 3), words(rng, 4), words(rng, 3));
  s += fmt::format(
      "| name | value | note |\n|---|---:|---|\n| {} | {} | {} |\n| {} | {} | {} |\n\n",
      words(rng, 1), rng.below(1000), words(rng, 3), words(rng, 1), rng.below(1000), words(rng, 3));
  s += fmt::format("> {}\n> {}\n\n", words(rng, 10), words(rng, 8));
  s += fmt::format("[^f{}]: {}\n\n", n, words(rng, 6));
  return s;
}

// One fenced block per language, each ending in a blank line so that the next text starts a new
// paragraph. `write_samples` cycles through the six, so block 6, counted from 0, is Rust again.
const std::vector<std::string> kCodeBlocks = {
    "```rust\nfn main() {\n    let v: Vec<u32> = (0..10).map(|x| x * 2).collect();\n"
    "    println!(\"{:?}\", v); // done\n}\n```\n\n",
    "```cpp\n#include <vector>\nint sum(const std::vector<int>& v) {\n  int s = 0;\n"
    "  for (int x : v) s += x;  /* add */\n  return s;\n}\n```\n\n",
    "```python\ndef fib(n):\n    \"\"\"Fibonacci.\"\"\"\n    a, b = 0, 1\n"
    "    for _ in range(n):\n        a, b = b, a + b  # step\n    return a\n```\n\n",
    "```js\nconst items = [1, 2, 3].map((x) => x * 2);\nconsole.log(`items: ${items}`);\n```\n\n",
    "```bash\nfor f in *.md; do\n  echo \"$f\" | grep -q todo && echo found\ndone\n```\n\n",
    "```json\n{\"name\": \"kestro\", \"tags\": [\"a\", \"b\"], \"count\": 3}\n```\n\n",
};

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Appends whole pieces until at least `bytes` are there, so the result can overshoot by less than
// one piece, which the reserve allows for. Asking for 10 bytes of "![a" gives 4 copies, 12 bytes.
// An empty piece would never end the loop.
std::string repeat(std::string_view piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// Lists nested by indentation, one level a line, then the run on the last.
std::string indented_list(std::size_t bytes, std::string_view run) {
  std::string out;
  // Each line is two spaces longer than the last, so L lines take L * L + 3 * L bytes and depth
  // grows only with the square root of the size. For 10240 bytes the half of 5120 is passed at 71
  // lines.
  std::size_t level = 0;
  while (out.size() < bytes / 2) out += std::string(2 * level++, ' ') + "- x\n";
  // `level` now equals the number of lines written, so this item sits one level below the last of
  // them and the run is inside the deepest list.
  return out + std::string(2 * level, ' ') + "- " + repeat(run, bytes / 2);
}

// Container depth next to a run of inline openers in one paragraph: the
// shapes the markdown library takes super-linear time on.
std::string deep_shape(std::string_view shape, std::size_t bytes) {
  // The halves are measured in bytes, not levels. At 10240 bytes, ">" gives 5120 nested quotes,
  // but "> - " gives 1280 pieces, each opening one quote and one list.
  const std::size_t half = bytes / 2;
  if (shape == "quote-brackets") return repeat(">", half) + repeat("[", half);
  if (shape == "quote-angles") return repeat(">", half) + repeat("<", half);
  if (shape == "quote-images") return repeat(">", half) + repeat("![a", half);
  if (shape == "spaced-quote-brackets") return repeat("> ", half) + repeat("[", half);
  // The second line carries no markers, yet it belongs to the paragraph inside the innermost quote
  // by Markdown's lazy continuation.
  if (shape == "lazy-quote-brackets") return repeat(">", half) + " x\n" + repeat("[", half);
  if (shape == "list-brackets") return repeat("- ", half) + repeat("[", half);
  if (shape == "ordered-list-angles") return repeat("1. ", half) + repeat("<", half);
  if (shape == "quote-list-images") return repeat("> - ", half) + repeat("![a", half);
  // Every other name ends here. Of `kShapes` that is just "indented-list-brackets"; a name added
  // there without its own test above would silently get this shape too.
  return indented_list(bytes, "[");
}

// These names select the branch in `deep_shape` and also form the file names, so the two lists
// have to change together.
const std::vector<std::string> kShapes = {
    "quote-brackets",        "quote-angles",        "quote-images",
    "spaced-quote-brackets", "lazy-quote-brackets", "list-brackets",
    "ordered-list-angles",   "quote-list-images",   "indented-list-brackets"};

// Adds whole sections until the size is reached, so the note may run past it. The generator starts
// afresh on each call, so a larger note begins with the full text of a smaller one.
std::string plain_note(std::size_t bytes) {
  Rng rng;
  std::string plain = "# Plain note\n\n";
  for (std::size_t n = 0; plain.size() < bytes; ++n) plain += prose_section(rng, n);
  return plain;
}

int write_shapes(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  for (const std::size_t kilobytes : {10, 100, 1024}) {
    // Sizes are in units of 1024 bytes, so the largest target is 1048576. Each shape splits this
    // between its containers and its run of openers.
    const std::size_t bytes = kilobytes * 1024;
    write_file(dir / fmt::format("plain-{}.md", kilobytes), plain_note(bytes));
    for (const std::string& shape : kShapes)
      write_file(dir / fmt::format("{}-{}.md", shape, kilobytes), deep_shape(shape, bytes));
  }
  return 0;
}

int write_samples(const std::filesystem::path& dir, std::size_t kilobytes) {
  std::filesystem::create_directories(dir);
  const std::size_t target = kilobytes * 1024;
  // Feeds the code note alone; `plain_note` has its own generator, so neither sample affects the
  // other.
  Rng rng;
  const std::string plain = plain_note(target);
  std::string code = "# Code note\n\n";
  for (std::size_t n = 0; code.size() < target; ++n) {
    // One short line of prose with a wikilink stands between blocks, so the note is mostly fenced
    // code.
    code += fmt::format("{} [[Note {:05}]].\n\n", words(rng, 10), rng.below(10000));
    code += kCodeBlocks[n % kCodeBlocks.size()];
  }
  write_file(dir / "plain.md", plain);
  write_file(dir / "code.md", code);
  return 0;
}

}  // namespace

// Returns the file's bytes unchanged. A file that cannot be opened gives an empty string, just as
// an empty file does.
std::string read_file(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string body;
  // The position at the end is the size in bytes, as the stream is binary. The position must go
  // back to the start before reading, or nothing would be read.
  in.seekg(0, std::ios::end);
  body.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(body.data(), static_cast<std::streamsize>(body.size()));
  return body;
}

// The median of five renders, after one to warm up.
int time_files(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const std::string body = read_file(file);
    // The warm-up render is not timed, but its size counts. With the five timed ones the printed
    // total is six times the page: 2000 bytes of HTML show as 12000. Printing it also means every
    // render's result is used.
    std::size_t html_bytes = kestro::markdown_to_html(body).size();
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
      const auto start = std::chrono::steady_clock::now();
      html_bytes += kestro::markdown_to_html(body).size();
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    // Of 5.1, 4.9, 9.0, 5.0 and 5.2 ms, index 2 after sorting is 5.1, so a single slow render does
    // not move the figure.
    std::sort(ms.begin(), ms.end());
    fmt::print("{} {:.3f} {}\n", file, ms[2], html_bytes);
  }
  return 0;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs("usage: render_bench FILE... | render_bench --samples DIR [KB]\n", stderr);
    return 2;
  }
  // Options count only as the first argument. Given without a folder, this one falls through to
  // the loop below and is taken as a file name.
  if (args[0] == "--samples" && args.size() >= 2)
    return write_samples(args[1], args.size() > 2 ? std::stoul(args[2]) : 4096);
  if (args[0] == "--shapes" && args.size() == 2) return write_shapes(args[1]);
  // With no files after it, this prints nothing and succeeds.
  if (args[0] == "--time") return time_files({args.begin() + 1, args.end()});
  // The pages go out one after another with nothing between them. The first unreadable file ends
  // the run with 1, after the pages before it were handed to stdout.
  for (const std::string& file : args) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    std::string body;
    in.seekg(0, std::ios::end);
    body.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    const std::string html = kestro::markdown_to_html(body);
    // Written by length, so a zero byte in the HTML would not cut the output short.
    std::fwrite(html.data(), 1, html.size(), stdout);
  }
  return 0;
}
