// node:test for the DOM-free modules of the note view and the editor: highlighter, charts, slugs, statistics, find, completion, path shortening, attachment links and sources, the front matter's title after a move.
import { test } from "node:test";
import assert from "node:assert/strict";
import { blockTags, highlightMarkdown, highlightRange, lineStarts, safeWindow } from "../../ui-src/editor/highlight-rules.js";
import { layerPieces, matchPieces } from "../../ui-src/editor/layer-pieces.js";
import { chartScale, chartSvgTree, parseChartConfig, pieSlices } from "../../ui-src/preview/charts.js";
import { activeHeadingIndex, slugifyHeading } from "../../ui-src/preview/slugs.js";
import { countWords, estimateTokens, stripFrontmatter } from "../../ui-src/note/stats.js";
import { countText, findMatches, findRegex, replacementFor, replacedNotice } from "../../ui-src/editor/find.js";
import { completionItems, wikilinkMatchAtCursor } from "../../ui-src/editor/completion.js";
import { shortenPath } from "../../ui-src/note/path.js";
import { attachmentLinkText } from "../../ui-src/editor/links.js";
import { attachmentPath } from "../../ui-src/preview/attachment-src.js";
import { withFrontMatterTitle, yamlTitle } from "../../ui-src/note/front-title.js";
import { drawingKey, matchKeptDrawings } from "../../ui-src/preview/kept-drawings.js";
import { savedInPlace } from "../../ui-src/note/saved-note.js";

test("highlightMarkdown applies the block rules, then the inline rules between tags", () => {
  const cases = [
    ["", ""],
    ["# Title", '<span class="hl-md-header"># Title</span>'],
    ["a < b & c", "a &lt; b &amp; c"],
    ["> quoted", '<span class="hl-md-quote">&gt; quoted</span>'],
    ["- item", '<span class="hl-md-list">- </span>item'],
    ["use `x` here", 'use `<span class="hl-md-code">x</span>` here'],
    // The italic rule then also takes each "**" pair as an empty italic.
    ["**bold** _it_", '*<span class="hl-md-italic"></span>*<span class="hl-md-bold">bold</span>*<span class="hl-md-italic"></span>* _<span class="hl-md-italic">it</span>_'],
    ["see [a](b)", 'see <span class="hl-md-link">[a](b)</span>'],
    ["#tag x#no", '<span class="hl-md-tag">#tag</span> x#no'],
    ["```\n# not\n```", '<span class="hl-md-codeblock">```\n<span class="hl-md-header"># not</span>\n```</span>'],
    ["---\ntitle: X\n---\nbody", '<span class="hl-frontmatter">---\ntitle: X\n---</span>\nbody'],
  ];
  for (const [text, html] of cases) assert.equal(highlightMarkdown(text), html, JSON.stringify(text));
});

// Raw offset k -> index in the HTML right after the k-th raw character.
function rawToHtml(html) {
  const pos = [0];
  for (let i = 0; i < html.length; ) {
    if (html[i] === "<") i = html.indexOf(">", i) + 1;
    else {
      i = html[i] === "&" ? html.indexOf(";", i) + 1 : i + 1;
      pos.push(i);
    }
  }
  return pos;
}

// The block spans open at an HTML index, innermost last; null when a line or
// inline span is open there (a tag of those was misnested around a block start).
function blockStackAt(html, end) {
  const stack = [];
  for (const m of html.slice(0, end).matchAll(/<span class="([^"]+)">|<\/span>/g)) {
    if (m[1]) stack.push(m[1]);
    else stack.pop();
  }
  return stack.every((c) => c === "hl-md-codeblock" || c === "hl-frontmatter") ? stack : null;
}

const PIECES = ["# h", "#", "", "  ", "> q", ">", "- li", "-", "1. n", "```", "```js", "---", "title: x", "**b**", "_i_", "`c`", "[l](u)", "#t", "a < b", "text", "x ``` y", "***"];

