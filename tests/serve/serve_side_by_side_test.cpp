// The web server's commands side by side, through the real executable: a
// reading command that is held up keeps neither another reader nor the page
// waiting, while a writer waits for it and then runs alone. The reader held
// up is plugin_list reading a plugin manifest that is a pipe nobody writes
// yet (manifests are read as they come, whatever kind of file they are).
// Many readers and writers at once lose no write and see no torn note.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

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

// Writers that each save their own note again and again and create notes,
// beside readers of every kind (note_read, search_query, get_note_graph,
// note_list, the page) running all the while.
class ServeUnderLoad : public ServeVault {
 protected:
  static constexpr int kWriters = 4;
  static constexpr int kRounds = 12;
  static constexpr int kReaders = 4;

  void SetUp() override {
    ServeVault::SetUp();
    for (int w = 0; w < kWriters; ++w) {
      write_note("Default", fmt::format("W{}.md", w), fmt::format("W{}", w), "", "2024-05-02",
                 fmt::format("Start w{}start.\n", w));
    }
    write_note("Default", "Hub.md", "Hub", "", "2024-05-02", "[[W0]] [[W1]] [[W2]] [[W3]]\n");
    start_server();
  }

  static std::string word(int writer, int round) { return fmt::format("w{}r{}end", writer, round); }

  static std::string saved_text(int writer, int round) {
    return fmt::format("---\ntitle: W{}\n---\n\nRound {}: {}.\n", writer, round,
                       word(writer, round));
  }

  // The paths search_query finds for `q`.
  std::vector<std::string> found(const std::string& q) {
    const auto [status, body] =
        invoke(JsonValue{{"cmd", "search_query"}, {"args", {{"q", q}}}}.dump());
    EXPECT_EQ(status, 200) << body;
    std::vector<std::string> paths;
    for (const auto& hit : JsonValue::parse(body)) paths.push_back(hit["note"]["path"]);
    return paths;
  }
};

TEST_F(ServeUnderLoad, ReadersAndWritersTogetherLoseNothing) {
  std::atomic<bool> writing{true};
  std::atomic<int> failures{0};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  const auto failed = [&](int status, const std::string& what, const std::string& body) {
    if (status == 200) return false;
    ADD_FAILURE() << what << ": " << status << " " << body.substr(0, 200);
    ++failures;
    return true;
  };

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      for (int i = 0; writing || i < 5; ++i) {
        const int writer = (r + i) % kWriters;
        switch (i % 5) {
          case 0: {
            const auto [status, body] = invoke(
                JsonValue{{"cmd", "note_read"}, {"args", {{"path", fmt::format("W{}.md", writer)}}}}
                    .dump());
            if (failed(status, "note_read", body)) break;
            // Some whole version of the note: the first or a saved one.
            const std::string raw = JsonValue::parse(body)["raw"];
            const bool whole =
                raw.find(fmt::format("w{}start.", writer)) != std::string::npos ||
                (raw.find(fmt::format("title: W{}\n", writer)) != std::string::npos &&
                 raw.find("end.\n") != std::string::npos);
            if (!whole) ++torn;
            break;
          }
          case 1: {
            const auto [status, body] = invoke(
                JsonValue{{"cmd", "search_query"}, {"args", {{"q", fmt::format("w{}r", writer)}}}}
                    .dump());
            failed(status, "search_query", body);
            break;
          }
          case 2: {
            const auto [status, body] = invoke(R"({"cmd":"get_note_graph"})");
            if (!failed(status, "get_note_graph", body) &&
                !JsonValue::parse(body)["nodes"].is_array())
              ++torn;
            break;
          }
          case 3: {
            const auto [status, body] = invoke(R"({"cmd":"note_list"})");
            failed(status, "note_list", body);
            break;
          }
          default: {
            auto page = client().Get("/");
            if (!page) {
              ADD_FAILURE() << "the page was not answered";
              ++failures;
            } else {
              failed(page->status, "page", page->body);
            }
          }
        }
        ++reads;
      }
    });
  }

  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int round = 0; round < kRounds; ++round) {
        const auto [saved, saved_body] = invoke(JsonValue{
            {"cmd", "note_save"},
            {"args", {{"path", fmt::format("W{}.md", w)}, {"content", saved_text(w, round)}}}}
                                                    .dump());
        failed(saved, "note_save", saved_body);
        const auto [made, made_body] = invoke(JsonValue{
            {"cmd", "note_create"},
            {"args", {{"name", fmt::format("Made {} {}", w, round)}, {"category", "Made"}}}}
                                                  .dump());
        failed(made, "note_create", made_body);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  writing = false;
  for (auto& reader : readers) reader.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(reads.load(), 0);

  // Every save is on disk and in the index, the earlier words are gone.
  for (int w = 0; w < kWriters; ++w) {
    const std::string text = read_text(workspace("Default") / fmt::format("W{}.md", w));
    EXPECT_NE(text.find(word(w, kRounds - 1)), std::string::npos) << text;
    EXPECT_EQ(found(word(w, kRounds - 1)), std::vector<std::string>{fmt::format("W{}.md", w)});
    EXPECT_EQ(found(word(w, 0)), std::vector<std::string>{});
  }
  // Every created note is on disk, listed, indexed and in the graph.
  std::set<std::string> made;
  for (int w = 0; w < kWriters; ++w)
    for (int round = 0; round < kRounds; ++round)
      made.insert(fmt::format("Made/Made {} {}.md", w, round));
  for (const auto& path : made)
    EXPECT_TRUE(std::filesystem::exists(workspace("Default") / path)) << path;
  const auto [listed_status, listed_body] = invoke(R"({"cmd":"note_list"})");
  ASSERT_EQ(listed_status, 200);
  std::set<std::string> listed;
  for (const auto& meta : JsonValue::parse(listed_body)) listed.insert(meta["path"]);
  for (const auto& path : made) EXPECT_TRUE(listed.count(path)) << path;
  // Nothing else came or went (the guide pages aside).
  std::set<std::string> expected = made;
  expected.insert("Hub.md");
  for (int w = 0; w < kWriters; ++w) expected.insert(fmt::format("W{}.md", w));
  std::erase_if(listed, [](const std::string& path) { return path.starts_with("Kestro/"); });
  EXPECT_EQ(listed, expected);
  std::vector<std::string> indexed = found("category:made");
  EXPECT_EQ(std::set<std::string>(indexed.begin(), indexed.end()), made);
  const auto [graph_status, graph_body] = invoke(R"({"cmd":"get_note_graph"})");
  ASSERT_EQ(graph_status, 200);
  const JsonValue graph = JsonValue::parse(graph_body);
  std::set<std::string> in_graph;
  for (const auto& node : graph["nodes"])
    if (node["nodeType"] == "note") in_graph.insert(node["id"]);
  std::erase_if(in_graph, [](const std::string& path) { return path.starts_with("Kestro/"); });
  EXPECT_EQ(in_graph, expected);
}

}  // namespace
}  // namespace kestro::test
