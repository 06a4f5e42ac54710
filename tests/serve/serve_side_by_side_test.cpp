// The web server's commands side by side, through the real executable: a
// reading command that is held up keeps neither another reader nor the page
// waiting, while a writer waits for it and then runs alone. The reader held
// up is plugin_list reading a plugin manifest that is a pipe nobody writes
// yet (manifests are read as they come, whatever kind of file they are).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "serve_fixture.hpp"

namespace kestro::test {
namespace {

using namespace std::chrono_literals;

class ServeSideBySide : public ServeVault {
 protected:
  void SetUp() override {
    ServeVault::SetUp();
    write_note("Default", "Plan.md", "Plan", "", "2024-05-02", "Body.\n");
    start_server();
    std::filesystem::create_directories(vault_ / "_plugins" / "held");
    fifo_ = vault_ / "_plugins" / "held" / "plugin.json";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }

  // Opens the pipe's writing end once the server waits to read it; -1 when
  // it never does.
  int writer_once_server_reads() {
    for (int i = 0; i < 600; ++i) {
      const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) return fd;
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

  // Feeds `text` to one read of the pipe through `fd`, then ends it.
  static void feed(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }

  std::future<std::pair<int, std::string>> invoke_async(std::string body) {
    return std::async(std::launch::async, [this, body] { return invoke(body); });
  }

  std::filesystem::path fifo_;
};

TEST_F(ServeSideBySide, AReaderHeldUpKeepsOnlyWritersWaiting) {
  auto held = invoke_async(R"({"cmd":"plugin_list"})");
  const int fd = writer_once_server_reads();
  ASSERT_GE(fd, 0) << "the server never opened the manifest";

  // Another reader and the page are answered while the first reader waits.
  const auto [status, body] = invoke(R"({"cmd":"note_read","args":{"path":"Plan.md"}})");
  EXPECT_EQ(status, 200) << body;
  EXPECT_EQ(JsonValue::parse(body)["meta"]["title"], "Plan");
  auto page = client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(held.wait_for(0s), std::future_status::timeout);

  // A writer waits for the reader.
  auto save = invoke_async(
      R"({"cmd":"note_save","args":{"path":"Plan.md","content":"---\ntitle: Plan\n---\n\nSaved.\n"}})");
  EXPECT_EQ(save.wait_for(500ms), std::future_status::timeout);
  EXPECT_EQ(read_text(workspace("Default") / "Plan.md").find("Saved."), std::string::npos);

  feed(fd, R"({"name":"Held","description":"d","version":"1","entrypoint":"plugin.json"})");
  const auto [held_status, held_body] = held.get();
  EXPECT_EQ(held_status, 200) << held_body;
  EXPECT_NE(held_body.find(R"("name":"Held")"), std::string::npos) << held_body;
  const auto [save_status, save_body] = save.get();
  EXPECT_EQ(save_status, 200) << save_body;
  EXPECT_NE(read_text(workspace("Default") / "Plan.md").find("Saved."), std::string::npos);
}

}  // namespace
}  // namespace kestro::test
