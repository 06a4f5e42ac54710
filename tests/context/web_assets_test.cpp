// The embedded copies of the interface against the files under ui/.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "context/web_assets.hpp"
#include "desktop/gtk/packed_asset.hpp"
#include "test_support.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// The root comes from a macro set at build time, so the source tree must be present when the tests
// run.
const fs::path kUi = fs::path(KESTRO_SOURCE_DIR) / "ui";

// Every file under ui/, as '/'-separated relative paths.
std::vector<std::string> ui_files() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kUi)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), kUi).generic_string());
  }
  // Directory iteration has no fixed order, so the list is sorted to be the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

// The bytes of a table entry, unpacked as the window unpacks them.
std::optional<std::string> packed_bytes(std::string_view key) {
  // Keys of this table begin with a slash. An unknown key gives nullopt, and so do bytes that fail
  // to unpack.
  const EmbeddedAsset* asset = embedded_asset_find(key);
  if (!asset) return std::nullopt;
  return window::unpack_asset({asset->bytes(), asset->size});
}

// Walks the tree depth first and adds a folder before its contents, so the list holds folders as
// well as files.
void collect(std::span<const AssetEntry> entries, std::vector<std::string>& order) {
  for (const auto& entry : entries) {
    order.emplace_back(entry.path_text());
    if (entry.is_dir) collect(entry.children(), order);
  }
}

TEST(WebAssets, TreeHoldsEveryFileInByteOrderWithFullPaths) {
  std::vector<std::string> files;
  for (const auto& rel : ui_files()) {
    const AssetEntry* entry = web_asset_lookup("/" + rel);
    ASSERT_NE(entry, nullptr) << rel;
    EXPECT_FALSE(entry->is_dir);
    EXPECT_EQ(entry->path_text(), rel);
    EXPECT_EQ(std::string(entry->bytes()), read_text(kUi / rel)) << rel;
  }
  std::vector<std::string> order;
  collect(web_asset_tree(), order);
  // Compares each root entry with the one before it. The strict order also rules out two root
  // entries with the same path.
  for (std::size_t i = 1; i < web_asset_tree().size(); ++i) {
    EXPECT_LT(web_asset_tree()[i - 1].path_text(), web_asset_tree()[i].path_text());
  }
  EXPECT_NE(std::find(order.begin(), order.end(), "fonts"), order.end());
  EXPECT_NE(std::find(order.begin(), order.end(), "fonts/OFL.txt"), order.end());
}

TEST(WebAssets, TheInterfaceFolderHoldsThePageItsScriptsFontsAndLibrary) {
  std::vector<std::string> roots;
  for (const auto& entry : web_asset_tree()) roots.emplace_back(entry.path_text());
  EXPECT_EQ(roots,
            (std::vector<std::string>{"app.css", "app.js", "fonts", "graph-worker.js", "index.html",
                                      "logo.png", "release-notes.json", "vendor"}));
  std::vector<std::string> fonts;
  for (const auto& entry : web_asset_lookup("fonts")->children())
    fonts.emplace_back(entry.path_text());
  EXPECT_EQ(fonts,
            (std::vector<std::string>{"fonts/Inter-Bold.ttf", "fonts/Inter-Regular.ttf",
                                      "fonts/Inter-SemiBold.ttf", "fonts/Nunito-Bold.ttf",
                                      "fonts/Nunito-ExtraBold.ttf", "fonts/Nunito-Regular.ttf",
                                      "fonts/Nunito-SemiBold.ttf", "fonts/OFL.txt"}));
  // The exact size shows that the large script is embedded whole, so the number has to change
  // together with the file.
  EXPECT_EQ(web_asset_lookup("/vendor/mermaid.min.js")->bytes().size(), 3565102u);
  const auto notes = nlohmann::json::parse(web_asset_lookup("/release-notes.json")->bytes());
  EXPECT_EQ(notes.at("version"), "1.4.2");
  EXPECT_EQ(notes.at("notes").size(), 4u);
  // The desktop copy unpacks the font to its full size.
  EXPECT_EQ(packed_bytes("/fonts/Inter-Bold.ttf")->size(),
            fs::file_size(kUi / "fonts" / "Inter-Bold.ttf"));
}

// An empty path and "/" both mean index.html. A leading slash is optional and extra slashes are
// ignored, but the rest must match exactly: a bare file name does not find a file inside a folder,
// case counts, and ".." is not resolved.
TEST(WebAssets, Lookups) {
  EXPECT_EQ(web_asset_lookup("/")->path_text(), "index.html");
  EXPECT_EQ(web_asset_lookup("")->path_text(), "index.html");
  EXPECT_TRUE(web_asset_lookup("/fonts/")->is_dir);
  EXPECT_EQ(web_asset_lookup("fonts//OFL.txt")->path_text(), "fonts/OFL.txt");
  EXPECT_EQ(web_asset_lookup("/OFL.txt"), nullptr);
  EXPECT_EQ(web_asset_lookup("/INDEX.html"), nullptr);
  EXPECT_EQ(web_asset_lookup("/fonts/../index.html"), nullptr);
}

// The table has one entry per file and none for folders, so its length equals the file count.
// Unlike web_asset_lookup it needs the leading slash, so "index.html" is not found.
TEST(WebAssets, DesktopTableUnpacksToTheFiles) {
  const auto files = ui_files();
  ASSERT_EQ(embedded_asset_table().size(), files.size());
  std::size_t packed = 0, plain = 0;
  for (const auto& rel : files) {
    const auto bytes = packed_bytes("/" + rel);
    ASSERT_TRUE(bytes) << rel;
    EXPECT_EQ(*bytes, read_text(kUi / rel)) << rel;
    plain += bytes->size();
  }
  for (const auto& asset : embedded_asset_table()) {
    // The distance from begin to end is the packed length, while size holds the unpacked one. The
    // totals are compared, so a single file may grow when packed.
    packed += static_cast<std::size_t>(asset.end - asset.begin);
  }
  EXPECT_LT(packed, plain);
  EXPECT_FALSE(packed_bytes("index.html"));
  EXPECT_FALSE(packed_bytes("/missing.js"));
  // Bytes that do not unpack to exactly the recorded size are refused.
  const EmbeddedAsset* page = embedded_asset_find("/index.html");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(window::unpack_asset({page->bytes(), page->size - 1}));
  EXPECT_FALSE(window::unpack_asset({page->bytes(), page->size + 1}));
  // Here the recorded size is right but half of the packed bytes are gone, so a stream that is cut
  // off must be refused too.
  EXPECT_FALSE(
      window::unpack_asset({page->bytes().substr(0, page->bytes().size() / 2), page->size}));
}

}  // namespace
}  // namespace kestro::test