function randomText(seed, lines) {
  let s = seed;
  const rnd = () => ((s = (s * 1103515245 + 12345) % 2147483648) / 2147483648);
  return Array.from({ length: lines }, () => PIECES[Math.floor(rnd() * PIECES.length)] + (rnd() < 0.2 ? " " + PIECES[Math.floor(rnd() * PIECES.length)] : "")).join("\n");
}

test("a window of lines highlights exactly as its part of the whole-text highlight", () => {
  let checked = 0;
  for (let seed = 1; seed <= 300; seed++) {
    const text = randomText(seed, 40);
    const whole = highlightMarkdown(text);
    const at = rawToHtml(whole);
    const starts = lineStarts(text);
    const tags = blockTags(text);
    for (const [first, last] of [[0, 5], [7, 15], [20, 40], [33, 34], [39, 40]]) {
      const win = safeWindow(text, starts, first, last);
      assert.ok(win.first <= first && win.last >= Math.min(last, starts.length));
      const got = highlightRange(text, tags, win.from, win.to);
      const stack = blockStackAt(whole, at[win.from]);
      if (!stack) continue;
      const opens = stack.map((c) => `<span class="${c}">`).join("");
      const atEnd = win.to === text.length;
      const open = atEnd ? [] : blockStackAt(whole, at[win.to]);
      if (!open) continue;
      const expected = opens + whole.slice(at[win.from], atEnd ? whole.length : at[win.to]) + "</span>".repeat(open.length);
      assert.equal(got, expected, `seed ${seed} lines ${first}-${last}: ${JSON.stringify(text)}`);
      checked++;
    }
  }
  assert.ok(checked > 1000);
});

// Whether a front matter and a fenced block overlap without nesting: the
// whole-text HTML is then misnested and has no single reading to compare with.
function interleaved(tags) {
  const stack = [];
  for (const t of tags) {
    if (t.open) stack.push(Boolean(t.fm));
    else if (stack.pop() !== Boolean(t.fm)) return true;
  }
  return false;
}

const rawOf = (html) => html.replace(/<[^>]+>/g, "").replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&amp;/g, "&");

test("the layer's pieces cut a window into parts that each highlight as in the whole text", () => {
  let checked = 0;
  for (let seed = 1; seed <= 300; seed++) {
    const text = randomText(seed, 40);
    const whole = highlightMarkdown(text);
    const at = rawToHtml(whole);
    const starts = lineStarts(text);
    const tags = blockTags(text);
    if (interleaved(tags)) continue;
    const win = safeWindow(text, starts, 5, 30);
    const pieces = layerPieces(text, starts, tags, win.first, win.last);
    assert.equal(pieces.map(rawOf).join(""), text.slice(win.from, win.to), `seed ${seed}`);
    let from = win.from;
    for (const piece of pieces) {
      const to = from + rawOf(piece).length;
      const stack = blockStackAt(whole, at[from]);
      const open = to === text.length ? [] : blockStackAt(whole, at[to]);
      if (stack && open) {
        const opens = stack.map((c) => `<span class="${c}">`).join("");
        const expected = opens + whole.slice(at[from], to === text.length ? whole.length : at[to]) + "</span>".repeat(open.length);
        assert.equal(piece, expected, `seed ${seed} at ${from}: ${JSON.stringify(text)}`);
        checked++;
      }
      from = to;
    }
  }
  assert.ok(checked > 1000);
});

