#include <gtest/gtest.h>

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
  const fs::path log = dir.path() / "cfg" / "kestro.log";
  init_logger(log);
  log_message("warn", "vault", "say \"hi\"\n\x01");
  const std::string text = test::read_text(log);
  ASSERT_EQ(text.back(), '\n');
  EXPECT_NE(text.find(R"(,"level":"warn","source":"vault","message":"say \"hi\"\n\u0001"})"),
            std::string::npos);
  EXPECT_EQ(text.substr(0, 7), R"({"ts":")");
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
      text += R"({"ts":"1","level":"info","source":"s","message":"m","extra":1})" "\r\n";
    else if (i == 800)
      text += R"({"ts":"1","level":"info","message":"no source"})" "\n";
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

TEST_F(LoggerTest, ConcurrentAppendsKeepLinesWhole) {
  const fs::path log = dir.path() / "kestro.log";
  init_logger(log);
  std::vector<std::thread> threads;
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
