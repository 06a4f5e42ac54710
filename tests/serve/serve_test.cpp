// The web server through the real executable on a loopback port: the
// interface's files, the workspace's files, the token, the host and
// cross-site checks, the body cap and binding.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>

#include <gtest/gtest.h>

#include "serve/serve.hpp"
#include "serve_fixture.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// One GET and the answer expected for it. Since an empty body means "not compared", a case cannot
// demand an empty body; the tests that need one check it directly.
struct GetCase {
  std::string target;
  int status;
  std::string type;
  std::string body;  // compared when not empty
};

// What a browser may do with an answer: the page and its files run only
// the program's own scripts; a vault file opened by itself runs none.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; connect-src 'self'; img-src 'self' https: data:; "
    "style-src 'self' 'unsafe-inline'; font-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";
// default-src 'none' also covers scripts, and sandbox without allowances blocks them a second time
// and puts the opened file in an origin of its own, away from the page's.
constexpr const char* kVaultFilePolicy =
    "default-src 'none'; img-src 'self' data:; style-src 'unsafe-inline'; sandbox";

// Runs a tokenless server on a vault whose file names each exercise one rule of the asset route;
// expect_get holds the header checks that apply to every plain GET, whatever its status.
class ServeFiles : public ServeVault {
 protected:
  void SetUp() override {
    ServeVault::SetUp();
    write_note("Default", "Plan.md", "Plan", "", "2024-05-02", "Body.\n");
    // The space in the name lets the same file be asked for as "a+b" and as "a%20b".
    write_text(workspace("Default") / "_attachements" / "a b.png", "PNGDATA");
    write_text(workspace("Default") / "caf\u00e9.gif", "GIF");
    // "%zz" is not a valid escape, so this file is reached only if the decoder leaves malformed
    // escapes as they are.
    write_text(workspace("Default") / "50%zz.txt", "percent");
    // This file really exists beside the workspace folders, so a 400 for "../secret.txt" comes
    // from the path rule and not from a missing file.
    write_text(vault_ / "Workspaces" / "secret.txt", "outside");
    // A folder that exists must answer 404 exactly as a missing file does.
    fs::create_directories(workspace("Default") / "folder");
    start_server();
  }

  // Interface files the browser may keep, asking each time whether they
  // changed; everything else is never stored.
  void expect_get(const GetCase& c, bool interface_file = false) {
    auto cl = client();
    auto res = cl.Get(c.target.c_str());
    // The result is empty when no answer arrived, and reading through it would then be undefined.
    // ASSERT leaves only this helper, so the caller's loop still goes on to its remaining cases.
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.target;
    if (!c.body.empty()) {
      EXPECT_EQ(res->body, c.body) << c.target;
    }
    EXPECT_EQ(res->get_header_value("Referrer-Policy"), "no-referrer") << c.target;
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << c.target;
    // The prefix decides, not the outcome: a 400 or 404 from /api/asset must carry the vault file
    // policy too, while the 404 for GET /api/invoke carries the page's.
    const bool vault_file = c.target.rfind("/api/asset", 0) == 0;
    // The value lookup returns only the first header of that name, so the count is checked apart.
    // A browser enforces all the policies it receives, and a second one would change what the page
    // may do.
    EXPECT_EQ(res->get_header_value_count("Content-Security-Policy"), 1u) << c.target;
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
              vault_file ? kVaultFilePolicy : kPagePolicy)
        << c.target;
    // Both conditions are needed: "/app.js" may be kept, but "/fonts", also asked with
    // interface_file true, is a 404 and must be no-store without a tag.
    const bool kept = interface_file && c.status == 200;
    EXPECT_EQ(res->get_header_value("Cache-Control"), kept ? "no-cache" : "no-store") << c.target;
    EXPECT_EQ(res->get_header_value_count("Cache-Control"), 1u) << c.target;
    EXPECT_EQ(res->has_header("ETag"), kept) << c.target;
  }
};

