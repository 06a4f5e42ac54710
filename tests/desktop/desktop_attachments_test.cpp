// Attachments, pasted images and imports with the fake host: names and
// clashes, the PNG of a clipboard image, drops with their counts, texts and
// event order.
#include <gtest/gtest.h>
#include <png.h>

#include <thread>

#include "desktop_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_text;
using test::write_text;

class DesktopAttachments : public test::DesktopFixture {
 protected:
  fs::path attachments() const { return workspace("Default") / "_attachements"; }

  // Picks `file` and answers the event the pick sent.
  test::RecordedEvent pick(const fs::path& file) {
    // Events of an earlier pick must go first, or the loop below would return one of them at once.
    host_.clear_events();
    host_.script_file(file);
    // The command answers null whether or not the file can be saved; the outcome comes only as an
    // event, which is why the loop polls for it.
    EXPECT_EQ(ok("attachment_pick_and_save"), "null");
    // The limit is 2000 rounds of 5 ms, so about ten seconds pass before the pick counts as
    // unanswered.
    for (int i = 0; i < 2000; ++i) {
      for (const auto& e : host_.events()) {
        // The prefix matches both `attachment-picked` and `attachment-pick-error`, so callers
        // check the name themselves.
        if (e.name.starts_with("attachment-pick")) return e;
      }
      std::this_thread::sleep_for(5ms);
    }
    // The failure is recorded without stopping the test, and the empty event returned makes the
    // caller's own comparisons fail as well.
    ADD_FAILURE() << "no pick event for " << file;
    return {};
  }
};

TEST_F(DesktopAttachments, PickedFilesKeepTheirNamesWithACounter) {
  start();
  const fs::path from = tmp_.path() / "from";
  write_text(from / "photo.png", "png");
  write_text(from / ".env", "secret=1");
  write_text(from / "a:b c.md", "x");
  write_text(from / "plan.md.md", "x");
  // A dangling link where the next name would go is passed over, never
  // written through.
  fs::create_directories(attachments());
  // The target is never created, so the link dangles. A check that follows links would take
  // `photo-2.png` for a free name, and writing there would create the target outside the vault.
  const fs::path target = tmp_.path() / "written-through";
  fs::create_symlink(target, attachments() / "photo-2.png");

  // The rows build on each other and must keep their order. The first photo keeps its name, the
  // second gets 1, and the third gets 3 because the link holds 2. `.env` has no extension, so its
  // counter goes at the end; a colon becomes a dash, and a doubled `.md` is reduced to one.
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {from / "photo.png", "_attachements/photo.png"},
      {from / "photo.png", "_attachements/photo-1.png"},
      {from / "photo.png", "_attachements/photo-3.png"},
      {from / ".env", "_attachements/.env"},
      {from / ".env", "_attachements/.env-1"},
      {from / "a:b c.md", "_attachements/a-b c.md"},
      {from / "plan.md.md", "_attachements/plan.md"},
  };
  for (const auto& [file, expected] : cases) {
    const auto event = pick(file);
    EXPECT_EQ(event.name, "attachment-picked") << file;
    // The payload is JSON, so the expected path is dumped to get its quotes.
    EXPECT_EQ(event.payload, Json(expected).dump()) << file;
    EXPECT_EQ(read_text(workspace("Default") / expected), read_text(file));
    EXPECT_TRUE(logged("info", "vault", "attachment saved: " + expected));
  }
  EXPECT_FALSE(fs::exists(target));

  // The folder is made again when it is gone.
  fs::remove_all(attachments());
  // With the folder gone no name is taken, so the photo gets its plain name again rather than a
  // higher counter.
  EXPECT_EQ(pick(from / "photo.png").payload, Json("_attachements/photo.png").dump());

  const auto missing = pick(from / "missing.png");
  EXPECT_EQ(missing.name, "attachment-pick-error");
  const std::string text = "attach missing.png: No such file or directory (os error 2)";
  EXPECT_EQ(missing.payload, Json(text).dump());
  EXPECT_TRUE(logged("error", "attachment", text));
  // A source that cannot be read must not leave an empty file behind under its name.
  EXPECT_FALSE(fs::exists(attachments() / "missing.png"));

  // Cancelled: nothing at all.
  host_.clear_events();
  host_.script_file(std::nullopt);
  EXPECT_EQ(ok("attachment_pick_and_save"), "null");
  // The absence of an event cannot be waited for, so a short pause gives a wrong one time to show
  // up.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(host_.events().empty());
}

