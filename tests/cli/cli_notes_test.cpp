// The note commands through the real executable: list, show, new, edit,
// rename, delete and import, each as a table of command lines.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "cli/cli_usage.hpp"
#include "cli_vault.hpp"
#include "markdown/frontmatter.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// The whole usage text with a line end. The tables below expect it on standard error with status 2
// when a command lacks an operand it needs, such as the note of show or the new name of rename.
const std::string kUsageErr = std::string(kUsageText) + "\n";

// The exact text of Projects/Plan.md as SetUp leaves it: "dev, q3" becomes the tags list, and the
// created date comes from write_note, since the call does not pass one. Show prints this text and
// adds one more line end.
const std::string kPlanText =
    "---\ntitle: Plan\ntags: [dev, q3]\ncreated: 2024-01-01\nupdated: 2024-05-02\n---\n\n"
    "# Plan\n\nShip it.\n";

// Every test starts from these four notes and one empty workspace. Commands name the workspace
// explicitly, because a run without --workspace looks in the profile's workspace, where none of
// these notes is found.
class CliNotes : public CliVault {
 protected:
  void SetUp() override {
    CliVault::SetUp();
    // The three folders differ by case alone or by a longer ending, so a category filter has to
    // match Projects and projects but leave ProjectsOld out. This needs a file system that tells
    // case apart.
    write_note("Work", "Projects/Plan.md", "Plan", "dev, q3", "2024-05-02", "# Plan\n\nShip it.\n");
    write_note("Work", "projects/Lower.md", "Lower", "", "2024-05-03", "Lower case folder.\n");
    write_note("Work", "ProjectsOld/Old.md", "Old", "", "2024-05-04", "Old.\n");
    // This note covers several edge cases: a name with a two-byte letter, a 50-character title for
    // a 30-wide column, a place at the workspace root, and the only link to Plan, which renames
    // must rewrite.
    write_note("Work", "Caf\u00e9.md", "A title that is much longer than thirty characters", "x",
               "2024-05-05", "See [[Plan]].\n");
    fs::create_directories(workspace("Empty"));
  }
};

// Rows are expected by category in byte order, capitals before small letters: Projects,
// ProjectsOld, Uncategorized, projects. Ordering by path would put the root note first instead.
TEST_F(CliNotes, List) {
  // Columns are padded to a fixed width and followed by one space. The tags column is 20 wide:
  // "dev,q3" takes 6 characters, then 14 spaces of padding and the separator come before the date.
  const std::string header =
      "CATEGORY             NAME                         TITLE                          TAGS   "
      "              UPDATED\n";
  const std::string plan =
      "Projects             Plan                         Plan                           dev,q3 "
      "              2024-05-02\n";
  const std::string old =
      "ProjectsOld          Old                          Old                                   "
      "              2024-05-04\n";
  // The long title is neither cut nor wrapped; it pushes the later columns right with a single
  // space between. The name is padded by code points, so it gets as many spaces as the four-letter
  // "Plan" although it is five bytes long.
  const std::string cafe =
      "Uncategorized        Caf\u00e9                         A title that is much longer than "
      "thirty characters x                    2024-05-05\n";
  const std::string lower =
      "projects             Lower                        Lower                                 "
      "              2024-05-03\n";
  // JSON output keeps the table's order but adds the created date, the path and the workspace,
  // which the table leaves out. An empty tag list stays on one line as [], while a filled one is
  // spread over several.
  const std::string projects_json =
      "[\n  {\n    \"path\": \"Projects/Plan.md\",\n    \"name\": \"Plan\",\n    \"category\": "
      "\"Projects\",\n    \"title\": \"Plan\",\n    \"tags\": [\n      \"dev\",\n      \"q3\"\n   "
      " ],\n    \"created\": \"2024-01-01\",\n    \"updated\": \"2024-05-02\",\n    "
      "\"workspace\": \"Work\"\n  },\n  {\n    \"path\": \"projects/Lower.md\",\n    \"name\": "
      "\"Lower\",\n    \"category\": \"projects\",\n    \"title\": \"Lower\",\n    \"tags\": [],\n"
      "    \"created\": \"2024-01-01\",\n    \"updated\": \"2024-05-03\",\n    \"workspace\": "
      "\"Work\"\n  }\n]\n";
  // Each row holds the arguments, the expected standard output, standard error and exit status,
  // and, where needed, the text fed to standard input.
  const std::vector<CliCase> cases = {
      {{"list", "--workspace", "Work"}, header + plan + old + cafe + lower, "", 0},
      // ASCII case is ignored, a longer category does not match.
      {{"list", "--workspace", "Work", "--category", "projects"}, header + plan + lower, "", 0},
      // A value flag as the last word has no value: every note.
      {{"list", "--workspace", "Work", "--category"}, header + plan + old + cafe + lower, "", 0},
      {{"list", "--category", "Projects", "--json", "--workspace", "Work"}, projects_json, "", 0},
      // --json swallowed as the category still turns JSON output on.
      {{"list", "--workspace", "Work", "--category", "--json"}, "[]\n", "", 0},
      // Only the first occurrence of a flag counts.
      {{"list", "--workspace", "Empty", "--workspace", "Work"}, "no notes\n", "", 0},
      {{"list", "--workspace", "Empty", "--json"}, "[]\n", "", 0},
      // A lone dash and a dash before a digit are no typographic flags.
      {{"list", "--workspace", "Work", "\u2014", "\u20135"},
       header + plan + old + cafe + lower,
       "",
       0},
      {{"list", "--workspace", "../Work"}, "", "error: invalid workspace name: ../Work\n", 1},
  };
  for (const auto& c : cases) expect_cli(c);
}

