/*
 * Checks the logger both ways: log_message feeds the in-memory history and the log file, and
 * init_logger turns an existing file back into history. Both the history and the chosen file are
 * shared by the whole process, so a test that loads several files resets the logger before each
 * one. A prepared file must be complete before init_logger is called, because the old lines are
 * read back by then.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "config/logger.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

class LoggerTest : public test::LogTest {
 protected:
  test::TempDir dir;
};

// One message more than the limit is logged, so the oldest, "1", drops out and "2" becomes the
// front.
TEST_F(LoggerTest, HistoryKeepsTheLast500) {
  for (int i = 1; i <= 501; ++i) log_message("info", "vault", std::to_string(i));
  auto history = log_history_snapshot();
  ASSERT_EQ(history.size(), 500u);
  EXPECT_EQ(history.front().message, "2");
  EXPECT_EQ(history.back().message, "501");
}

TEST_F(LoggerTest, WithoutInitNoFileIsWritten) {
  log_message("debug", "x", "kept");
  EXPECT_EQ(log_history_snapshot().back().level, "debug");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(LoggerTest, LineFormatAndRecreatedFile) {
  // The cfg folder does not exist yet, so the logger has to create it along with the file.
  const fs::path log = dir.path() / "cfg" / "kestro.log";
  init_logger(log);
  log_message("warn", "vault", "say \"hi\"\n\x01");
  const std::string text = test::read_text(log);
  ASSERT_EQ(text.back(), '\n');
  // The line break must be escaped, since a raw one would split this entry into two lines of the
  // file.
  EXPECT_NE(text.find(R"(,"level":"warn","source":"vault","message":"say \"hi\"\n\u0001"})"),
            std::string::npos);
  EXPECT_EQ(text.substr(0, 7), R"({"ts":")");
  // With the file removed under a running logger, the next message has to create it again, holding
  // that one line.
  fs::remove(log);
  log_message("info", "vault", "again");
  const std::string again = test::read_text(log);
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 1);
}

TEST_F(LoggerTest, ReadBackTakesTheLast500LinesAndSkipsInvalidOnes) {
  const fs::path log = dir.path() / "kestro.log";
  std::string text;
  for (int i = 1; i <= 1000; ++i) {
    if (i == 600)
      text += "not json\n";
    else if (i == 700)
      text += R"({"ts":"1","level":"info","source":"s","message":"m","extra":1})"
              "\r\n";
    else if (i == 800)
      text += R"({"ts":"1","level":"info","message":"no source"})"
              "\n";
    else
      text += R"({"ts":"00:00:00","level":"info","source":"s","message":")" + std::to_string(i) +
              "\"}\n";
  }
  test::write_text(log, text);
  init_logger(log);
  auto history = log_history_snapshot();
  ASSERT_EQ(history.size(), 498u);
  EXPECT_EQ(history.front().message, "501");
  EXPECT_EQ(history.back().message, "1000");
  EXPECT_TRUE(std::any_of(history.begin(), history.end(),
                          [](const LogEntry& e) { return e.message == "m"; }));
}

TEST_F(LoggerTest, ReadBackForms) {
  const fs::path log = dir.path() / "kestro.log";
  // Two forms pass: an array of four strings in the order ts, level, source, message, and an
  // object with its keys in any order. A repeated key, a short array, a number for ts, an empty
  // line, trailing text and a NUL byte each cost just their own line. The byte FF ends the
  // reading, so the valid array after it is not loaded.
  test::write_text(
      log, std::string(R"(["a","b","c","d"])") + "\n" +
               R"( {"message":"m","source":"s","level":"l","ts":"t"} )" + "\n" +
               R"({"ts":"t","ts":"t","level":"l","source":"s","message":"dup"})" + "\n" +
               R"(["a","b","c"])" + "\n" + R"({"ts":1,"level":"l","source":"s","message":"m"})" +
               "\n\n" + R"({"ts":"t","level":"l","source":"s","message":"m"} x)" + "\n" +
               R"({"ts":"t","level":"l","source":"s","message":"nul"})" + std::string(1, '\0') +
               "text after\n" + "[\"bad\xff\"]\n" + R"(["after","bad","utf","8"])");
  init_logger(log);
  auto history = log_history_snapshot();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].ts, "a");
  EXPECT_EQ(history[0].message, "d");
  EXPECT_EQ(history[1].level, "l");
}

// Where reading stops and which lines are the last 500, for texts whose
// cut lies far from the end, on a line break, or in a last piece; long
// lines put the last 500 across many blocks of the reader, and one line
// is longer than a block.
TEST_F(LoggerTest, ReadBackStopsAtTheFirstLineThatIsNotUtf8) {
  const auto entry = [](int i) {
    return R"({"ts":"t","level":"info","source":"s","message":")" + std::to_string(i) + "\"}";
  };
  const auto lines = [&](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += entry(i) + "\n";
    return text;
  };
  const auto long_entry = [](int i, std::size_t width) {
    return R"({"ts":")" + std::string(width, 't') + R"(","level":"info","source":"s","message":")" +
           std::to_string(i) + "\"}\n";
  };
  const auto long_lines = [&](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += long_entry(i, 300);
    return text;
  };
  struct Case {
    std::string text;
    std::size_t size;
    std::string first;
    std::string last;
  };
  const Case cases[] = {
      {lines(1, 299) + "\xC3\n" + lines(301, 1000), 299, "1", "299"},
      {lines(1, 600) + entry(601) + "\xE2\x82\n" + lines(602, 700), 500, "101", "600"},
      {lines(1, 10) + entry(11), 11, "1", "11"},
      {"\xFF" + lines(1, 10), 0, "", ""},
      {lines(1, 10) + std::string(495, '\n'), 5, "6", "10"},
      {lines(1, 3) + "\xF0\x9F\x98\x80\n" + lines(4, 5), 5, "1", "5"},
      {long_lines(1, 2000), 500, "1501", "2000"},
      {long_lines(1, 1199) + "\xC3\n" + long_lines(1201, 2000), 500, "700", "1199"},
      {lines(1, 3) + long_entry(4, 200000) + lines(5, 6), 6, "1", "6"},
      {long_entry(1, 200000) + "\xFF\n", 1, "1", "1"},
  };
  for (const Case& c : cases) {
    // Without the reset, entries loaded by the case before could be counted with this one's.
    reset_logger_for_tests();
    const fs::path log = dir.path() / "kestro.log";
    test::write_text(log, c.text);
    init_logger(log);
    const auto history = log_history_snapshot();
    ASSERT_EQ(history.size(), c.size) << c.first << ".." << c.last;
    // An empty history has no front or back to look at.
    if (c.size == 0) continue;
    EXPECT_EQ(history.front().message, c.first);
    EXPECT_EQ(history.back().message, c.last);
  }
}

// Lines in the logger's own form are read without the JSON parser; those
// close to it must still read as JSON reads them.
TEST_F(LoggerTest, PlainLinesReadAsJsonReadsThem) {
  const std::string head = R"({"ts":"t","level":"l","source":"s","message":)";
  struct Case {
    std::string line;
    std::optional<std::string> message;  // none: the line is refused
  };
  // The refused lines differ from an accepted one by a single detail, such as a raw tab inside a
  // string, a trailing comma or a form feed, which JSON does not count as whitespace.
  const Case cases[] = {
      {head + R"("caf\u00e9 \"q\" \\")" + "}", "caf\xC3\xA9 \"q\" \\"},
      {head + "\"caf\xC3\xA9\"}", "caf\xC3\xA9"},
      {head + "\"\"}", ""},
      {head + "\"m\"} ", "m"},
      {head + "\"a\tb\"}", std::nullopt},
      {head + "\"bad\xFF\"}", std::nullopt},
      {head + "\"m\"}x", std::nullopt},
      {head + "\"m\"", std::nullopt},
      {head + R"("m","ts":"u"})", std::nullopt},
      {R"({"ts":"t","source":"s","level":"l","message":"m"})", "m"},
      {" {\"ts\": \"t\", \"level\" :\"l\",\t\"source\": \"s\",\r\n\"message\": \"m\" } ", "m"},
      {R"({"ts": "t", "level": "l", "source": "s", "message": "m",})", std::nullopt},
      {R"({"ts": "t", "level": "l", "source": "s" "message": "m"})", std::nullopt},
      {"{\"ts\": \"t\", \"level\": \"l\", \"source\": \"s\", \"message\": \"m\"}\f", std::nullopt},
  };
  for (const Case& c : cases) {
    LogEntry entry;
    ASSERT_EQ(parse_log_line(c.line, entry), c.message.has_value()) << c.line;
    if (c.message) {
      EXPECT_EQ(entry.message, *c.message) << c.line;
    }
  }
  // Each message is written and read back. The tab must come out escaped, because a raw one is
  // refused above.
  for (const std::string message :
       {"plain", "with \"quotes\"", "back\\slash", "tab\there", "\x01", "caf\xC3\xA9", ""}) {
    const LogEntry written{"12:00:00", "warn", "vault", message};
    LogEntry read;
    ASSERT_TRUE(parse_log_line(log_entry_to_json(written), read)) << message;
    EXPECT_EQ(read.ts, written.ts);
    EXPECT_EQ(read.level, written.level);
    EXPECT_EQ(read.source, written.source);
    EXPECT_EQ(read.message, written.message);
  }
}

TEST_F(LoggerTest, ConcurrentAppendsKeepLinesWhole) {
  const fs::path log = dir.path() / "kestro.log";
  init_logger(log);
  std::vector<std::thread> threads;
  // Each thread repeats its own letter, so mixed writes would show up as broken lines. The total
  // of 4 times 200 is counted in the file, since the history stops at 500.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) log_message("info", "t", std::string(300, 'a' + t));
    });
  for (auto& th : threads) th.join();
  std::istringstream in(test::read_text(log));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    LogEntry e;
    ASSERT_TRUE(parse_log_line(line, e)) << line;
    ++count;
  }
  EXPECT_EQ(count, 800);
}

}  // namespace
}  // namespace kestro