TEST_F(DesktopAttachments, SavedBytesAndPastedImages) {
  start();
  // The extension is cleaned before it is checked: leading dots go and the letters become lower
  // case, so `..PNG` ends up as `.png`.
  const std::string saved = ok("attachment_save", R"({"bytes":[0,1,255],"ext":"..PNG"})");
  ASSERT_TRUE(saved.starts_with("\"_attachements/img-")) << saved;
  EXPECT_TRUE(saved.ends_with(".png\""));
  // The length is given because the first byte is zero, which would otherwise end the literal at
  // once.
  EXPECT_EQ(read_text(workspace("Default") / Json::parse(saved).get<std::string>()),
            std::string("\x00\x01\xff", 3));
  // Bytes past 255 are refused, not cut to their low 8 bits.
  EXPECT_TRUE(fails("attachment_save", R"({"bytes":[256],"ext":"png"})")
                  .starts_with("invalid args `bytes`"));
  EXPECT_TRUE(fails("attachment_save", R"({"bytes":[-1],"ext":"png"})")
                  .starts_with("invalid args `bytes`"));
  EXPECT_EQ(fails("attachment_save", R"({"bytes":[1],"ext":"tiff"})"),
            "unsupported attachment type: tiff");

  // Two pastes within one millisecond both keep their image.
  host_.clipboard = ClipboardImage{1, 1, {0, 0, 0, 0}};
  const std::string first = ok("clipboard_image_save");
  // The second image differs in width and pixels, so reading it back below also shows that it was
  // not replaced by the first.
  host_.clipboard = ClipboardImage{2, 1, {255, 0, 0, 255, 0, 255, 0, 128}};
  const std::string second = ok("clipboard_image_save");
  EXPECT_NE(first, second);
  const std::string png = read_text(workspace("Default") / Json::parse(second).get<std::string>());
  // libpng's simplified reader needs the version set before the header is read, and the format
  // chosen before `PNG_IMAGE_SIZE` can give the buffer size.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  image.format = PNG_FORMAT_RGBA;
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(image.width, 2u);
  // One opaque red pixel and one green pixel at alpha 128 must come back unchanged, so the PNG
  // keeps the channel order and does not multiply the colours by alpha.
  EXPECT_EQ(pixels, std::string("\xff\x00\x00\xff\x00\xff\x00\x80", 8));

  // An image of 2 by 2 pixels needs 16 bytes of RGBA, so three bytes must be refused rather than
  // read past their end.
  host_.clipboard = ClipboardImage{2, 2, {1, 2, 3}};
  EXPECT_FALSE(call("clipboard_image_save").ok);
  host_.clipboard.reset();
  // An empty clipboard is no failure to the page: the command succeeds with null and only the log
  // tells why.
  EXPECT_EQ(ok("clipboard_image_save"), "null");
  EXPECT_TRUE(logged("warn", "clipboard",
                     "failed to get image from clipboard: the clipboard holds no image"));
}

TEST_F(DesktopAttachments, ImportDropsWithTheirCountsTextsAndEventOrder) {
  start();
  const fs::path from = tmp_.path() / "drop";
  for (const char* name : {"a.MD", "b.Markdown", "c.TXT", "d.pdf", "e", ".md", "x.md", "y.png"}) {
    write_text(from / name, std::string("# ") + name + "\n");
  }
  // Unlike `pick`, this does not poll: an import has sent its events by the time the command
  // answers, so they can be read straight away.
  auto drop = [&](std::vector<std::string> names) {
    Json paths = Json::array();
    for (const auto& n : names) paths.push_back((from / n).string());
    host_.clear_events();
    EXPECT_EQ(ok("import_dropped_paths", Json{{"paths", paths}}.dump()), "null");
    return host_.events();
  };
  const std::size_t log_size = log_history_snapshot().size();
  // `.md` counts as a hidden file with no extension, so it is refused along with the PDF and the
  // name without a dot.
  auto events = drop({"d.pdf", "e", ".md"});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "import-error");
  EXPECT_EQ(events[0].payload,
            Json("no markdown (.md/.markdown/.txt) files were in the drop").dump());
  // A drop with nothing to import is told to the page only; the log stays as long as it was.
  EXPECT_EQ(log_history_snapshot().size(), log_size);

  // Extensions match in any letter case, and the PNG is passed over without an error, which leaves
  // a count of 3.
  events = drop({"a.MD", "b.Markdown", "c.TXT", "y.png"});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "vault-changed");
  EXPECT_EQ(events[1].name, "import-done");
  const Json done = Json::parse(events[1].payload);
  EXPECT_EQ(done["count"], 3);
  EXPECT_EQ(done["files"].size(), 3u);
  // The raw text is compared here because the order of the keys is part of what is checked.
  EXPECT_EQ(events[1].payload.find("{\"count\":3,\"files\":["), 0u);
  // The new notes are searchable at once: the index was rebuilt.
  EXPECT_NE(ok("search_query", R"({"q":"Markdown"})").find("b"), std::string::npos);

  // A file that cannot be read stops the import; the one before it stays.
  events = drop({"x.md", "gone.md", "a.MD"});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "import-error");
  EXPECT_TRUE(logged("error", "import", Json::parse(events[0].payload).get<std::string>()));
  EXPECT_TRUE(fs::exists(workspace("Default") / "x.md"));
}

TEST_F(DesktopAttachments, WithoutAVault) {
  start(false);
  EXPECT_EQ(fails("attachment_save", R"({"bytes":[1],"ext":"png"})"),
            "no vault is configured yet \u2014 complete the setup wizard first");
  host_.clipboard = ClipboardImage{1, 1, {0, 0, 0, 0}};
  EXPECT_EQ(fails("clipboard_image_save"),
            "no vault is configured yet \u2014 complete the setup wizard first");
  // The clipboard was read before the vault was looked for, since the count is 1 although the
  // command failed.
  EXPECT_EQ(host_.clipboard_reads(), 1);
  const auto picked = pick(tmp_.path() / "any.png");
  EXPECT_EQ(picked.name, "attachment-pick-error");
  host_.clear_events();
  write_text(tmp_.path() / "n.md", "x");
  // The command itself succeeds even without a vault; the refusal reaches the page as the
  // `import-error` payload checked below.
  ok("import_dropped_paths", Json{{"paths", {(tmp_.path() / "n.md").string()}}}.dump());
  const auto events = host_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload,
            Json("no vault is configured yet \u2014 complete the setup wizard first").dump());
  EXPECT_TRUE(logged("error", "import",
                     "no vault is configured yet \u2014 complete the setup wizard first"));
}

}  // namespace
}  // namespace kestro
