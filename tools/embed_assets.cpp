// Build step: turns the interface folder into the two embedded copies.
//
//   embed_assets <ui folder> <output folder>
//
// Writes <output>/web_assets_data.cpp, which places every file's bytes in
// the executable with the assembler's .incbin (the files themselves, and a
// Brotli-compressed copy of each written to <output>/br/), and defines the
// web mode's tree (entries in byte order of their paths) and the desktop's
// table (keys "/<path>" in byte order, for binary search).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_if_changed(const fs::path& path, const std::string& contents) {
  std::error_code ec;
  if (fs::exists(path, ec) && read_all(path) == contents) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string brotli_compress(const std::string& input) {
  std::string out(BrotliEncoderMaxCompressedSize(input.size()) + 1024, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             input.size(), reinterpret_cast<const std::uint8_t*>(input.data()),
                             &size, reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// A C++ string literal of `text` (paths only: printable ASCII expected).
std::string cpp_literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The file name inside an assembler string: quotes and backslashes escaped.
std::string asm_path(const fs::path& path) {
  std::string out;
  for (char c : path.string()) {
    if (c == '"' || c == '\\') out += "\\\\";
    out += c;
  }
  return out;
}

struct Blob {
  std::string symbol;
  fs::path file;
};

struct Generator {
  std::vector<Blob> blobs;
  std::ostringstream tree;  // the tree arrays, children before parents
  int dir_count = 0;

  std::string add_blob(const fs::path& file) {
    std::string symbol = "kestro_asset_blob_" + std::to_string(blobs.size());
    blobs.push_back({symbol, file});
    return symbol;
  }

  // Emits the entries of one folder; answers the array's name and size.
  std::pair<std::string, std::size_t> emit_dir(const fs::path& ui, const fs::path& folder) {
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(folder)) children.push_back(entry.path());
    std::sort(children.begin(), children.end(), [&](const fs::path& a, const fs::path& b) {
      return fs::relative(a, ui).generic_string() < fs::relative(b, ui).generic_string();
    });
    std::vector<std::string> lines;
    for (const auto& child : children) {
      const std::string rel = fs::relative(child, ui).generic_string();
      if (fs::is_directory(child)) {
        const auto [name, count] = emit_dir(ui, child);
        lines.push_back("  {" + cpp_literal(rel) + ", true, nullptr, nullptr, " + name + ", " +
                        std::to_string(count) + "},");
      } else if (fs::is_regular_file(child)) {
        const std::string symbol = add_blob(child);
        lines.push_back("  {" + cpp_literal(rel) + ", false, " + symbol + ", " + symbol +
                        "_end, nullptr, 0},");
      }
    }
    const std::string name = "kDir" + std::to_string(dir_count++);
    if (lines.empty()) {
      tree << "constexpr const AssetEntry* " << name << " = nullptr;\n";
    } else {
      tree << "constexpr AssetEntry " << name << "[] = {\n";
      for (const auto& line : lines) tree << line << "\n";
      tree << "};\n";
    }
    return {name, lines.size()};
  }
};

void collect_files(const fs::path& ui, const fs::path& folder, std::vector<std::string>& out) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), ui).generic_string());
  }
  std::sort(out.begin(), out.end());
}

std::string generate(const fs::path& ui, const fs::path& out_dir) {
  Generator gen;
  const auto [root_name, root_count] = gen.emit_dir(ui, ui);

  // The desktop's table: the same files, compressed, keyed "/<path>".
  std::vector<std::string> files;
  collect_files(ui, ui, files);
  fs::create_directories(out_dir / "br");
  std::ostringstream table;
  table << "constexpr EmbeddedAsset kTable[] = {\n";
  std::size_t index = 0;
  for (const auto& rel : files) {
    const std::string original = read_all(ui / rel);
    const fs::path br = out_dir / "br" / (std::to_string(index++) + ".br");
    write_if_changed(br, brotli_compress(original));
    const std::string symbol = gen.add_blob(br);
    table << "  {" << cpp_literal("/" + rel) << ", " << symbol << ", " << symbol << "_end, "
          << original.size() << "u},\n";
  }
  table << "};\n";

  std::ostringstream src;
  src << "// Generated by tools/embed_assets.cpp from the interface folder; do not edit.\n"
      << "#include \"context/web_assets.hpp\"\n\n";
  src << "asm(\".pushsection .rodata\\n\"\n";
  for (const auto& blob : gen.blobs) {
    src << "    \".balign 16\\n.globl " << blob.symbol << "\\n.hidden " << blob.symbol << "\\n"
        << blob.symbol << ":\\n.incbin \\\"" << asm_path(fs::absolute(blob.file))
        << "\\\"\\n.globl " << blob.symbol << "_end\\n.hidden " << blob.symbol << "_end\\n"
        << blob.symbol << "_end:\\n\"\n";
  }
  src << "    \".popsection\\n\");\n\n";
  src << "extern \"C\" {\n";
  for (const auto& blob : gen.blobs) {
    src << "extern const unsigned char " << blob.symbol << "[];\n";
    src << "extern const unsigned char " << blob.symbol << "_end[];\n";
  }
  src << "}\n\nnamespace kestro {\nnamespace {\n\n"
      << gen.tree.str() << "\n"
      << table.str() << "\n}  // namespace\n\n"
      << "std::span<const AssetEntry> web_asset_tree() {\n"
      << "  return {" << root_name << ", " << root_count << "};\n}\n\n"
      << "std::span<const EmbeddedAsset> embedded_asset_table() {\n"
      << "  return {kTable, " << files.size() << "};\n}\n\n"
      << "}  // namespace kestro\n";
  return src.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <ui folder> <output folder>\n";
    return 2;
  }
  try {
    const fs::path ui = fs::absolute(argv[1]);
    const fs::path out_dir = fs::absolute(argv[2]);
    fs::create_directories(out_dir);
    // Always rewritten: the bytes it embeds are not seen by the compiler's
    // dependency tracking, so a changed file must make it recompile.
    std::ofstream out(out_dir / "web_assets_data.cpp", std::ios::binary | std::ios::trunc);
    out << generate(ui, out_dir);
    if (!out) throw std::runtime_error("cannot write web_assets_data.cpp");
  } catch (const std::exception& ex) {
    std::cerr << "embed_assets: " << ex.what() << "\n";
    return 1;
  }
  return 0;
}
