// Load on the two servers, bounded and on loopback, stopping by themselves:
// - the web mode under concurrent readers and writers loses no request,
//   answers none with a server error, loses no note, and its search index
//   agrees with the disk at the end (the same answers after vault_refresh);
// - the MCP server answers thousands of mixed request lines in order with
//   memory that stops growing.
// KESTRO_LOAD_SECONDS sets the web load's length (default 4, the short form;
// `make load` runs the long form), KESTRO_MCP_CALLS the MCP calls (default
// 3000).
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "serve_fixture.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- web mode ----------------------------------------------------------------

constexpr int kWriters = 4;
constexpr int kReaders = 4;
constexpr int kNotesPerWriter = 3;

std::string note_name(int writer, int k) {
  return "W" + std::to_string(writer) + "N" + std::to_string(k);
}

// Each saved text names its note and round and ends with a fixed line, so a
// reader can tell a whole note from a part of one.
std::string note_text(int writer, int k, int round) {
  std::string text = "---\ntitle: " + note_name(writer, k) + "\n---\n\n";
  text += "round" + std::to_string(round) + "x" + note_name(writer, k) + " common words\n";
  for (int i = 0; i < 200; ++i) text += "filler line " + std::to_string(i) + "\n";
  return text + "the end\n";
}

struct Tally {
  std::atomic<long> answered{0};
  std::atomic<long> lost{0};           // no answer at all
  std::atomic<long> server_errors{0};  // 5xx
  std::atomic<long> failed{0};         // an error answer or a wrong result
};

// Posts one command; answers its parsed body when it was answered with 200
// and no error.
std::optional<JsonValue> post(httplib::Client& http, const JsonValue& body, Tally& tally) {
  auto res = http.Post("/api/invoke", body.dump(), "application/json");
  if (!res) {
    ++tally.lost;
    return std::nullopt;
  }
  if (res->status >= 500) {
    ++tally.server_errors;
    return std::nullopt;
  }
  ++tally.answered;
  JsonValue value = JsonValue::parse(res->body, nullptr, false);
  if (res->status != 200 || value.is_discarded() ||
      (value.is_object() && value.contains("error"))) {
    ++tally.failed;
    std::fprintf(stderr, "failed: %s -> %d %s\n", body.dump().c_str(), res->status,
                 res->body.substr(0, 200).c_str());
    return std::nullopt;
  }
  return value;
}

// Hits as (path, score, snippets), sorted: what the index knows.
std::vector<std::string> hit_keys(const JsonValue& hits) {
  std::vector<std::string> keys;
  for (const auto& hit : hits)
    keys.push_back(hit["note"]["workspace"].dump() + hit["note"]["path"].dump() +
                   hit["score"].dump() + hit["snippets"].dump() + hit["note"]["title"].dump());
  std::sort(keys.begin(), keys.end());
  return keys;
}

class WebLoad : public ServeVault {};

