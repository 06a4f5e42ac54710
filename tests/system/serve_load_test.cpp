// A bounded load on loopback: concurrent note_list, search_query and
// note_save calls against one server lose no request and leave every note
// whole. The loop has a fixed number of requests and stops by itself.
#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "serve_fixture.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// The totals checked at the end follow from these two constants: 6 clients times 40 rounds make
// 240 requests, and each must be answered with status 200.
constexpr int kClients = 6;
constexpr int kRoundsPerClient = 40;

// Round and marker sit together on the last line, so one search for that line tells which save
// survived and that its end was written. Client numbers stay below ten, so no marker is the
// beginning of another.
std::string note_text(int client, int round) {
  return "---\ntitle: Load " + std::to_string(client) + "\n---\n\nround " + std::to_string(round) +
         " marker" + std::to_string(client) + "\n";
}

// The notes exist before the server starts and the clients only save over them, so the number of
// notes must be the same before and after the load.
TEST_F(ServeVault, ConcurrentCallsLoseNothing) {
  for (int c = 0; c < kClients; ++c) {
    write_text(workspace("Default") / "Load" / ("Load " + std::to_string(c) + ".md"),
               note_text(c, -1));
  }
  write_note("Default", "Keep.md", "Keep", "", "2024-05-02", "Untouched.\n");
  start_server();
  const std::string keep_before = read_text(workspace("Default") / "Keep.md");
  std::size_t notes_before = 0;
  {
    auto [status, body] = invoke(R"({"cmd":"note_list"})");
    ASSERT_EQ(status, 200);
    notes_before = JsonValue::parse(body).size();
  }

  std::atomic<int> answered{0}, failed{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // The client number is captured by value because the loop changes it while the threads run.
    // The counters are shared by reference, which is why they are atomic.
    clients.emplace_back([&, c] {
      auto http = client();
      http.set_keep_alive(true);
      const std::string path = "Load/Load " + std::to_string(c) + ".md";
      for (int round = 0; round < kRoundsPerClient; ++round) {
        JsonValue body;
        switch (round % 3) {
          case 0:
            body = {{"cmd", "note_list"}};
            break;
          case 1:
            body = {{"cmd", "search_query"}, {"args", {{"q", "marker" + std::to_string(c)}}}};
            break;
          default:
            body = {{"cmd", "note_save"},
                    {"args", {{"path", path}, {"content", note_text(c, round)}}}};
        }
        auto res = http.Post("/api/invoke", body.dump(), "application/json");
        if (res && res->status == 200) {
          ++answered;
          if (round % 3 == 1) {
            // Each client's own note is always found by its marker.
            const auto hits = JsonValue::parse(res->body);
            // The seed text and each saved text hold the same marker, so exactly one hit is
            // expected whichever version the search sees. A wrong hit counts as both answered and
            // failed.
            if (hits.size() != 1 || hits[0]["note"]["path"] != path) ++failed;
          }
        } else {
          ++failed;
        }
      }
    });
  }
  for (auto& t : clients) t.join();

  EXPECT_EQ(answered.load(), kClients * kRoundsPerClient);
  EXPECT_EQ(failed.load(), 0);
  for (int c = 0; c < kClients; ++c) {
    const std::string text =
        read_text(workspace("Default") / "Load" / ("Load " + std::to_string(c) + ".md"));
    // Rounds run from 0 to 39 and those with remainder 2 save, so the last save is round 38; round
    // 39 only lists.
    int last_save = -1;
    for (int round = 0; round < kRoundsPerClient; ++round) {
      if (round % 3 == 2) last_save = round;
    }
    EXPECT_NE(
        text.find("round " + std::to_string(last_save) + " marker" + std::to_string(c) + "\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("title: Load " + std::to_string(c)), std::string::npos);
  }
  EXPECT_EQ(read_text(workspace("Default") / "Keep.md"), keep_before);
  auto [status, body] = invoke(R"({"cmd":"note_list"})");
  ASSERT_EQ(status, 200);
  EXPECT_EQ(JsonValue::parse(body).size(), notes_before);
  // No temporary file is left behind.
  for (const auto& entry : fs::recursive_directory_iterator(workspace("Default") / "Load")) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

}  // namespace
}  // namespace kestro::test
