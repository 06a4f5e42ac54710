// Guide pages: workspaces, plugins, the command line and MCP, philosophy.
#include "vault/guide_pages.hpp"

namespace kestro {

std::string_view guide_workspaces_vault_body() {
  return R"md(# Workspaces & Vault

Your vault can hold several independent sets of notes. See also [[Getting Started]].

## One vault, multiple workspaces

Each workspace is a folder under `Workspaces` with its own notes, categories, attachments and history:

```text
KestroVault/
├── _plugins/
└── Workspaces/
    ├── Default/
    ├── Work/
    └── Personal/
```

Switch between workspaces in the workspaces dialog, where you can also create a new workspace, rename one, give it a short description (kept in the workspace's `.workspace.json`), and delete one. A workspace can only be deleted when it holds no notes, is not the active one and is not the last one left; it then goes to the system trash with its attachments and history. Each workspace you open gets its own copy of this guide.

## Choosing your vault location

Pick the vault folder in **Settings → General**. The default is `Documents/KestroVault`, but any folder works, including one kept in sync by a cloud service or a git repository. When Kestro opens a vault whose notes still lie directly in its root folder, it moves them into the workspace `Default`; folders beginning with `.` stay where they are, and nothing is moved when the vault folder is your home folder or a folder above it.

## Safety by construction

- Note paths are kept inside the workspace: a path that tries to climb out with `..` or starts at the root of the disk is refused, and a workspace name must be a single folder name.
- Deleted notes and workspaces go to the system trash, never straight into oblivion.
- Saves are atomic: the new text is written to a temporary file and then swapped in.
- Every save that changes a note keeps the previous version in its history (see [[Notes & Editing]]).

## Import

Bring existing files in from the import menu, by dropping them on the window, or with `kestro import file.md`. Each file is copied byte for byte into the active workspace under a free name ending in `.md` (a number is added when the name is taken), and a text file without frontmatter gets one.
)md";
}

// The manifest example repeats sample_plugin_manifest, and the listed kestro members are the ones
// sample_plugin_script uses: log, notes, read, workspaceName and noteRel. A change to either text
// needs the same change here, or readers will copy something that differs from the sample in their
// vault. The names {vault}, {workspace} and {note} are plain text for the reader; nothing is
// substituted in this function. Each code fence needs its closing line, otherwise the rest of the
// page would be shown as code. The bracket in the link to the command line page does not end the
// literal, because the md delimiter does not follow it.
std::string_view guide_plugins_body() {
  return R"md(# Plugins

Plugins automate the chores around your notes: counting, checking, exporting, backing up. They are small programs that you put in your vault and start when you need them. See also [[Command Line & MCP (AI Access)]].

## Installing a plugin

A plugin is a folder inside `_plugins` that holds a `plugin.json` manifest and an entry file:

```json
{
  "name": "WordCount",
  "description": "Counts words across the active workspace",
  "version": "2.0.0",
  "entrypoint": "main.js",
  "args": []
}
```

`entrypoint` names the file to run, relative to the plugin folder (an absolute path names a file anywhere on the disk); `args` lists the arguments a shell plugin receives. After adding or removing a folder, refresh the list from the plugins menu.

## Two kinds of plugins

**JavaScript plugins** (an entry file ending in `.js`) run on the engine built into Kestro, on every system and without anything else installed. They get a `kestro` object:

- `kestro.log(text)` prints a line to the plugin output;
- `kestro.notes()` lists the notes of the active workspace, each with its path as `rel`;
- `kestro.read(rel)` reads a note's text;
- `kestro.workspaceName` is the name of the active workspace;
- `kestro.noteRel` is the path of the open note, when there is one.

**Shell plugins** are any other entry file: a `.sh` script runs with `sh`, a `.py` script with `python3`, and anything else is started directly, so it must be executable. They receive the vault folder, the workspace folder and the current note as arguments: write `{vault}`, `{workspace}` and `{note}` in `args` and Kestro puts the paths there. Their output is streamed to the plugin output while they run.

## Running a plugin

Start a plugin from the **Plugins** menu or the plugins page; it runs on the active workspace and the open note. From the terminal, use `kestro run WordCount` (add `--note <note>` to pass a note).

## Example plugins

WordCount comes with every new vault. The others are ideas for plugins of a few lines each:

- **WordCount** — counts the words of every note in the workspace.
- **TagCloud** — lists the tags in use and how often they appear.
- **VaultStats** — counts notes, categories and words.
- **LinkChecker** — finds wikilinks that point to no note.
- **OrphanFinder** — finds notes that no other note links to.
- **MarkdownRepair** — tidies headings, lists and trailing spaces.
- **TemplateInserter** — starts notes from a template.
- **ExportHTML** — writes the notes out as HTML pages.
- **DailyDigest** — summarises the notes changed today.
- **VaultBackup** — packs the workspace into an archive in your backups folder.

## Managing plugins

`kestro plugins` lists the installed plugins. To remove one, delete its folder from `_plugins`; to update one, replace the files in its folder. When `_plugins` is completely empty, Kestro puts the WordCount sample back.

## Trust model

Plugins never run automatically: a plugin runs only when you start it. A plugin runs with your own rights. The file functions of a JavaScript plugin's `kestro` object only reach into the vault and the backups folder, but a shell plugin, a program a plugin starts and the file a manifest names as its entry are not confined in any way: a manifest can point at any program on your disk. Only install plugins whose code you have read or whose author you trust.
)md";
}