TEST_F(CliNotes, Show) {
  // A note can be named by its bare name in any case, by its path with the extension, or by a path
  // with a backslash and no extension. All three must find the same file.
  const std::vector<CliCase> cases = {
      {{"show", "plan", "--workspace", "Work"}, kPlanText + "\n", "", 0},
      {{"show", "--workspace", "Work", "Projects/Plan.md", "--raw"}, kPlanText + "\n", "", 0},
      {{"show", "Projects\\Plan", "--workspace", "Work"}, kPlanText + "\n", "", 0},
      // --workspace as the last word: the profile's workspace.
      {{"show", "plan", "--workspace"}, "", "error: no note matches 'plan'\n", 1},
      {{"show", "--workspace", "Work"}, "", kUsageErr, 2},
      {{"show"}, "", kUsageErr, 2},
  };
  for (const auto& c : cases) expect_cli(c);

  // HTML is checked by fragments, so the exact markup is not fixed here. The search for "title:
  // Plan" makes sure the front matter is left out of the rendered page.
  const auto html = run_kestro({"show", "plan", "--html", "--workspace", "Work"});
  EXPECT_EQ(html.status, 0) << html.err;
  EXPECT_NE(html.out.find("<h1"), std::string::npos) << html.out;
  EXPECT_EQ(html.out.find("title: Plan"), std::string::npos) << html.out;
  EXPECT_NE(html.out.find("Ship it."), std::string::npos) << html.out;
}

TEST_F(CliNotes, NewAndEdit) {
  const fs::path body = tmp_.path() / "body.md";
  // The title in this file decides the file name on saving. In the --stdin row the same file is
  // given but must be ignored: had it been read, Lower.md would have been saved under the name
  // Roadmap.
  write_text(body, "---\ntitle: Roadmap\n---\n\nFrom a file.\n");
  const std::vector<CliCase> cases = {
      {{"new", "Road: map", "--workspace", "Work", "--category", "Ideas"},
       "created Ideas/Road- map.md\n",
       "",
       0},
      {{"new", "Fresh", "--workspace", "Work"}, "created Fresh.md\n", "", 0},
      {{"new", "--workspace", "Work"}, "", kUsageErr, 2},
      // No content source: the usage error, but only after the note is found.
      {{"edit", "plan", "--workspace", "Work"}, "", kUsageErr, 2},
      {{"edit", "nothing", "--workspace", "Work"}, "", "error: no note matches 'nothing'\n", 1},
      {{"edit", "plan", "--workspace", "Work", "--content-file", "/nonexistent/x.md"},
       "",
       "error: /nonexistent/x.md: No such file or directory (os error 2)\n",
       1},
      // --stdin wins over --content-file.
      {{"edit", "lower", "--workspace", "Work", "--content-file", body.string(), "--stdin"},
       "saved projects/Lower.md\n",
       "",
       0,
       "Typed on stdin.\n"},
      // A new title renames the file and carries the links along.
      {{"edit", "plan", "--workspace", "Work", "--content-file", body.string()},
       "saved Projects/Roadmap.md\nupdated links in 1 note(s):\n  Caf\u00e9.md\n",
       "",
       0},
  };
  // The rows run from top to bottom on one vault, so their order matters: the edits of plan that
  // must fail come before the last row, which gives that note another name.
  for (const auto& c : cases) expect_cli(c);
  // A colon in the title becomes a dash in the file name, and the missing category folder is
  // created.
  EXPECT_TRUE(fs::exists(workspace("Work") / "Ideas" / "Road- map.md"));
  EXPECT_NE(read_text(workspace("Work") / "projects/Lower.md").find("Typed on stdin."),
            std::string::npos);
  EXPECT_NE(read_text(workspace("Work") / "Caf\u00e9.md").find("[[Roadmap]]"), std::string::npos);
}