test("a new render keeps the pieces it did not change, in order", () => {
  const text = "# Title\n\nsome **bold**\n- a\n- b\nplain\n```\ncode\n```\nafter\nend\n";
  const piecesOf = (t) => {
    const starts = lineStarts(t);
    return layerPieces(t, starts, blockTags(t), 0, starts.length);
  };
  const old = piecesOf(text);
  const cases = [
    ["typing in a line", text.replace("some", "some more"), 1],
    ["deleting a line", text.replace("plain\n", ""), 0],
    ["opening a fence colours the lines after it", text.replace("plain", "```plain"), 3],
    ["pasting lines", text.replace("after\n", "after\none\ntwo\n# three\n"), 3],
    ["nothing changed", text, 0],
  ];
  for (const [name, edited, created] of cases) {
    const next = piecesOf(edited);
    const reuse = matchPieces(old, next);
    const kept = reuse.filter((j) => j >= 0);
    assert.deepEqual(kept, [...kept].sort((a, b) => a - b), name);
    assert.equal(new Set(kept).size, kept.length, name);
    reuse.forEach((j, i) => j >= 0 && assert.equal(old[j], next[i], name));
    assert.equal(reuse.filter((j) => j < 0).length, created, name);
  }
  const lines = Array.from({ length: 30 }, (_, i) => `line ${i}`).join("\n");
  const starts = lineStarts(lines);
  const tags = blockTags(lines);
  const scrolled = matchPieces(layerPieces(lines, starts, tags, 0, 20), layerPieces(lines, starts, tags, 5, 25));
  assert.deepEqual(scrolled, [...Array.from({ length: 15 }, (_, i) => i + 5), -1, -1, -1, -1, -1]);
});

test("a window starts and ends away from lines a line rule runs across", () => {
  const text = "para\n#\n\n  \ntext\nmore\n-\nnext\nend";
  const win = safeWindow(text, lineStarts(text), 4, 7);
  assert.deepEqual([win.first, win.last], [1, 8]);
});

test("chart configuration: JSON or key: value lines with lists", () => {
  assert.deepEqual(parseChartConfig("type: pie\nlabels: [A, B]\nvalues: [1, 3]"), { type: "pie", labels: ["A", "B"], values: [1, 3] });
  assert.deepEqual(parseChartConfig("values: [1, , 3]\ntitle: 'Sales'\nno colon here").values, [1, 0, 3]);
  assert.equal(parseChartConfig("title: \"Q1\"").title, "Q1");
  assert.deepEqual(parseChartConfig('{"type":"line","labels":["a"],"values":[2]}'), { type: "line", labels: ["a"], values: [2] });
  assert.throws(() => parseChartConfig("{not json"), SyntaxError);
});

const find = (tree, tag) => (tree.tag === tag ? [tree] : tree.children.filter((c) => typeof c === "object").flatMap((c) => find(c, tag)));

test("chart drawing: empty data, the pie's share, bar and line geometry in the 480x240 box", () => {
  assert.equal(chartSvgTree({ labels: ["a"] }, false), null);
  assert.equal(chartSvgTree({ values: [1] }, false), null);
  const slices = pieSlices([1, 3]);
  assert.equal(slices[1].end - slices[1].start, 270);
  assert.deepEqual(pieSlices([0, 0]).map((s) => s.end), [0, 0]);
  const pie = chartSvgTree(parseChartConfig("type: pie\nlabels: [A, B]\nvalues: [1, 3]"), false);
  assert.equal(pie.attrs.viewBox, "0 0 480 240");
  assert.equal(find(pie, "path").length, 2);
  assert.deepEqual(find(pie, "text").map((t) => t.children[0]), ["A (1)", "B (3)"]);
  // Slice two (270°) needs the large-arc flag, slice one does not.
  const [p1, p2] = find(pie, "path").map((p) => p.attrs.d);
  assert.match(p1, /A70 70 0 0 1/);
  assert.match(p2, /A70 70 0 1 1/);

  assert.deepEqual(chartScale([-2, 5]), { lo: -2, hi: 5 });
  assert.deepEqual(chartScale([0.2]), { lo: 0, hi: 1 });
  const bars = chartSvgTree({ labels: ["a", "b"], values: [0, 10], title: "<T>" }, true);
  const rects = find(bars, "rect").slice(1);
  // Columns of 415/2; bars 70% wide from 15% in; a zero bar still 2px high.
  assert.equal(rects[0].attrs.x, 76.13);
  assert.equal(rects[0].attrs.width, 145.25);
  assert.equal(rects[0].attrs.height, 2);
  assert.equal(rects[1].attrs.y, 40);
  assert.equal(rects[1].attrs.height, 160);
  const texts = find(bars, "text");
  assert.equal(texts[0].children[0], "<T>"); // a text node, never markup
  assert.deepEqual(texts.slice(1, 6).map((t) => t.children[0]), ["0", "3", "5", "8", "10"]);
  const line = chartSvgTree({ type: "line", labels: ["a", "b"], values: [1, 2] }, false);
  assert.equal(find(line, "circle").length, 2);
  assert.match(find(line, "path")[1].attrs.d, /^M148\.75 120C217\.92 120 287\.08 40 356\.25 40$/);
});