TEST_F(WebLoad, ReadersAndWritersLoseNothingAndTheIndexAgreesWithTheDisk) {
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kNotesPerWriter; ++k)
      write_text(workspace("Default") / "Load" / (note_name(w, k) + ".md"), note_text(w, k, -1));
  for (int i = 0; i < 20; ++i)
    write_note("Default", "Still/S" + std::to_string(i) + ".md", "S" + std::to_string(i), "still",
               "2024-05-02", "Still note " + std::to_string(i) + " links [[W0N0]] common words.\n");
  start_server();

  const auto seconds = std::chrono::seconds(env_number("KESTRO_LOAD_SECONDS", 4));
  const auto deadline = Clock::now() + seconds;
  Tally tally;
  std::atomic<long> saves{0}, creates{0}, reads{0};
  std::vector<int> last_round(kWriters * kNotesPerWriter, -1);
  std::vector<int> created(kWriters, 0);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      auto http = client();
      http.set_keep_alive(true);
      for (int round = 0; Clock::now() < deadline; ++round) {
        const int k = round % kNotesPerWriter;
        const std::string path = "Load/" + note_name(w, k) + ".md";
        if (post(http,
                 {{"cmd", "note_save"},
                  {"args", {{"path", path}, {"content", note_text(w, k, round)}}}},
                 tally)) {
          last_round[w * kNotesPerWriter + k] = round;
          ++saves;
        }
        if (round % 10 == 9) {
          const std::string name = "C" + std::to_string(w) + "x" + std::to_string(created[w]);
          if (post(http, {{"cmd", "note_create"}, {"args", {{"name", name}, {"category", "New"}}}},
                   tally)) {
            ++created[w];
            ++creates;
          }
        }
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      auto http = client();
      http.set_keep_alive(true);
      std::mt19937 rng(static_cast<unsigned>(r + 1));
      for (int round = 0; Clock::now() < deadline; ++round) {
        const int w = static_cast<int>(rng() % kWriters);
        const int k = static_cast<int>(rng() % kNotesPerWriter);
        const std::string path = "Load/" + note_name(w, k) + ".md";
        switch (round % 5) {
          case 0: {
            // A note being rewritten reads whole: its own title, its end line.
            auto note = post(http, {{"cmd", "note_read"}, {"args", {{"path", path}}}}, tally);
            if (note) {
              const std::string raw = (*note)["raw"].get<std::string>();
              if ((*note)["meta"]["title"] != note_name(w, k) || !raw.ends_with("the end\n") ||
                  raw.find("title: " + note_name(w, k) + "\n") == std::string::npos) {
                ++tally.failed;
                std::fprintf(stderr, "partial note %s\n", path.c_str());
              }
            }
            break;
          }
          case 1:
            post(http, {{"cmd", "note_list"}}, tally);
            break;
          case 2: {
            auto hits = post(
                http, {{"cmd", "search_query"}, {"args", {{"q", "x" + note_name(w, k)}}}}, tally);
            // The note is always found under its unique word, exactly once.
            if (hits && (hits->size() != 1 || (*hits)[0]["note"]["path"] != path)) {
              ++tally.failed;
              std::fprintf(stderr, "search for %s: %s\n", path.c_str(), hits->dump().c_str());
            }
            break;
          }
          case 3:
            post(http, {{"cmd", "get_note_graph"}}, tally);
            break;
          default:
            post(http, {{"cmd", "note_link_graph"}}, tally);
        }
        ++reads;
      }
    });
  }
  for (auto& t : threads) t.join();

  std::printf(
      "web load: %lld s, %d writers, %d readers: %ld answered (%ld saves, %ld creates, "
      "%ld reads), %ld lost, %ld server errors, %ld failed\n",
      static_cast<long long>(seconds.count()), kWriters, kReaders, tally.answered.load(),
      saves.load(), creates.load(), reads.load(), tally.lost.load(), tally.server_errors.load(),
      tally.failed.load());
  EXPECT_EQ(tally.lost.load(), 0);
  EXPECT_EQ(tally.server_errors.load(), 0);
  EXPECT_EQ(tally.failed.load(), 0);
  EXPECT_GT(saves.load(), 0);

  // No note lost: each writer's notes hold their last saved round; every
  // created note and every untouched one is there.
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kNotesPerWriter; ++k) {
      const int round = last_round[w * kNotesPerWriter + k];
      if (round < 0) continue;
      const std::string text = read_text(workspace("Default") / "Load" / (note_name(w, k) + ".md"));
      EXPECT_NE(text.find("round" + std::to_string(round) + "x" + note_name(w, k) + " "),
                std::string::npos)
          << note_name(w, k);
      EXPECT_TRUE(text.ends_with("the end\n")) << note_name(w, k);
    }
    for (int c = 0; c < created[w]; ++c)
      EXPECT_TRUE(fs::exists(workspace("Default") / "New" /
                             ("C" + std::to_string(w) + "x" + std::to_string(c) + ".md")));
  }

  // The index agrees with the disk: the same answers before and after a
  // fresh reading of the vault.
  auto http = client();
  Tally check;
  std::vector<std::string> queries = {"common",       "words",         "still",      "tag:still",
                                      "category:new", "filler -still", "\"the end\""};
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kNotesPerWriter; ++k) queries.push_back("x" + note_name(w, k));
  std::vector<std::vector<std::string>> before;
  for (const auto& q : queries) {
    auto hits = post(http, {{"cmd", "search_query"}, {"args", {{"q", q}}}}, check);
    ASSERT_TRUE(hits) << q;
    before.push_back(hit_keys(*hits));
  }
  ASSERT_TRUE(post(http, {{"cmd", "vault_refresh"}}, check));
  for (std::size_t i = 0; i < queries.size(); ++i) {
    auto hits = post(http, {{"cmd", "search_query"}, {"args", {{"q", queries[i]}}}}, check);
    ASSERT_TRUE(hits) << queries[i];
    EXPECT_EQ(hit_keys(*hits), before[i]) << queries[i];
  }
}

// ---- MCP -------------------------------------------------------------------

// `kestro mcp` with its standard input and output as pipes.
class McpProcess {
 public:
  bool start(const std::vector<std::string>& args) {
    std::vector<std::string> full = {"mcp"};
    full.insert(full.end(), args.begin(), args.end());
    return process_.start(
        full, {ChildStream::piped(), ChildStream::piped(), ChildStream::null(), {}, {}});
  }

  bool send(const std::string& line) { return process_.write_in(line); }

  // The next answer line, waiting at most 30 s.
  std::optional<std::string> read_line() {
    return process_.read_out_line(std::chrono::seconds(30));
  }

