// The command-line entry: help, version, the dash check, the profile and vault, the outcome.
#include "cli/cli.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include <fmt/format.h>

#include "base/identity.hpp"
#include "base/text.hpp"
#include "cli/cli_commands.hpp"
#include "cli/cli_usage.hpp"
#include "config/config.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace {

constexpr std::array<std::string_view, 19> kCommandWords = {
    "-h",      "new",     "run",      "mcp",       "list",     "show",   "edit",
    "help",    "serve",   "rename",   "delete",    "import",   "search", "--help",
    "plugins", "version", "settings", "workspace", "--version"};

constexpr std::string_view kEmDash = "\u2014";
constexpr std::string_view kEnDash = "\u2013";

bool is_numeric_char(char32_t cp) {
  switch (g_unichar_type(static_cast<gunichar>(cp))) {
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

void print_usage(std::FILE* stream) {
  fmt::print(stream, "{}\n", kUsageText);
}

int reject_typographic_dash(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    const auto hint = smart_dash_hint(arg);
    if (!hint) continue;
    fmt::print(stderr, "error: '{}' is not a flag \u2014 did you mean '{}'?\n", arg, *hint);
    fmt::print(stderr,
               "note: a typographic dash (\u2013 or \u2014) is not the same as '--'; smart-dash\n");
    fmt::print(stderr,
               "      substitution in the editor that wrote your config is the usual cause.\n");
    return 2;
  }
  return 0;
}

// A first run saves the defaults so that the next one finds them.
void save_new_profile(const Profile& profile) {
  if (auto saved = save_profile(profile); saved) {
    log_info("profile",
             fmt::format("created profile at {}", path_to_text(config_dir() / kProfileFileName)));
  } else {
    log_error("profile", fmt::format("cannot create profile: {}", saved.error()));
  }
}

// Loads the profile, opens the vault and runs the command.
int run_command(const std::vector<std::string>& args) {
  ProfileLoad load = load_profile();
  if (load.error) {
    fmt::print(stderr, "error: {}\n", *load.error);
    fmt::print(stderr, "note: fix or remove profile.json, then run the command again.\n");
    return 1;
  }
  if (load.created) save_new_profile(load.profile);
  auto vault = init_vault(load.profile);
  if (!vault) {
    fmt::print(stderr, "error: {}\n", vault.error());
    return 1;
  }
  const CliArgs rest(args.begin() + 1, args.end());
  const Status status = cli_dispatch(args.front(), rest, std::move(*vault), load.profile);
  if (status) return 0;
  if (status.kind() == ErrorKind::usage) {
    print_usage(stderr);
    return 2;
  }
  fmt::print(stderr, "error: {}\n", status.error());
  return 1;
}

int run_cli(const std::vector<std::string>& args) {
  init_logger(config_dir() / "kestro.log");
  const std::string command = args.empty() ? std::string() : args.front();
  if (command == "-h" || command == "help" || command == "--help") {
    print_usage(stdout);
    return 0;
  }
  if (command == "version" || command == "--version") {
    fmt::print("kestro {}\n", kVersion);
    return 0;
  }
  if (const int status = reject_typographic_dash(args); status != 0) return status;
  return run_command(args);
}

}  // namespace

bool is_command_word(std::string_view word) {
  return std::find(kCommandWords.begin(), kCommandWords.end(), word) != kCommandWords.end();
}

std::optional<std::string> smart_dash_hint(std::string_view arg) {
  if (arg.size() <= 2) return std::nullopt;
  std::string_view rest;
  if (starts_with(arg, kEmDash)) {
    rest = arg.substr(kEmDash.size());
  } else if (starts_with(arg, kEnDash)) {
    rest = arg.substr(kEnDash.size());
  } else {
    return std::nullopt;
  }
  if (rest.empty()) return std::nullopt;
  std::size_t pos = 0;
  if (is_numeric_char(decode_utf8(rest, pos))) return std::nullopt;
  return "--" + std::string(rest);
}

namespace {

// A reader that went away wants nothing more, not even the reason.
int lost_output(int errnum, const char* message) {
  if (errnum != EPIPE) std::fprintf(stderr, "error: %s\n", message);
  return 1;
}

// The servers answer a lost reader themselves (the MCP loop just ends);
// every other command has printed all it will and must know it arrived.
bool is_one_shot(const std::vector<std::string>& args) {
  return args.empty() || (args.front() != "mcp" && args.front() != "serve");
}

int flush_output(int status) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
  // An earlier failed write leaves only the error flag behind.
  const int errnum = errno != 0 ? errno : EIO;
  const std::string message = fmt::format("cannot write to file: {}", std::strerror(errnum));
  return lost_output(errnum, message.c_str());
}

}  // namespace

int cli_run(const std::vector<std::string>& args) {
  int status = 1;
  try {
    status = run_cli(args);
  } catch (const std::system_error& ex) {
    // Output that cannot be written ends the run as an error instead of
    // aborting the process.
    return lost_output(ex.code().value(), ex.what());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "error: %s\n", ex.what());
    return 1;
  }
  return is_one_shot(args) ? flush_output(status) : status;
}

}  // namespace kestro