test("slugs of headings are unique within a note", () => {
  const used = new Set();
  assert.deepEqual(["Intro", "Intro", "Über uns", "!!!", "  A  b  "].map((h) => slugifyHeading(h, used)), ["intro", "intro-1", "ber-uns", "heading", "a-b"]);
  const taken = new Set(["x"]);
  assert.equal(slugifyHeading("X", taken), "x-1");
  assert.equal(activeHeadingIndex([10, 70, 81, 300]), 1);
  assert.equal(activeHeadingIndex([120, 300]), 0);
});

test("words and tokens of the body", () => {
  const cases = [
    // [text, body, words, tokens]
    ["---", "---", 1, 1],
    ["---\ntitle: X\n---\nHello world", "Hello world", 2, 3],
    ["---\ntitle: X\n---", "---\ntitle: X\n---", 4, 4],
    ["plain  text\there", "plain  text\there", 3, 4],
    ["", "", 0, 0],
  ];
  for (const [text, body, words, tokens] of cases) {
    assert.equal(stripFrontmatter(text), body);
    assert.equal(countWords(text), words);
    assert.equal(estimateTokens(text), tokens);
  }
});

test("find: flags, empty matches, groups, invalid patterns", () => {
  const opts = (regex, matchCase) => ({ regex, matchCase });
  assert.equal(findRegex("", opts(false, false)), null);
  assert.equal(findRegex("(", opts(true, false)), null);
  assert.equal(findRegex("a.b", opts(false, false)).source, "a\\.b");
  assert.equal(findRegex("x", opts(true, true)).flags, "gm");
  assert.equal(findRegex("x", opts(false, false)).flags, "gi");
  assert.deepEqual(findMatches("A.b a.B axb", findRegex("a.b", opts(false, false))), [[0, 3], [4, 7]]);
  assert.deepEqual(findMatches("A.b a.B", findRegex("a.b", opts(false, true))), []);
  assert.deepEqual(findMatches("baab", findRegex("a*", opts(true, false))), [[0, 0], [1, 3], [3, 3], [4, 4]]);
  const groups = findRegex("(\\d+)-(\\d+)", opts(true, false));
  const [[s, e]] = findMatches("x 12-34 y", groups);
  assert.equal(replacementFor("x 12-34 y".slice(s, e), groups, "$2-$1", true), "34-12");
  assert.equal(replacementFor("12-34", groups, "$2-$1", false), "$2-$1");
  assert.deepEqual(findMatches("aaa", findRegex("a", opts(false, false))).length, 3);
  assert.equal(replacedNotice(3), "Replaced 3 matches");
  assert.equal(replacedNotice(1), "Replaced 1 match");
  for (const [input, re, matches, index, shown] of [
    ["", null, [], -1, ""],
    ["(", null, [], -1, "invalid regex"],
    ["z", /z/g, [], -1, "0 / 0"],
    ["a", /a/g, [[0, 1], [2, 3]], 1, "2 / 2"],
  ]) assert.equal(countText(input, re, matches, index), shown);
});