// The command table sits in a text fence for two reasons: its columns are aligned with spaces,
// which Markdown would collapse, and placeholders such as <note> could be taken for HTML tags and
// vanish from the rendered page. Outside the fence they need backticks for the same reason. The
// configuration example is a complete JSON object, so it must stay parseable when an entry is
// added, with no comma after the last one. The closing sentence replaces only its args member. The
// read-write flag is spelled out both there and in the paragraph on the tools, so the two must
// agree.
std::string_view guide_cli_mcp_body() {
  return R"md(# Command Line & MCP (AI Access)

The desktop app, the `kestro` command line and the MCP server share one core and work on the same vault, so a change made in one is seen by the others. See also [[Plugins]].

## Command line

```text
kestro list                  # list the notes of the workspace
kestro show <note>           # print a note
kestro new <name>            # create a note
kestro edit <note> --stdin   # replace a note's text
kestro rename <note> <new>   # rename a note and update links to it
kestro delete <note>         # move a note to the trash
kestro import <file.md>...   # copy outside files in as notes
kestro search "<query>"      # search across all workspaces
kestro plugins               # list the installed plugins
kestro run <plugin>          # run a plugin
kestro settings              # show or change settings
kestro workspace list        # list, create, rename or delete workspaces
kestro mcp                   # serve the vault to an AI assistant
```

Most commands take `--workspace W` to work on another workspace. Add `--json` to `list`, `search`, `plugins` and `workspace list` to get JSON output for scripts.

## MCP — connecting an AI assistant

`kestro mcp` speaks the Model Context Protocol on standard input and output. An assistant can use the tools `list_notes`, `read_note` and `search_notes` (and a few more for links and the graph). The tools `write_note` and `delete_note` are offered only in read-write mode, started with `kestro mcp --read-write`.

### Privacy first

AI access is off for every workspace until you enable it under **Settings → MCP Access**. The server answers only from the workspaces you allowed there.

### Example: Claude Desktop config

Register Kestro as an MCP server in the assistant's configuration file:

```json
{
  "mcpServers": {
    "kestro": {
      "command": "kestro",
      "args": ["mcp"]
    }
  }
}
```

To let the assistant write and delete notes, use `"args": ["mcp", "--read-write"]`.
)md";
}

// The links name pages by title and not by file: [[Kestro Documentation]] is the page that
// guide_pages lists as Home.md. Two statements here are also made on other pages, so they should
// be edited together: that AI access is off until enabled, in guide_cli_mcp_body, and that plugins
// run only when started, in guide_plugins_body. The line break before the closing delimiter is
// part of the text and ends the page with a newline. The view takes its length by counting up to
// the first null character, so one inside the text would cut the page short there.
std::string_view guide_philosophy_body() {
  return R"md(# Philosophy

Why Kestro works the way it does. Back to [[Kestro Documentation]].

## Your notes are files, full stop

Every note is a plain markdown file in a folder you chose. No database, no proprietary format, no lock-in: any text editor can open your notes, and they outlive any app.

## Local-first, private by default

Your vault stays on your disk. Kestro reaches the network only when a plugin asks for it, when a note shows an image from the web, or when you serve the vault yourself, and AI access is off until you turn it on.

## Plain text, but not primitive

Tables, task lists, footnotes, highlighted code, diagrams and wikilinks make plain text rich without making it opaque. See [[Notes & Editing]].

## Automate without giving up control

[[Plugins]] and the command line let you script your vault, but nothing runs unless you start it.

## Built for the AI era, without surrendering to it

An AI assistant can read and, if you allow it, write your notes through MCP, one workspace at a time and only where you said yes. See [[Command Line & MCP (AI Access)]].

## Small, calm, and a little bit cute

One small program, a quiet interface and a friendly face. Writing should feel light.
)md";
}

}  // namespace kestro