// Header values are compared as exact text, so the upper-case UTF-8 here matters: error texts use
// it, while the interface files are sent with a lower-case "utf-8".
constexpr const char* kText = "text/plain; charset=UTF-8";

TEST_F(ServeFiles, BannerShowsTheAddress) {
  // A fatal check, because the lines below index into the list. A server without a token prints
  // the address and the warning and nothing more.
  ASSERT_EQ(server_.lines().size(), 2u);
  EXPECT_EQ(server_.lines()[0],
            "Kestro web server listening on http://127.0.0.1:" + std::to_string(port_));
  EXPECT_EQ(server_.lines()[1],
            "No access token set (--token to require one). Anyone who can reach this address "
            "can read/write your vault.");
}

TEST_F(ServeFiles, InterfaceFiles) {
  // Expected bytes are read from the source tree, so what the server sends must equal those files
  // byte for byte.
  const std::string page = read_text(fs::path(KESTRO_SOURCE_DIR) / "ui" / "index.html");
  const std::string script = read_text(fs::path(KESTRO_SOURCE_DIR) / "ui" / "app.js");
  // The query plays no part in finding a file, and empty path segments are dropped:
  // "/fonts//OFL.txt/" finds "/fonts/OFL.txt". Otherwise the name must match exactly, in case and
  // in folder, and an escaped dot does not stand for a dot. Extensions without a type of their
  // own, such as .txt, go out as application/octet-stream.
  const std::vector<GetCase> cases = {
      {"/", 200, "text/html; charset=utf-8", page},
      {"/index.html", 200, "text/html; charset=utf-8", page},
      {"/?token=x", 200, "text/html; charset=utf-8", page},
      {"/app.js", 200, "text/javascript; charset=utf-8", script},
      {"//app.js", 200, "text/javascript; charset=utf-8", script},
      {"/app.css", 200, "text/css; charset=utf-8", ""},
      {"/release-notes.json", 200, "application/json", ""},
      {"/fonts/OFL.txt", 200, "application/octet-stream", ""},
      {"/fonts//OFL.txt/", 200, "application/octet-stream", ""},
      {"/fonts", 404, kText, "not found"},
      {"/Index.html", 404, kText, "not found"},
      {"/OFL.txt", 404, kText, "not found"},
      {"/app%2Ejs", 404, kText, "not found"},
      {"/api/invoke", 404, kText, "not found"},
  };
  for (const auto& c : cases) expect_get(c, true);
}

