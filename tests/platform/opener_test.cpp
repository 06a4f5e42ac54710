// The system opener: what a text comes to, real launches through GIO with a
// recording default application, and the file-manager request on a private
// session bus.
#include "platform/opener.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/text.hpp"
#include "platform/spawn.hpp"
#include "test_support.hpp"

namespace kestro::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every test process has its own XDG folders (tests/isolated.sh): the
// recorder becomes the default application of web addresses, folders and
// text files there, and writes each argument it gets as one line.
class SystemOpenerTest : public ::testing::Test {
 protected:
  // Each test gets a new folder and script, and both desktop files are rewritten to point at them.
  // The two XDG variables must be set, because a path cannot be built from the null that getenv
  // returns otherwise.
  void SetUp() override {
    const fs::path data = std::getenv("XDG_DATA_HOME");
    const fs::path config = std::getenv("XDG_CONFIG_HOME");
    log_ = dir_.path() / "launched.txt";
    const fs::path script = dir_.path() / "record.sh";
    // Appending keeps the lines of earlier launches in order, and the quoted "$@" keeps an
    // argument with blanks on one line. The log path sits in single quotes, so it must not contain
    // one.
    test::write_text(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                 log_.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    // Exec names the script directly, which is why it needs the execute bit. %u stands for a
    // single address or file, so one launch adds one line to the log.
    test::write_text(data / "applications/kestro-recorder.desktop",
                     "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                         " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;"
                         "inode/directory;text/plain;\n");
    // GIO looks up a URI scheme as the type x-scheme-handler/<scheme>, so web addresses need
    // entries of their own beside the folder and text types.
    test::write_text(config / "mimeapps.list",
                     "[Default Applications]\n"
                     "x-scheme-handler/http=kestro-recorder.desktop\n"
                     "x-scheme-handler/https=kestro-recorder.desktop\n"
                     "inode/directory=kestro-recorder.desktop\n"
                     "text/plain=kestro-recorder.desktop\n");
  }

  // The lines the recorder wrote, once `count` of them are there.
  std::vector<std::string> launched(std::size_t count) {
    // The recorder is a separate process that finishes in its own time, so the log is polled up to
    // 500 times, 10 ms apart: about five seconds. On a timeout the lines found so far come back,
    // and the caller has to check how many there are.
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
      pump_main_context();
      // Every round reads the whole log again, so lines kept from the round before would count
      // twice.
      lines.clear();
      const std::string text = test::read_text(log_);
      for (auto part : split(text, '\n')) {
        if (!part.empty()) lines.emplace_back(part);
      }
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(10ms);
    }
    return lines;
  }

  // No main loop runs in these tests, so replies and D-Bus calls bound for the default context are
  // dispatched only here. FALSE makes each step return at once when nothing is ready.
  static void pump_main_context() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  test::TempDir dir_;
  fs::path log_;
};

TEST_F(SystemOpenerTest, WhatATextComesTo) {
  // The relative rows resolve against the working folder, which belongs to the whole process. The
  // loop uses EXPECT, not ASSERT, so a failing row cannot skip the line that restores it.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_.path());
  // Only this file is given the execute bit; the launcher and the .exe have to be recognised
  // without it.
  test::write_text(dir_.path() / "run.sh", "#!/bin/sh\n");
  fs::permissions(dir_.path() / "run.sh", fs::perms::owner_all);
  test::write_text(dir_.path() / "launcher.Desktop", "[Desktop Entry]\n");
  test::write_text(dir_.path() / "setup.exe", "MZ");
  test::write_text(dir_.path() / "a b.txt", "text");
  fs::create_directories(dir_.path() / "Folder");
  const std::string base = file_uri(dir_.path());
  using A = OpenPlan::Action;
  const struct {
    std::string text;
    A action;
    std::string target;
  } cases[] = {
      {"https://example.com/a b?q=1", A::launch_uri, "https://example.com/a b?q=1"},
      {"http://", A::launch_uri, "http://"},
      {"HTTPS://example.com", A::launch_uri, base + "/HTTPS:/example.com"},
      {"-rf", A::launch_uri, base + "/-rf"},
      {"--help", A::launch_uri, base + "/--help"},
      {"a b.txt", A::launch_uri, base + "/a%20b.txt"},
      // What a path may hold stays; '%', '#' and '?' would change the URI.
      {"(a)+b&c=d,e'f!g.txt", A::launch_uri, base + "/(a)+b&c=d,e'f!g.txt"},
      {"100% #1?.txt", A::launch_uri, base + "/100%25%20%231%3F.txt"},
      {"Folder", A::launch_uri, base + "/Folder"},
      {(dir_.path() / "Folder/../a b.txt").string(), A::launch_uri, base + "/a%20b.txt"},
      {"run.sh", A::reveal, (dir_.path() / "run.sh").string()},
      {"launcher.Desktop", A::reveal, (dir_.path() / "launcher.Desktop").string()},
      {"setup.exe", A::reveal, (dir_.path() / "setup.exe").string()},
  };
  for (const auto& c : cases) {
    const OpenPlan plan = plan_open(c.text);
    EXPECT_EQ(plan.action, c.action) << c.text;
    EXPECT_EQ(plan.target, c.target) << c.text;
  }
  fs::current_path(cwd);
}