test("wikilink completion: at most eight notes, then the create item", () => {
  assert.deepEqual(wikilinkMatchAtCursor("see [[pla"), { start: 4, fragment: "pla" });
  assert.equal(wikilinkMatchAtCursor("see [[done]] x"), null);
  assert.equal(wikilinkMatchAtCursor("[[a\nb"), null);
  const notes = Array.from({ length: 10 }, (_, i) => ({ title: `Plan ${i}` })).concat([{ title: "Other" }]);
  const items = completionItems(notes, " PLA ");
  assert.equal(items.length, 9);
  assert.deepEqual(items[8], { kind: "create", title: "PLA", label: 'Create note: "PLA"' });
  assert.deepEqual(completionItems([{ title: "pla" }], "Pla").map((i) => i.kind), ["note"]);
  assert.equal(completionItems(notes, "").length, 8);
  assert.deepEqual(completionItems([], "  "), []);
});

test("changed paths shortened to 30 characters", () => {
  const cases = [
    ["notes/short.md", "notes/short.md"],
    ["a/b/c/d/e/f/g/h/i/j/k/l/m/n/o.md", "a/b/c/d/e/f/g/h/i/j/k/.../o.md"],
    ["folder/a-very-long-file-name-indeed.md", "...ry-long-file-name-indeed.md"],
    ["xyz/abc/" + "n".repeat(26), "..." + "n".repeat(26)],
    ["some/folder/deeper/name-is-24-characters.md", "so.../name-is-24-characters.md"],
  ];
  for (const [path, short] of cases) {
    assert.equal(shortenPath(path), short);
    assert.ok(shortenPath(path).length <= 30, path);
  }
  assert.equal(shortenPath("abcdefghijklmnopqrstuvwxyz/0123456789.md"), "abcdefghijklm.../0123456789.md");
});

// [file name, the inserted link, the src the renderer writes for it]
const ATTACHMENT_NAMES = [
  ["a b.png", "![a b.png](_attachements/a%20b.png)", "_attachements/a%20b.png"],
  ["café.png", "![café.png](_attachements/café.png)", "_attachements/caf%C3%A9.png"],
  ["a#b.png", "![a#b.png](_attachements/a%23b.png)", "_attachements/a%23b.png"],
  ["100%.png", "![100%.png](_attachements/100%25.png)", "_attachements/100%25.png"],
  ["a+b.png", "![a+b.png](_attachements/a+b.png)", "_attachements/a+b.png"],
  ["x (1) [2].png", "![x (1) \\[2\\].png](_attachements/x%20%281%29%20[2].png)", "_attachements/x%20%281%29%20%5B2%5D.png"],
];

test("attachment links: inserted so that they read back whole, and decoded once into the file's path", () => {
  for (const [name, link, src] of ATTACHMENT_NAMES) {
    assert.equal(attachmentLinkText("_attachements/" + name), link, name);
    assert.equal(attachmentPath(src), "_attachements/" + name, src);
  }
  assert.equal(attachmentLinkText("_attachements/notes.PDF"), "[notes.PDF](_attachements/notes.PDF)");
  // A "%" that spells no UTF-8 stays as written; sources elsewhere are not attachments.
  assert.equal(attachmentPath("_attachements/50%off.png"), "_attachements/50%off.png");
  assert.equal(attachmentPath("_attachements/%FF.png"), "_attachements/%FF.png");
  assert.equal(attachmentPath("https://example.com/_attachements/a.png"), null);
  assert.equal(attachmentPath("img/_attachements/a.png"), null);
  // Nothing decoded may leave the attachments folder.
  for (const src of ["_attachements/../secret.png", "_attachements/..%2F..%2Fsecret.png", "_attachements/%2E%2E/x.png", "_attachements//etc/passwd", "_attachements/a%5C..%5Cb.png", "_attachements/a%00.png", "_attachements/", "_attachements%2F..%2Fx.png"]) {
    assert.equal(attachmentPath(src), null, src);
  }
});

