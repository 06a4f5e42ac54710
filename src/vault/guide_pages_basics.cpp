// Guide pages: the index, getting started, editing, organisation and links.
#include "vault/guide_pages.hpp"

namespace kestro {

// Returns the markdown text of five guide pages, one function per page, as views of string
// literals, so a caller may keep a view for the life of the program. Each text opens with its
// heading, without frontmatter or a blank line before it, and ends with a newline. The raw strings
// end only at the `md` delimiter, so quotes, backslashes and brackets need no escapes. The pages
// refer to one another by wikilink, with this index naming nine others, so a renamed page needs
// its links changed in the other bodies too.
std::string_view guide_home_body() {
  return R"md(# 🍋 Kestro Documentation

This guide was created automatically in the category **Kestro** of your workspace. Its pages are ordinary notes: read them, edit them, or delete the ones you no longer need. A page you delete comes back the next time Kestro opens the vault; a page you edit keeps your changes.

> New here? Start with [[Getting Started]].

## Guide index

- **[[Getting Started]]** — your vault, your first note and the basic loop.
- **[[Notes & Editing]]** — markdown, frontmatter, diagrams, attachments and history.
- **[[Organization & Search]]** — categories, tags, batch actions, favorites and the search syntax.
- **[[Links & Graph View]]** — wikilinks between notes and the graph they form.
- **[[Workspaces & Vault]]** — several workspaces in one vault, where the vault lives, and how it stays safe.
- **[[Plugins]]** — JavaScript and shell plugins, and how to write your own.
- **[[Command Line & MCP (AI Access)]]** — the `kestro` command and connecting an AI assistant.
- **[[Keyboard Shortcuts]]** — the keys the app understands.
- **[[Philosophy]]** — why Kestro works the way it does.

## The short version

Kestro is a local-first markdown vault. Every note is a plain `.md` file in a category folder on your own disk, with no proprietary format and no database. You can search it, link notes with wikilinks, and script it with plugins or from the terminal.

You can reopen this guide at any time from **Settings → Help**.
)md";
}

// The folder tree follows the rules of the note walk: `_plugins` and `_attachements` begin with an
// underscore, so notes are not looked for in them, `Projects/Plan.md` falls in the category
// `Projects`, and `Ideas.md` has no folder part and is therefore uncategorized. The spelling
// `_attachements` recurs on the editing and organisation pages and has to stay the same on all
// three. The link to the index leaves out the lemon of that page's heading, so a link's text
// cannot be checked against the headings alone.
std::string_view guide_getting_started_body() {
  return R"md(# Getting Started

Welcome! This page walks you through your vault and your first note. The index of the whole guide is on [[Kestro Documentation]].

## Your vault

The vault is an ordinary folder on your disk, by default `Documents/KestroVault`. You choose it in the first-run setup, and you can change it later in **Settings → General**. Inside, it looks like this:

```text
KestroVault/
├── _plugins/            plugins, one folder each
└── Workspaces/
    └── Default/         your first workspace
        ├── _attachements/   pasted images and files
        ├── Kestro/          this guide
        ├── Projects/        a category folder
        │   └── Plan.md
        └── Ideas.md         a note without a category
```

## Creating your first note

Press **Ctrl/Cmd + N** or click the **New note** button and give the note a name. The note's title lives in its frontmatter: when you change the title and save, the file is renamed to match it. The editor is split: you type markdown on one side and see the rendered preview on the other.

## Saving

Press **Ctrl/Cmd + S** to save. Saves are atomic: Kestro writes the new text to a temporary file next to the note and then swaps it in, so a crash never leaves you with half a note. Before a note is overwritten, its previous version is kept in the note's history; see [[Notes & Editing]].

## The basic loop

1. Pick or create a category for your note, as described in [[Organization & Search]].
2. Write in markdown, with tables, task lists and diagrams ([[Notes & Editing]]).
3. Link related notes with wikilinks ([[Links & Graph View]]).
4. Find anything again with the search box ([[Organization & Search]]).
5. Automate chores with [[Plugins]] and from the terminal ([[Command Line & MCP (AI Access)]]).
)md";
}