// A browser that holds a file sends its tag back and gets a bodiless 304
// while the file is unchanged; any other tag gets the bytes again.
TEST_F(ServeFiles, InterfaceFilesAreRevalidated) {
  auto cl = client();
  auto first = cl.Get("/app.js");
  ASSERT_TRUE(first);
  const std::string tag = first->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  // Tags must differ between files; otherwise a tag held for one could be taken as proof that
  // another is unchanged.
  EXPECT_NE(cl.Get("/app.css")->get_header_value("ETag"), tag);
  struct Case {
    std::string if_none_match;
    int status;
  };
  // A match may be the tag itself, its weak form with W/, one entry of a list, or "*". The last
  // case drops the final character inside the quotes, so a tag "abcd" would become "abc": a
  // well-formed near miss that must still get the whole file.
  const std::vector<Case> cases = {
      {tag, 304}, {"W/" + tag, 304},  {"\"other\", " + tag, 304},
      {"*", 304}, {"\"other\"", 200}, {tag.substr(0, tag.size() - 2) + "\"", 200},
  };
  for (const auto& c : cases) {
    auto res = cl.Get("/app.js", {{"If-None-Match", c.if_none_match}});
    ASSERT_TRUE(res) << c.if_none_match;
    EXPECT_EQ(res->status, c.status) << c.if_none_match;
    // The 304 repeats the tag and the caching rule, so the browser's stored copy stays subject to
    // the same check next time.
    EXPECT_EQ(res->get_header_value("ETag"), tag) << c.if_none_match;
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << c.if_none_match;
    EXPECT_EQ(res->body, c.status == 304 ? "" : first->body) << c.if_none_match;
  }
  // The commands' answers are never kept, whatever the browser sends.
  auto answer = cl.Post("/api/invoke", {{"If-None-Match", "*"}}, R"({"cmd":"workspace_active"})",
                        "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(answer->has_header("ETag"));
}

// Compressing at the library's Brotli quality takes seconds for the large
// files and answers: every body goes out as it is, whatever the browser
// accepts.
TEST_F(ServeFiles, BodiesAreNeverCompressed) {
  const std::string script = read_text(fs::path(KESTRO_SOURCE_DIR) / "ui" / "app.js");
  const httplib::Headers accepts = {{"Accept-Encoding", "gzip, deflate, br, zstd"}};
  auto cl = client();
  // One interface file and one vault file here, and a command's answer after the loop, cover the
  // three kinds of body the server sends.
  for (const std::string target : {"/app.js", "/api/asset?path=Plan.md"}) {
    auto res = cl.Get(target.c_str(), accepts);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(res->status, 200) << target;
    // An HTTP client may unpack a compressed body by itself, so comparing bytes would not reveal
    // compression; the header does.
    EXPECT_FALSE(res->has_header("Content-Encoding")) << target;
    if (target == "/app.js") {
      EXPECT_EQ(res->body, script);
    }
  }
  auto answer = cl.Post("/api/invoke", accepts, R"({"cmd":"note_list"})", "application/json");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_FALSE(answer->has_header("Content-Encoding"));
  // Plain JSON text is expected: an array with at least one object in it, since Plan.md is in the
  // workspace.
  EXPECT_EQ(answer->body.substr(0, 2), "[{");
}

TEST_F(ServeFiles, WorkspaceFiles) {
  const std::string bad = "invalid note path: ";
  // The value is decoded first and judged afterwards, so "%2e%2e%2F" is refused like "../" and the
  // message shows the decoded path. A backslash counts as a separator too. The key is
  // case-sensitive, and an absent key ("missing path") differs from an empty value, which is an
  // invalid path with nothing after the colon.
  const std::vector<GetCase> cases = {
      {"/api/asset?path=_attachements%2Fa+b.png", 200, "image/png", "PNGDATA"},
      {"/api/asset?path=_attachements/a%20b.png", 200, "image/png", "PNGDATA"},
      {"/api/asset?x&path=caf%C3%A9.gif", 200, "image/gif", "GIF"},
      {"/api/asset?path=50%zz.txt", 200, "application/octet-stream", "percent"},
      {"/api/asset?path=Plan.md", 200, "application/octet-stream", ""},
      {"/api/asset?path=folder", 404, kText, "not found"},
      {"/api/asset?path=missing.png", 404, kText, "not found"},
      {"/api/asset", 400, kText, "missing path"},
      {"/api/asset?Path=Plan.md", 400, kText, "missing path"},
      {"/api/asset?path=..%2Fsecret.txt", 400, kText, bad + "../secret.txt"},
      {"/api/asset?path=%2e%2e%2Fsecret.txt", 400, kText, bad + "../secret.txt"},
      {"/api/asset?path=..%5Csecret.txt", 400, kText, bad + "..\\secret.txt"},
      {"/api/asset?path=%2Fetc%2Fpasswd", 400, kText, bad + "/etc/passwd"},
      {"/api/asset?path=", 400, kText, bad},
  };
  for (const auto& c : cases) expect_get(c);

  auto cl = client();
  auto res = cl.Get("/api/asset?path=_attachements%2Fa+b.png");
  ASSERT_TRUE(res);
  // Any method reaches the files.
  res = cl.Post("/api/asset?path=caf%C3%A9.gif", "", "text/plain");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "GIF");
  // A NUL byte never reaches the file system.
  res = cl.Get("/api/asset?path=Plan.md%00.png");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  // The length is given because a C string would end at the NUL: 19 characters of prefix, 7 of
  // "Plan.md", the NUL and 4 of ".png" make 31. The message must carry the whole path, NUL
  // included.
  EXPECT_EQ(res->body, std::string("invalid note path: Plan.md\0.png", 31));
}