TEST_F(CliNotes, Rename) {
  // Later rows build on earlier ones. Plan and Old both end up as Roadmap, which is allowed
  // because their folders differ, and only then is the bare name "roadmap" ambiguous. Nothing
  // links to Old or to the root note, so those renames report no updated links.
  const std::vector<CliCase> cases = {
      {{"rename", "plan", "--workspace", "Work"}, "", kUsageErr, 2},
      {{"rename", "nothing", "--workspace", "Work"}, "", "error: no note matches 'nothing'\n", 1},
      {{"rename", "plan", "Roadmap", "--workspace", "Work"},
       "renamed to Projects/Roadmap.md\nupdated links in 1 note(s):\n  Caf\u00e9.md\n",
       "",
       0},
      // A note at the workspace root stays there.
      {{"rename", "caf\u00e9", "Bistro", "--workspace", "Work"}, "renamed to Bistro.md\n", "", 0},
      {{"rename", "old", "Roadmap", "--workspace", "Work"},
       "renamed to ProjectsOld/Roadmap.md\n",
       "",
       0},
      {{"rename", "roadmap", "Later", "--workspace", "Work"},
       "",
       "error: 'roadmap' is ambiguous: Projects/Roadmap.md, ProjectsOld/Roadmap.md\n",
       1},
  };
  for (const auto& c : cases) expect_cli(c);
}

// The versions of a renamed note move with it: every copy the edits took,
// and the rename's own.
TEST_F(CliNotes, RenameTakesTheVersionsAlong) {
  // The new text has no front matter, yet the note keeps its name, so the second edit and the
  // later rename can still find it as "plan".
  for (const char* body : {"First edit.\n", "Second edit.\n"})
    ASSERT_EQ(run_kestro({"edit", "plan", "--workspace", "Work", "--stdin"}, body).status, 0);
  // Reads the bodies of all copies kept for one note path. The error code makes a missing folder
  // give an empty list instead of an exception, which the last check of this test relies on. Front
  // matter is dropped, so only the bodies are compared.
  const auto versions_of = [&](const std::string& note_path) {
    std::vector<std::string> bodies;
    std::error_code ec;
    for (const auto& entry :
         fs::directory_iterator(workspace("Work") / ".kestro-backups" / note_path, ec))
      bodies.push_back(split_front_matter(read_text(entry.path())).body);
    // Directory entries come in no fixed order, so the bodies are sorted before they are compared.
    std::sort(bodies.begin(), bodies.end());
    return bodies;
  };
  // Each edit stores the text it replaces: the first keeps the original, the second keeps "First
  // edit." The current "Second edit." has no copy until the rename takes one, which makes three.
  ASSERT_EQ(versions_of("Projects/Plan.md").size(), 2u);
  const RunResult renamed = run_kestro({"rename", "plan", "Roadmap", "--workspace", "Work"});
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(versions_of("Projects/Roadmap.md"),
            (std::vector<std::string>{"# Plan\n\nShip it.\n", "First edit.\n", "Second edit.\n"}));
  EXPECT_TRUE(versions_of("Projects/Plan.md").empty());
}

// Characters above U+FFFF stay as they are when a note is saved and when
// a note nobody edited has its links rewritten.
TEST_F(CliNotes, FrontMatterKeepsSupplementaryCharacters) {
  const fs::path turtle = workspace("Work") / "Turtle.md";
  // The tags are in YAML's bracket form. Rewriting the link also writes the front matter anew, so
  // the check below expects the same tag as a block list item.
  write_text(turtle, "---\ntitle: Turtle 🐢\ntags: [𠀋]\n---\n\nSee [[Plan]].\n");
  const std::vector<CliCase> cases = {
      {{"rename", "plan", "Roadmap", "--workspace", "Work"},
       "renamed to Projects/Roadmap.md\nupdated links in 2 note(s):\n  Caf\u00e9.md\n  Turtle.md\n",
       "",
       0},
      {{"edit", "lower", "--workspace", "Work", "--stdin"},
       "saved projects/Lower 🐢.md\n",
       "",
       0,
       "---\ntitle: Lower 🐢\nmood: \"🐢\\u2028\"\n---\n\nSlow.\n"},
  };
  for (const auto& c : cases) expect_cli(c);
  EXPECT_TRUE(read_text(turtle).starts_with("---\ntitle: Turtle 🐢\ntags:\n- 𠀋\n"))
      << read_text(turtle);
  const std::string lower = read_text(workspace("Work") / "projects/Lower 🐢.md");
  EXPECT_TRUE(lower.starts_with("---\ntitle: Lower 🐢\n")) << lower;
  // The input spells U+2028 as a YAML escape, and it comes back as the short form \L. Having to
  // escape that character must not cause the turtle in the same string to be escaped too.
  EXPECT_NE(lower.find("\nmood: \"🐢\\L\"\n"), std::string::npos) << lower;
}

