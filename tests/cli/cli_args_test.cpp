// The argument model every command shares, and the dash hint.
#include <gtest/gtest.h>

#include "cli/cli.hpp"
#include "cli/cli_args.hpp"

namespace kestro {
namespace {

TEST(CliArgs, ValueFlagsSwitchesAndPositionals) {
  const CliArgs args = {"a",      "--category", "--json", "-x",     "",   "--raw",
                        "--note", "n1",         "b",      "--note", "n2", "--workspace"};
  EXPECT_EQ(positional_args(args), (std::vector<std::string>{"a", "-x", "", "b"}));
  // The first occurrence counts; a swallowed word still counts as a switch.
  EXPECT_EQ(flag_value(args, "--category"), "--json");
  EXPECT_TRUE(has_flag(args, "--json"));
  EXPECT_EQ(flag_value(args, "--note"), "n1");
  // The last word has no value.
  EXPECT_EQ(flag_value(args, "--workspace"), std::nullopt);
  EXPECT_EQ(flag_value(args, "--port"), std::nullopt);
  EXPECT_FALSE(has_flag(args, "--force"));
  // A value flag swallows the next word even when it is a value flag.
  EXPECT_EQ(positional_args({"--port", "--bind", "x"}), (std::vector<std::string>{"x"}));
}

TEST(CliArgs, PaddingCountsCodePoints) {
  EXPECT_EQ(pad_right("caf\u00e9", 6), "caf\u00e9  ");
  EXPECT_EQ(pad_right("\u65e5\u672c", 3), "\u65e5\u672c ");  // no display width
  EXPECT_EQ(pad_right("longer", 3), "longer");
  EXPECT_EQ(pad_left("7", 4), "   7");
  EXPECT_EQ(pad_left("12345", 4), "12345");
}

TEST(CliArgs, SmartDashHint) {
  EXPECT_EQ(smart_dash_hint("\u2014json"), "--json");
  EXPECT_EQ(smart_dash_hint("\u2013force"), "--force");
  EXPECT_EQ(smart_dash_hint("\u2014\u00e9t\u00e9"), "--\u00e9t\u00e9");
  EXPECT_EQ(smart_dash_hint("\u2014"), std::nullopt);
  EXPECT_EQ(smart_dash_hint("\u20135"), std::nullopt);
  EXPECT_EQ(smart_dash_hint("\u2014\u00bd"), std::nullopt);  // other number
  EXPECT_EQ(smart_dash_hint("\u2014\u0663"), std::nullopt);  // Arabic-Indic digit
  EXPECT_EQ(smart_dash_hint("\u2014\u2167"), std::nullopt);  // Roman numeral
  EXPECT_EQ(smart_dash_hint("--json"), std::nullopt);
  EXPECT_EQ(smart_dash_hint("x\u2014json"), std::nullopt);
}

}  // namespace
}  // namespace kestro