TEST_F(ServeFiles, HostAndCrossSiteChecks) {
  struct Case {
    httplib::Headers headers;
    int status;
    std::string body;
  };
  const std::string self = "http://127.0.0.1:" + std::to_string(port_);
  // The port in Host is ignored and any 127.x.x.x address counts as loopback, but the whole name
  // is compared: "127.0.0.1.evil.example" only begins like one. An Origin must be the server's
  // own, so the "null" that browsers send for opaque origins is refused as well.
  const std::vector<Case> cases = {
      {{{"Host", "evil.example:" + std::to_string(port_)}}, 403, R"({"error":"host not allowed"})"},
      {{{"Host", "127.0.0.1.evil.example"}}, 403, R"({"error":"host not allowed"})"},
      {{{"Host", "localhost:1"}}, 200, ""},
      {{{"Host", "127.9.9.9"}}, 200, ""},
      {{{"Host", "[::1]:80"}}, 200, ""},
      {{{"Origin", "http://evil.example"}}, 403, R"({"error":"cross-origin request refused"})"},
      {{{"Origin", "null"}}, 403, R"({"error":"cross-origin request refused"})"},
      {{{"Origin", self}}, 200, ""},
      {{{"Sec-Fetch-Site", "cross-site"}}, 403, R"({"error":"cross-site request refused"})"},
      {{{"Sec-Fetch-Site", "same-origin"}}, 200, ""},
  };
  for (const auto& c : cases) {
    const auto [status, body] = invoke(R"({"cmd":"workspace_active"})", c.headers);
    // Each case has exactly one header, so its value is enough to name the case in a failure.
    EXPECT_EQ(status, c.status) << c.headers.begin()->second;
    if (!c.body.empty()) {
      EXPECT_EQ(body, c.body) << c.headers.begin()->second;
    }
  }
  // The page itself is served to anyone who names a loopback host.
  auto cl = client();
  auto res = cl.Get("/", {{"Host", "evil.example"}});
  ASSERT_TRUE(res);
  // The Host check covers the page as well as the commands.
  EXPECT_EQ(res->status, 403);
}

TEST_F(ServeFiles, CommandsNeedTheJsonMediaType) {
  auto cl = client();
  const std::string body = R"({"cmd":"workspace_active"})";
  // The media type is matched without regard to case and its parameters are ignored.
  for (const std::string type : {"application/json", "Application/JSON; charset=utf-8"}) {
    auto res = cl.Post("/api/invoke", body, type.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << type;
    EXPECT_EQ(res->body, "\"Default\"") << type;
  }
  // "application/jsonx" shows that the type is compared whole and not as a prefix. The command is
  // valid each time, so only the type can cause the 415.
  for (const std::string type :
       {"text/plain", "application/x-www-form-urlencoded", "application/jsonx"}) {
    auto res = cl.Post("/api/invoke", body, type.c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 415) << type;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(res->body, R"({"error":"the request body must be sent as application/json"})");
  }
  // The byte 0xFF never occurs in UTF-8. Such a body is turned away with a plain text, before the
  // JSON error format used for syntax errors below.
  auto res = cl.Post("/api/invoke", std::string("{\"cmd\":\"\xff\"}"), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(res->body, "bad request");
  // A NUL byte after a valid command does not end the body: nothing runs.
  for (const std::string tail : {"", "junk", R"({"cmd":"workspace_active"})"}) {
    // The NUL is built by count, since appending the literal "\0" would add nothing.
    auto nul = cl.Post("/api/invoke", body + std::string(1, '\0') + tail, "application/json");
    ASSERT_TRUE(nul);
    EXPECT_EQ(nul->status, 400) << tail;
    // The command is 26 characters long, which is the column reported. The message is the same for
    // each tail, so what follows the NUL has no influence, not even a second valid command.
    EXPECT_EQ(nul->body,
              R"({"error":"syntax error while parsing value - invalid literal; last read: )"
              R"('<U+0000>'; expected end of input at line 1 column 26"})")
        << tail;
  }
}