test("a moved note's new title replaces the title entry of its front matter, nothing else", () => {
  const cases = [
    ["---\ntitle: Old\ntags:\n  - a\n---\n\nBody title: Old\n", "New", "---\ntitle: New\ntags:\n  - a\n---\n\nBody title: Old\n"],
    ["---\r\ntitle: Old\r\n---\r\nx", "New", "---\r\ntitle: New\r\n---\r\nx"],
    // A title written over several lines is replaced whole.
    ["---\ntitle: >\n  a long\n\n  old title\nupdated: 2024-01-01\n---\n", "New", "---\ntitle: New\nupdated: 2024-01-01\n---\n"],
    ["---\ncreated: 2024-01-01\ntitle:\n---\n", "New", "---\ncreated: 2024-01-01\ntitle: New\n---\n"],
    // No front matter, no title entry, or a block that never closes: unchanged.
    ["title: Old\n", "New", "title: Old\n"],
    ["---\ntags: []\n---\ntitle: Old\n", "New", "---\ntags: []\n---\ntitle: Old\n"],
    ["---\ntitle: Old\n", "New", "---\ntitle: Old\n"],
    ["---\ntitles: Old\n---\n", "New", "---\ntitles: Old\n---\n"],
  ];
  for (const [text, title, want] of cases) assert.equal(withFrontMatterTitle(text, title), want, JSON.stringify(text));
  // Plain only where YAML reads the text as itself.
  const quoted = [["Plan B", "Plan B"], ["Été 2024", "Été 2024"], ["#1 idea", '"#1 idea"'], ["a: b", '"a: b"'], ["yes", '"yes"'], ["2024", '"2024"'], ["1e5", '"1e5"'], ["- x", '"- x"'], ['say "hi"', '"say \\"hi\\""'], ["x\u2028y", '"x\\u2028y"'], ["trailing ", '"trailing "']];
  for (const [title, scalar] of quoted) assert.equal(yamlTitle(title), scalar, title);
});

test("kept drawings: same kind, theme and source only, each drawing to one block, in order", () => {
  const d = (source, theme = "light") => drawingKey("mermaid", theme, source);
  const kept = [d("A-->B"), d("C-->D"), d("A-->B"), drawingKey("chart", "light", "type: pie")];
  for (const [blocks, expected] of [
    [[d("A-->B"), d("A-->B"), d("A-->B")], [0, 2, -1]],
    [[d("C-->D"), d("A-->B")], [1, 0]],
    [[d("A-->B", "dark"), d("A-->B ")], [-1, -1]],
    [[drawingKey("chart", "light", "A-->B"), drawingKey("chart", "light", "type: pie")], [-1, 3]],
    [[], []],
  ]) assert.deepEqual(matchKeptDrawings(kept, blocks), expected);
  assert.deepEqual(matchKeptDrawings([], [d("x")]), [-1]);
  // The kind, theme and source never run into each other.
  assert.notEqual(drawingKey("mermaid", "light", "x"), drawingKey("mermaid\nlight", "", "x"));
});

test("a save keeps its list entry in place only under the same path and title", () => {
  const notes = [{ path: "a.md", title: "A" }, { path: "b.md", title: "B" }];
  for (const [oldPath, saved, expected] of [
    ["b.md", { path: "b.md", title: "B", updated: "2026-01-02" }, 1],
    ["b.md", { path: "b.md", title: "Bee" }, -1],
    ["b.md", { path: "Bee.md", title: "Bee" }, -1],
    ["c.md", { path: "c.md", title: "C" }, -1],
    ["a.md", null, -1],
  ]) assert.equal(savedInPlace(notes, oldPath, saved), expected, JSON.stringify(saved));
});