TEST_F(CliNotes, DeleteAsksOnStandardError) {
  const std::string question = "delete 'Projects/Plan.md' (moves to trash)? [y/N] ";
  const fs::path plan = workspace("Work") / "Projects/Plan.md";
  // Anything but a plain y declines: the full word "yes", an empty line, the end of input, and a y
  // that comes only on the second line. Declining is no error, so the status is 0.
  const std::vector<CliCase> declined = {
      {{"delete", "plan", "--workspace", "Work"}, "aborted\n", question, 0, "yes\n"},
      {{"delete", "plan", "--workspace", "Work"}, "aborted\n", question, 0, "\n"},
      {{"delete", "plan", "--workspace", "Work"}, "aborted\n", question, 0, ""},
      {{"delete", "plan", "--workspace", "Work"}, "aborted\n", question, 0, "n\ny\n"},
  };
  for (const auto& c : declined) expect_cli(c);
  EXPECT_TRUE(fs::exists(plan));

  // Spaces around the answer and its case do not matter.
  expect_cli({{"delete", "plan", "--workspace", "Work"},
              "deleted Projects/Plan.md\n",
              question,
              0,
              "  Y  \n"});
  EXPECT_FALSE(fs::exists(plan));
  // With --force no question is asked, so standard error stays empty and no answer is supplied.
  expect_cli({{"delete", "lower", "--force", "--workspace", "Work"},
              "deleted projects/Lower.md\n",
              "",
              0});
  EXPECT_FALSE(fs::exists(workspace("Work") / "projects/Lower.md"));
  expect_cli({{"delete", "--workspace", "Work"}, "", kUsageErr, 2});
  expect_cli({{"delete", "gone", "--force", "--workspace", "Work"},
              "",
              "error: no note matches 'gone'\n",
              1});
}

TEST_F(CliNotes, Import) {
  const fs::path in = tmp_.path() / "in";
  // The .md ending is added to the whole name, giving notes.txt.md, not notes.md. Imports land at
  // the workspace root, so Projects/Plan.md does not clash with the imported Plan.md; only the
  // second import of it needs a number.
  write_text(in / "notes.txt", "plain text\n");
  write_text(in / "Plan.md", "---\ntitle: Outside\n---\n\nx\n");
  const std::vector<CliCase> cases = {
      {{"import", (in / "notes.txt").string(), (in / "Plan.md").string(), "--workspace", "Work"},
       "imported notes.txt.md\nimported Plan.md\n",
       "",
       0},
      {{"import", (in / "Plan.md").string(), "--workspace", "Work"}, "imported Plan-1.md\n", "", 0},
      {{"import", "--workspace", "Work"}, "", kUsageErr, 2},
  };
  for (const auto& c : cases) expect_cli(c);
  // The file is copied unchanged, and its title "Outside" does not affect the file name.
  EXPECT_EQ(read_text(workspace("Work") / "Plan.md"), "---\ntitle: Outside\n---\n\nx\n");

  // What was imported before a failing file is reported, then the error.
  const auto r = run_kestro({"import", (in / "notes.txt").string(), (in / "missing.md").string(),
                             (in / "Plan.md").string(), "--workspace", "Work"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "imported notes.txt-1.md\n");
  EXPECT_TRUE(r.err.starts_with("error: import missing.md: ")) << r.err;
  // Import stops at the first failure. Plan.md follows the missing file and would have become
  // Plan-2.md, as Plan.md and Plan-1.md are already taken.
  EXPECT_FALSE(fs::exists(workspace("Work") / "Plan-2.md"));
}

// A reader that went away wants no reason: status 1, nothing printed.
TEST_F(CliNotes, OutputToAPipeWithoutReaderEndsQuietlyAsAnError) {
  // With the four notes from SetUp this gives 104 rows, more than 10 KB of output.
  for (int i = 0; i < 100; ++i) {
    write_note("Work", "Many/Note" + std::to_string(i) + ".md", "Note", "", "2024-05-02", "x\n");
  }
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  // The read end is closed before the program starts, so its writes to the pipe fail from the
  // first one on.
  close(out[0]);
  const fs::path err_file = tmp_.path() / "err.txt";
  const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(err, 0);
  const int status = spawn_kestro_raw({"list", "--workspace", "Work"}, 0, out[1], err);
  close(out[1]);
  close(err);
  ASSERT_NE(status, -1);
  // A broken pipe ends a process by SIGPIPE unless it handles or ignores that signal, so a normal
  // exit has to be confirmed before the exit status means anything.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_text(err_file), "");
}

}  // namespace
}  // namespace kestro::test