  // Resident memory in KiB, from /proc.
  long rss_kib() const {
    std::ifstream status("/proc/" + std::to_string(process_.pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return -1;
  }

  // Closes the input and waits for the exit status.
  int finish() {
    process_.close_in();
    const int status = process_.wait();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  KestroProcess process_;
};

std::string tool_call(int id, const std::string& name, const JsonValue& arguments) {
  JsonValue request = {{"jsonrpc", "2.0"},
                       {"id", id},
                       {"method", "tools/call"},
                       {"params", {{"name", name}, {"arguments", arguments}}}};
  return request.dump() + "\n";
}

class McpLoad : public CliVault {};

TEST_F(McpLoad, ThousandsOfMixedCallsAnsweredInOrderInBoundedMemory) {
  write_text(test_config_dir() / "profile.json",
             "{\"vaultPath\": \"" + vault_.string() +
                 "\", \"theme\": \"fluent-blue\", \"editorFontSize\": 14, \"logLevel\": \"info\", "
                 "\"activeWorkspace\": \"Default\", \"mcpAllowedWorkspaces\": [\"Default\"]}");
  for (int i = 0; i < 30; ++i)
    write_note("Default", "Topic/T" + std::to_string(i) + ".md", "T" + std::to_string(i), "topic",
               "2024-05-02",
               "Topic " + std::to_string(i) + " links [[T" + std::to_string((i + 1) % 30) +
                   "]] and shared words.\n");
  McpProcess mcp;
  ASSERT_TRUE(mcp.start({"--read-write"}));

  const int calls = env_number("KESTRO_MCP_CALLS", 3000);
  long rss_at_quarter = 0;
  long rss_peak = 0;
  int answered = 0, errors = 0, notifications = 0;
  const auto start = Clock::now();
  ASSERT_TRUE(mcp.send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})"
                       "\n"));
  ASSERT_TRUE(mcp.read_line());
  for (int id = 1; id <= calls; ++id) {
    const std::string topic = "Topic/T" + std::to_string(id % 30) + ".md";
    std::string line;
    switch (id % 10) {
      case 0:
        line = tool_call(id, "list_notes", JsonValue::object());
        break;
      case 1:
        line = tool_call(id, "read_note", {{"path", topic}});
        break;
      case 2:
        line = tool_call(id, "search_notes", {{"query", "shared words"}});
        break;
      case 3:
        line = tool_call(id, "get_backlinks", {{"path", topic}});
        break;
      case 4:
        line = tool_call(id, "get_outgoing_links", {{"path", topic}});
        break;
      case 5:
        line = tool_call(id, "impact_analysis", {{"path", topic}});
        break;
      case 6:
        line = tool_call(id, "write_note",
                         {{"path", "Scratch/S" + std::to_string(id % 7) + ".md"},
                          {"content", "---\ntitle: S" + std::to_string(id % 7) + "\n---\n\nround " +
                                          std::to_string(id) + "\n"}});
        break;
      case 7:
        line = tool_call(id, "get_note_graph", JsonValue::object());
        break;
      case 8:
        // A notification gets no answer, a broken line gets a parse error
        // (with id null), then the request itself.
        line = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
               "\n";
        line += "{broken\n";
        line += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
                R"(,"method":"tools/list"})"
                "\n";
        ++notifications;
        break;
      default:
        line = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
               R"(,"method":"no/such"})"
               "\n";
    }
    ASSERT_TRUE(mcp.send(line));
    if (id % 10 == 8) {
      const auto parse = mcp.read_line();
      ASSERT_TRUE(parse);
      EXPECT_EQ(JsonValue::parse(*parse)["id"], nullptr);
    }
    const auto answer = mcp.read_line();
    ASSERT_TRUE(answer) << "no answer to request " << id;
    const JsonValue value = JsonValue::parse(*answer);
    ASSERT_EQ(value["id"], id) << *answer;
    ++answered;
    if (value.contains("error") ||
        (value.contains("result") && value["result"].contains("isError")))
      ++errors;
    if (id == calls / 4) rss_at_quarter = mcp.rss_kib();
    if (id > calls / 4) rss_peak = std::max(rss_peak, mcp.rss_kib());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(mcp.finish(), 0);
  std::printf(
      "mcp load: %d calls answered in order in %.1f s (%d with an error answer, %d "
      "notifications and %d broken lines); RSS %ld KiB after a quarter, at most %ld KiB "
      "after\n",
      answered, seconds, errors, notifications, notifications, rss_at_quarter, rss_peak);
  EXPECT_EQ(answered, calls);
  // The no/such calls and nothing else answer with an error.
  EXPECT_EQ(errors, calls / 10);
  // Memory stops growing once the server has seen every kind of call.
  EXPECT_LT(rss_peak - rss_at_quarter, 16 * 1024);
}

}  // namespace
}  // namespace kestro::test