// A body over the cap is refused on its declared length, before it is sent.
TEST_F(ServeFiles, BodiesAreCapped) {
  // A bare socket is used because an HTTP client would send the body it declares; here the headers
  // go out alone.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port_));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // One byte over the cap is the smallest length that must be refused.
  const std::string request =
      "POST /api/invoke HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
      std::to_string(kMaxRequestBody + 1) + "\r\n\r\n";
  ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buf[4096];
  ssize_t n;
  // The answer may arrive in pieces, so reading goes on until the closing brace of the error
  // object. The brace is looked for before each read, because another read could block on a
  // connection left open. A closed or failed connection ends the loop as well.
  while (answer.find("}") == std::string::npos && (n = ::read(fd, buf, sizeof buf)) > 0) {
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
  EXPECT_NE(answer.find(R"({"error":"request body too large"})"), std::string::npos) << answer;
}

// A browser keeps its connections open after each answer; while they are
// idle, a new connection is still served at once rather than after the
// idle ones time out (5 s).
TEST_F(ServeFiles, IdleConnectionsDoNotHoldOthersUp) {
  // The clients are kept here until the test ends, because destroying one would close its
  // connection and leave nothing idle.
  std::vector<std::unique_ptr<httplib::Client>> idle;
  for (int i = 0; i < 24; ++i) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    c->set_keep_alive(true);
    auto res = c->Get("/release-notes.json");
    ASSERT_TRUE(res) << i;
    idle.push_back(std::move(c));
  }
  httplib::Client fresh("127.0.0.1", port_);
  // Three seconds is less than the five of the idle timeout, so a server that serves this request
  // only after an idle connection expires gives no result and fails the test.
  fresh.set_read_timeout(3);
  auto res = fresh.Get("/release-notes.json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(ServeFiles, SecondServerOnThePortIsRefused) {
  const RunResult second = run_kestro({"serve", "--port", std::to_string(port_)});
  EXPECT_EQ(second.status, 1);
  // No banner may appear for an address that could not be bound.
  EXPECT_EQ(second.out, "");
  // 98 is Linux's number for an address in use.
  EXPECT_EQ(second.err, "error: cannot bind 127.0.0.1:" + std::to_string(port_) +
                            ": Address already in use (os error 98)\n");
  // The first one still answers.
  EXPECT_EQ(invoke(R"({"cmd":"workspace_active"})").first, 200);
}

// A token that would guard nothing is refused before anything is bound.
TEST_F(ServeVault, EmptyOrMissingTokenIsRefused) {
  const std::string port = std::to_string(port_);
  // The flag without a value and the flag with an empty one are told apart: the first fails as a
  // usage error, the second because of the token itself.
  expect_cli({{"serve", "--port", port, "--token"}, "", "error: --token needs a value\n", 1});
  expect_cli({{"serve", "--port", port, "--token", ""},
              "",
              "error: the access token must not be empty\n",
              1});
}

TEST_F(ServeVault, UnresolvableAddressIsACannotBind) {
  // Names under .invalid are reserved and do not resolve, so port 80 is never actually claimed.
  // Only the start of the message is compared, as the resolver's own text varies between systems.
  const RunResult r = run_kestro({"serve", "--bind", "no-such-host.invalid", "--port", "80"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("error: cannot bind no-such-host.invalid:80: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

class ServeToken : public ServeVault {
 protected:
  void SetUp() override {
    ServeVault::SetUp();
    // Three lines are awaited, one more than without a token when bound to loopback.
    start_server({"--token", kToken}, 3);
  }
  // The characters &, =, +, / and space all have a meaning in a query string, so this token tells
  // decoded and undecoded comparison apart.
  static constexpr const char* kToken = "s3cr&t=+/ x";
};

TEST_F(ServeToken, BannerNeverShowsTheToken) {
  ASSERT_EQ(server_.lines().size(), 3u);
  for (const auto& line : server_.lines()) EXPECT_EQ(line.find(kToken), std::string::npos);
  // The address to open is still printed, with something other than the chosen token after
  // "token=".
  EXPECT_NE(server_.lines()[2].find("/?token="), std::string::npos);
}

TEST_F(ServeToken, TokenRules) {
  struct Case {
    std::string what;
    httplib::Headers headers;
    std::string query;
    int status;
  };
  const std::string bearer = std::string("Bearer ") + kToken;
  // The header must equal the scheme, one space and the token, with nothing missing or added. In
  // the raw query case the value is "s3cr", all that would be left of this token if it were typed
  // unescaped, because "&" ends the piece.
  const std::vector<Case> cases = {
      {"none", {}, "", 401},
      {"header", {{"Authorization", bearer}}, "", 200},
      {"lower-case scheme", {{"authorization", std::string("bearer ") + kToken}}, "", 401},
      {"wrong header", {{"Authorization", "Bearer nope"}}, "", 401},
      {"two spaces", {{"Authorization", std::string("Bearer  ") + kToken}}, "", 401},
      {"prefix of the token", {{"Authorization", "Bearer s3cr"}}, "", 401},
      {"longer than the token", {{"Authorization", bearer + "x"}}, "", 401},
      // Encoded characters only pass the header form: the query is not decoded.
      {"encoded query", {}, "?token=s3cr%26t%3D%2B%2F%20x", 401},
      {"raw query", {}, "?token=s3cr", 401},
  };
  for (const auto& c : cases) {
    const auto [status, body] = invoke(R"({"cmd":"workspace_active"})", c.headers, c.query);
    EXPECT_EQ(status, c.status) << c.what;
    if (c.status == 401) {
      EXPECT_EQ(body, "unauthorized") << c.what;
    }
  }
  auto cl = client();
  // x.png does not exist, yet the answer is 401 and not 404: the token is checked before the file
  // is looked for. The page and its script need no token.
  EXPECT_EQ(cl.Get("/api/asset?path=x.png")->status, 401);
  EXPECT_EQ(cl.Get("/")->status, 200);
  EXPECT_EQ(cl.Get("/app.js")->status, 200);
}

// The token is compared undecoded, so a token of plain characters passes
// in the query; the first "token=" piece decides, and only the first
// Authorization header counts.
TEST_F(ServeVault, QueryTokenAndRepeatedKeys) {
  start_server({"--token", "abc123"}, 3);
  struct Case {
    std::string what;
    httplib::Headers headers;
    std::string query;
    int status;
  };
  // The header and the query are alternatives, so a refused header does not spoil a right query.
  // The headers sit in a multimap, which keeps equal keys in the order listed, so the repeated
  // Authorization headers are sent in that order.
  const std::vector<Case> cases = {
      {"query", {}, "?token=abc123", 200},
      {"query after other keys", {}, "?a=1&token=abc123", 200},
      {"wrong then right", {}, "?token=nope&token=abc123", 401},
      {"right then wrong", {}, "?token=abc123&token=nope", 200},
      {"lower-case header, right query",
       {{"Authorization", "bearer abc123"}},
       "?token=abc123",
       200},
      {"first header wrong",
       {{"Authorization", "Bearer nope"}, {"Authorization", "Bearer abc123"}},
       "",
       401},
      {"first header right",
       {{"Authorization", "Bearer abc123"}, {"Authorization", "Bearer no"}},
       "",
       200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(invoke(R"({"cmd":"workspace_active"})", c.headers, c.query).first, c.status)
        << c.what;
  }
}

// IPv6 loopback, bracketed as in a URL or bare: the banner keeps the text
// as typed, and the server answers there.
TEST_F(ServeVault, BindsIpv6Loopback) {
  const std::string port = std::to_string(port_);
  for (const std::string bind : {"[::1]", "::1"}) {
    ServerProcess server;
    ASSERT_TRUE(server.start({"--port", port, "--bind", bind}, 2)) << bind;
    ASSERT_FALSE(server.lines().empty()) << bind;
    EXPECT_EQ(server.lines()[0], "Kestro web server listening on http://" + bind + ":" + port);
    // The client takes the bare address in both rounds; brackets belong to URLs and to the Host
    // header.
    httplib::Client c("::1", port_);
    c.set_connection_timeout(5);
    auto res = c.Post("/api/invoke", {{"Host", "[::1]:" + port}}, R"({"cmd":"workspace_active"})",
                      "application/json");
    ASSERT_TRUE(res) << bind;
    EXPECT_EQ(res->status, 200) << bind;
    EXPECT_EQ(res->body, "\"Default\"") << bind;
    // Both rounds use the same port, so this server must be gone before the next one binds.
    server.stop();
  }
}

// A server reachable from the network always needs a token: one is made
// and shown once, in the address to open.
TEST_F(ServeVault, NonLoopbackBindGeneratesAToken) {
  start_server({"--bind", "0.0.0.0"}, 3);
  const auto& lines = server_.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Kestro web server listening on http://localhost:" + std::to_string(port_));
  // The match refers into lines[2] and does not copy it, so that string has to stay alive until
  // the token is taken out.
  std::smatch m;
  const std::regex url("Open http://localhost:" + std::to_string(port_) +
                       "/\\?token=([0-9a-f]{32}) in a browser\\.");
  ASSERT_TRUE(std::regex_match(lines[2], m, url)) << lines[2];
  const std::string token = m[1];
  // The generated token is required even though this request comes from the same machine. Its hex
  // digits need no escaping, so it passes in the query, which is compared undecoded.
  EXPECT_EQ(invoke(R"({"cmd":"workspace_active"})").first, 401);
  EXPECT_EQ(invoke(R"({"cmd":"workspace_active"})", {}, "?token=" + token).first, 200);
  // Not bound to loopback: any Host name may be used to reach it.
  EXPECT_EQ(
      invoke(R"({"cmd":"workspace_active"})", {{"Host", "kestro.lan"}}, "?token=" + token).first,
      200);
}

TEST(ServeHttp, DecodeQueryValue) {
  EXPECT_EQ(decode_query_value("a+b%20c"), "a b c");
  EXPECT_EQ(decode_query_value("caf%c3%A9"), "caf\u00e9");
  // "%zz" has no hex digits and "%4" ends one digit short; both stay as typed.
  EXPECT_EQ(decode_query_value("50%zz%4"), "50%zz%4");
  // A lone 0xFF is not valid UTF-8 and becomes U+FFFD, whose three bytes are EF BF BD, so the
  // result is always valid text.
  EXPECT_EQ(decode_query_value("%ff"), "\xef\xbf\xbd");
}

TEST(ServeHttp, MimeTypes) {
  EXPECT_EQ(mime_type_for("a/b.woff2"), "font/woff2");
  // Extensions are matched in lower case only; an unknown one falls back to
  // application/octet-stream.
  EXPECT_EQ(mime_type_for("x.JPG"), "application/octet-stream");
  EXPECT_EQ(mime_type_for("x.htm"), "application/octet-stream");
  // Without a dot the whole name is taken as the extension.
  EXPECT_EQ(mime_type_for("svg"), "image/svg+xml");
  EXPECT_EQ(mime_type_for("photo.jpeg"), "image/jpeg");
}

}  // namespace
}  // namespace kestro::test