// The mermaid sample sits inside a fence of tildes because a backtick fence would end at the
// sample's own closing backticks; with tildes around it, the reader sees the source of the block
// instead of a drawn diagram. The frontmatter sample is likewise inside a fence and far from the
// start of the text, so its `---` lines do not act as the page's own frontmatter. Keep both fences
// when changing the samples. Shortcuts named here are also the subject of the Keyboard Shortcuts
// page, so the two should agree.
std::string_view guide_notes_editing_body() {
  return R"md(# Notes & Editing

Every note is a markdown file. This page covers what the editor and the preview understand. See also [[Organization & Search]] and [[Links & Graph View]].

## Markdown, rendered live

The preview follows CommonMark and adds:

- tables,
- ~~strikethrough~~,
- task lists (`- [ ]` and `- [x]`),
- footnotes,
- fenced code blocks with syntax highlighting.

A short list of inline HTML tags is allowed in notes: `b`, `i`, `s`, `u`, `br`, `em`, `sub`, `sup`, `del`, `ins`, `code`, `mark`, `span`, `small` and `strong`. Any other HTML is shown as text instead of being interpreted.

## Frontmatter

A note may begin with a YAML block between two `---` lines:

```yaml
---
title: Project plan
tags:
  - work
  - planning
created: 2025-01-15
updated: 2025-01-20
---
```

When you change the `title` and save, the file is renamed to match it (unless a file of that name already exists in the same folder). `created` and `updated` are maintained by Kestro: `updated` is set to today on every save. Other keys you add are kept.

## Diagrams and charts

A fenced block with the language `mermaid` is drawn as a diagram in the preview:

~~~text
```mermaid
graph LR
  Idea --> Draft --> Done
```
~~~

A fenced block with the language `chart` becomes a chart block in the preview.

## Images & attachments

Paste an image straight into the editor: it is saved in the workspace's `_attachements` folder and a link to it is inserted into the note. Files you pick as attachments land there too.

## Find & Replace

Press **Ctrl/Cmd + F** in the editor to find text in the open note and replace it.

## History

Each save that changes a note first keeps a copy of the previous version in the workspace's `.kestro-backups` folder. Open the note menu to see the versions and restore one. No copies are taken while a plugin is running.

## Undo/redo

**Ctrl/Cmd + Z** undoes your last change in the editor; **Ctrl/Cmd + Shift+Z** or **Ctrl/Cmd + Y** redoes it. See [[Keyboard Shortcuts]].
)md";
}

// The wording follows the code in two places. `Uncategorized` is the text of `kUncategorized`,
// which `note_category_of` gives for a note without a folder, and a nested category is the whole
// folder part, so `Projects/2025/Plan.md` has the category `Projects/2025` and not `2025`. In the
// query table a vertical bar inside a cell would start a new cell, even within backticks, so a
// sample query holding one would need it escaped. The quoted samples can stand as they are because
// the literal is raw.
std::string_view guide_organization_search_body() {
  return R"md(# Organization & Search

Kestro keeps organisation simple: folders, tags and a search box. See also [[Notes & Editing]].

## Categories

A category is simply a folder inside the workspace, and sub-folders make nested categories such as `Projects/2025`. Notes directly in the workspace folder are shown as **Uncategorized**. You can give each category its own colour in the sidebar. Folders whose names begin with `.` or `_` (such as `_attachements`) hold no notes.

## Batch actions

Select several notes in the sidebar (Shift + Click selects a range), then move them to another category or delete them together. Deleted notes go to the system trash, so you can still get them back. **Escape** clears the selection.

## Tags

Tags live in a note's frontmatter under `tags`, and a note can carry any number of them. Search with `tag:` to see every note that carries a tag.

## Search syntax

The search box searches every workspace of the vault, in titles, bodies, tags and categories, ignoring letter case.

| Query | Finds |
|---|---|
| `rust async` | notes that contain both words (plain words are combined with AND) |
| `"exact phrase"` | notes that contain the quoted phrase |
| `tag:dev` | notes tagged `dev` |
| `category:Projects` | notes in the category `Projects` |
| `title:plan` | notes whose title contains `plan` |
| `-draft` | leaves out notes that contain `draft` (a leading minus excludes) |

The forms can be combined, for example `tag:dev -draft "release notes"`.

## Favorites

Mark the notes you use most as favorites to keep them at hand. Favorites are remembered per workspace.
)md";
}

// The two sample wikilinks are written as inline code on purpose: by the rule the page itself
// states, text in code is not a link, so the reader sees the square brackets. Without the
// backticks they would turn into working links and the syntax would vanish from the page. The
// order given for resolving a link, title first and then file name, matters when one note's title
// equals another note's file name: the link then goes to the note with the title.
std::string_view guide_links_graph_body() {
  return R"md(# Links & Graph View

Notes become far more useful when they point at each other. See also [[Organization & Search]].

## Wikilinks

Write a note's name between double square brackets to link to it: `[[Getting Started]]`. To show a different text, put it after a vertical bar: `[[Getting Started|start here]]`. A link is resolved by the title of a note first, then by its file name. Text inside code (fenced blocks and inline code) is never treated as a link.

Links to web pages and to files outside the vault look different from wikilinks, so you can tell at a glance where a link leads.

When you rename a note, the wikilinks in your other notes that pointed to it are updated to the new name.

## Graph view

The graph view draws the notes of the current workspace as nodes and their wikilinks as edges, so you can see clusters, hubs and notes that nothing links to.

## Why this matters

Links turn a pile of files into a web of ideas. Following backlinks shows where a thought is used, and the graph makes gaps and connections visible. Start with one link per note and watch the structure grow. See [[Philosophy]].
)md";
}

}  // namespace kestro