// The log is shared by all launches of one test, so the second launch is awaited as two lines and
// read at index 1.
TEST_F(SystemOpenerTest, LaunchesTheDefaultApplication) {
  ASSERT_TRUE(open_with_system("https://example.com/a b"));
  ASSERT_EQ(launched(1), std::vector<std::string>{"https://example.com/a b"});
  // The blank makes the two accepted forms differ: "My Folder" in the path, "My%20Folder" in the
  // URI.
  fs::create_directories(dir_.path() / "My Folder");
  ASSERT_TRUE(open_with_system((dir_.path() / "My Folder").string()));
  const auto lines = launched(2);
  ASSERT_EQ(lines.size(), 2u);
  // GIO hands a local file to the application as its path or as its URI.
  EXPECT_TRUE(lines[1] == (dir_.path() / "My Folder").string() ||
              lines[1] == file_uri(dir_.path() / "My Folder"))
      << lines[1];

  // Nothing registered for the type: GIO's own message, nothing started.
  test::write_text(dir_.path() / "blob.kestro-unknown", "\x01\x02");
  const Status none = open_with_system((dir_.path() / "blob.kestro-unknown").string());
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.error().empty());
  EXPECT_EQ(launched(2).size(), 2u);
}

// A private session bus that knows no services of its own.
class PrivateBus {
 public:
  // Starts the daemon and waits for its address. When the start fails, the address stays empty,
  // and the test has to check for that before using the bus.
  explicit PrivateBus(const fs::path& dir) {
    const fs::path config = dir / "bus.conf";
    // The policy lets any client own any name, which the test needs to pose as the file manager.
    // No service folder is listed, so the bus cannot start a real one on demand.
    test::write_text(
        config,
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig>"
        "<type>session</type><listen>unix:path=" +
            (dir / "bus").string() +
            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
            "</policy></busconfig>\n");
    // With --nofork the daemon stays the direct child, so the pid kept here is the one to signal
    // and wait for.
    auto child = spawn_piped(
        ProcessCommand{"dbus-daemon",
                       {"--config-file=" + config.string(), "--nofork", "--print-address"},
                       {},
                       {},
                       true});
    if (!child) return;
    pid_ = child->pid;
    // The read blocks until the daemon prints its address, and going byte by byte stops exactly at
    // the newline. A daemon that exits early ends the loop through end of file.
    std::string line;
    char c = 0;
    while (::read(child->out.get(), &c, 1) == 1 && c != '\n') line += c;
    // Held open: the daemon dies of a write to a closed pipe.
    out_ = std::move(child->out);
    err_ = std::move(child->err);
    address_ = line;
  }
  ~PrivateBus() {
    // Without this check a failed start would call kill with -1, which signals every process the
    // user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      [[maybe_unused]] auto status = wait_child(pid_);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  UniqueFd out_;
  UniqueFd err_;
  std::string address_;
};

struct FakeFileManager {
  std::vector<std::string> shown;
};

// GDBus calls this from the main context, so it runs on the test's own thread inside
// pump_main_context and the list needs no lock.
void on_file_manager_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                          const gchar* method, GVariant* parameters, GDBusMethodInvocation* call,
                          gpointer data) {
  auto* manager = static_cast<FakeFileManager*>(data);
  if (g_strcmp0(method, "ShowItems") == 0) {
    GVariantIter* items = nullptr;
    const gchar* startup = nullptr;
    // "as" hands out a new iterator that must be freed, while "&s" only borrows from the
    // parameters; emplace_back copies each URI before they go away.
    g_variant_get(parameters, "(as&s)", &items, &startup);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(items, "&s", &uri)) manager->shown.emplace_back(uri);
    g_variant_iter_free(items);
  }
  // Every call needs an answer, or the caller waits for its timeout; null stands for an empty
  // reply. This also gives up the invocation, so it must not be used afterwards.
  g_dbus_method_invocation_return_value(call, nullptr);
}

TEST_F(SystemOpenerTest, RevealAsksTheFileManagerElseOpensTheFolder) {
  PrivateBus bus(dir_.path());
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  const fs::path file = dir_.path() / "Notes/Plan note.md";
  test::write_text(file, "# Plan\n");

  // No file manager on the bus: its reply is an error, and the folder opens.
  reveal_in_file_manager(file);
  const auto lines = launched(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == (dir_.path() / "Notes").string() ||
              lines[0] == file_uri(dir_.path() / "Notes"))
      << lines[0];

  // A file manager on the bus gets the file's URI, and nothing else opens.
  GError* error = nullptr;
  // A connection apart from the one the opener uses. The message-bus flag makes it register with
  // the daemon, without which it could not request a name.
  GDBusConnection* service = g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(service, nullptr) << error->message;
  // GDBus takes the allowed methods and argument types from this description. The interface
  // belongs to the node, which is released at the end of the test.
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
      "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
      "<arg type='as' direction='in'/><arg type='s' direction='in'/></method>"
      "</interface></node>",
      nullptr);
  FakeFileManager manager;
  const GDBusInterfaceVTable vtable = {on_file_manager_call, nullptr, nullptr, {}};
  // An id of 0 means failure. The object is registered before the name is claimed, so whoever
  // finds the name also finds the object.
  ASSERT_GT(
      g_dbus_connection_register_object(service, "/org/freedesktop/FileManager1",
                                        node->interfaces[0], &vtable, &manager, nullptr, nullptr),
      0u);
  // The call is synchronous, so the bus has handled the claim before the next reveal. The reply
  // belongs to the test and has to be released.
  GVariant* owned = g_dbus_connection_call_sync(
      service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  g_variant_unref(owned);

  reveal_in_file_manager(file);
  // The fake manager is served by this thread's main context, so it gets the request only while
  // the context is pumped.
  for (int i = 0; i < 500 && manager.shown.empty(); ++i) {
    pump_main_context();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(manager.shown, std::vector<std::string>{file_uri(file)});
  // Leaves a wrongly started folder launch time to reach the log, which should still hold just the
  // one line from the first half.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(launched(1).size(), 1u);
  g_dbus_node_info_unref(node);
  g_object_unref(service);
}

}  // namespace
}  // namespace kestro::platform
