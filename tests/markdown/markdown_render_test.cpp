/*
 * Pins the exact HTML the renderer writes for small Markdown bodies, and tests on their own the
 * escaping, wikilink and tag-checking functions it comes with. Most tests are tables of input and
 * expected output compared as whole strings, so a changed attribute order, quote or line break
 * fails them. Small builders spell the fragments that recur in the expected strings, such as
 * anchors, paragraphs, icons and code blocks. Where only part of the output matters, as with
 * highlighted code and footnotes, the test searches for that part instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/html_escape.hpp"
#include "markdown/markdown_render.hpp"
#include "pinned_syntax_dirs.hpp"

namespace kestro {
namespace {

// The expected string is the whole output in most tables, but RenderWikilinks holds bare text
// without a paragraph, and SmugglingAttemptsAreCleaned holds a single line that its loop wraps.
struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

// Builds the anchor expected for one wikilink. Nothing is escaped here, so callers pass HTML: the
// target sits in an attribute and needs its quotes as entities, while the text keeps them. A
// target typed as A "B" is thus passed as A &quot;B&quot; with the plain A "B" as text.
std::string wikilink(std::string_view target, std::string_view text) {
  return "<a class=\"wikilink\" data-target=\"" + std::string(target) + "\" href=\"#\">" +
         std::string(text) + "</a>";
}

// Wraps finished inline HTML as the renderer writes a paragraph, with the line break after the
// closing tag that whole-string comparison needs.
std::string para(std::string_view inner) {
  return "<p>" + std::string(inner) + "</p>\n";
}

// Expected between the opening tag and the text of http and https links. It must match the
// renderer's icon byte for byte.
const std::string kLinkIcon =
    "<svg class=\"kestro-link-icon\" viewBox=\"0 0 16 16\" width=\"12\" height=\"12\" "
    "fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"1.4\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\">"
    "<path d=\"M6.5 9.5 9.5 6.5\"/><path d=\"M6 4.2 7 3.2a2.5 2.5 0 0 1 3.5 3.5l-1 1\"/>"
    "<path d=\"M10 11.8 9 12.8a2.5 2.5 0 0 1-3.5-3.5l1-1\"/></svg>";
// The icon for qref links that do not end as a folder. Unlike the web icon it has no
// stroke-linecap attribute.
const std::string kFileIcon =
    "<svg class=\"kestro-link-icon\" viewBox=\"0 0 16 16\" width=\"12\" height=\"12\" "
    "fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"1.4\" stroke-linejoin=\"round\"><path d=\"M4 1.5h5l3 "
    "3v9a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1v-11a1 1 0 0 1 1-1Z\"/><path d=\"M9 1.5V4.5h3\"/></svg>";
// The icon for qref links ending in a slash, %2F or a backslash. The breaks between the literals
// mean nothing, since adjacent literals join: the arc reads A1 1 0 0 1 2.5 2.5.
const std::string kFolderIcon =
    "<svg class=\"kestro-link-icon\" viewBox=\"0 0 16 16\" width=\"12\" height=\"12\" "
    "fill=\"none\" "
    "stroke=\"currentColor\" stroke-width=\"1.4\" stroke-linejoin=\"round\"><path d=\"M1.5 3.5A1 1 "
    "0 "
    "0 1 2.5 2.5h3l1.2 1.5h5.8a1 1 0 0 1 1 1v7a1 1 0 0 1-1 1h-10a1 1 0 0 1-1-1v-8Z\"/></svg>";

// The block expected when no highlighting applies: one span around the whole content. The content
// comes escaped and with its last line break. It does not fit an empty block, which is written
// without any span, so those cases spell their HTML out.
std::string plain_code(std::string_view cls, std::string_view content) {
  return "<pre><code class=\"" + std::string(cls) + "\"><span class=\"hl-text hl-plain\">" +
         std::string(content) + "</span></code></pre>\n";
}

// Runs every case through the full renderer and goes on after a mismatch, naming the case that
// failed.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(markdown_to_html(c.input), c.expected) << c.name;
}

// Quotes pass through, so this function alone does not fit a value for an attribute. An ampersand
// is escaped even where it already starts an entity: &amp; turns into &amp;amp;, so text must go
// through exactly once.
TEST(HtmlEscape, EscapesOnlyAmpersandAndAngleBrackets) {
  EXPECT_EQ(html_escape("a&b<c>\"d'&amp;"), "a&amp;b&lt;c&gt;\"d'&amp;amp;");
  EXPECT_EQ(html_escape(""), "");
}

// Calls render_wikilinks directly, so no Markdown is parsed and no paragraph is added.
TEST(RenderWikilinks, Cases) {
  // The function also escapes the text around the links. Of several opening brackets the last two
  // before the target count: six brackets before x leave four as text. A bracket inside the target
  // makes the whole thing text, as does a blank target, which keeps its spaces. An empty label
  // stays empty and does not fall back to the target.
  const std::vector<Case> cases = {
      {"plain", "[[Project Roadmap]]", wikilink("Project Roadmap", "Project Roadmap")},
      {"label", "[[Project Roadmap|the roadmap]]", wikilink("Project Roadmap", "the roadmap")},
      {"trimmed", "[[ a | b ]]", wikilink("a", "b")},
      {"escaped target and label", "[[a&\"<b>|l&\"m]]",
       wikilink("a&amp;&quot;&lt;b&gt;", "l&amp;\"m")},
      {"empty label", "[[a|]]", wikilink("a", "")},
      {"empty inner", "[[]]", "[[]]"},
      {"blank target", "[[ |x]]", "[[ |x]]"},
      {"no closing", "[[x and <y>", "[[x and &lt;y&gt;"},
      {"bracket inside", "[[a[b]]", "[[a[b]]"},
      {"one extra bracket", "[[[x]]", "[" + wikilink("x", "x")},
      {"two links", "[[a]] & [[b]]", wikilink("a", "a") + " &amp; " + wikilink("b", "b")},
      {"many openings one closing", "[[[[[[x]]", "[[[[" + wikilink("x", "x")},
      {"unicode", "é [[naïve 😀]]", "é " + wikilink("naïve 😀", "naïve 😀")},
  };
  for (const Case& c : cases) EXPECT_EQ(render_wikilinks(c.input), c.expected) << c.name;
}

// Only the name decides, in any letter case, after optional leading space and a slash. It ends at
// the first character that cannot belong to it, so b=1 counts as b while bb is another name.
// Attributes and later tags are not judged here, which is why the renderer still has to clean a
// fragment that passes.
TEST(IsAllowedInlineHtml, JudgesTheFirstTagName) {
  struct Judged {
    const char* fragment;
    bool allowed;
  };
  const Judged cases[] = {
      {"<b>", true},
      {"</b>", true},
      {"<br/>", true},
      {"<BR />", true},
      {"<STRONG>", true},
      {" <span class=\"x\"> ", true},
      {"<b>bold</b>", true},
      {"<small\n>", true},
      {"<code", false},
      {"<div>", false},
      {"<a href=\"x\">", false},
      {"<!-- c -->", false},
      {"<script>", false},
      {"b>", false},
      {"<>", false},
      {"<bb>", false},
      {"<b=1>", true},
      {"", false},
  };
  // The fragment serves as its own label, as these rows have no name.
  for (const Judged& c : cases)
    EXPECT_EQ(is_allowed_inline_html(c.fragment), c.allowed) << c.fragment;
}

// A link must lie in one unbroken run of text. Emphasis, a line break or an inline tag between the
// brackets splits the run, and the brackets then stay as typed, while emphasis around the whole
// link does no harm. Code, inline or in a block, keeps its brackets.
TEST(MarkdownToHtml, Wikilinks) {
  expect_cases({
      {"empty body", "", ""},
      {"alone", "[[Project Roadmap]]", para(wikilink("Project Roadmap", "Project Roadmap"))},
      {"labelled", "[[Project Roadmap|the roadmap]]",
       para(wikilink("Project Roadmap", "the roadmap"))},
      {"quote and ampersand", "[[A \"B\" & C]]",
       para(wikilink("A &quot;B&quot; &amp; C", "A \"B\" &amp; C"))},
      {"emphasis inside", "[[a *b* c]]", para("[[a <em>b</em> c]]")},
      {"across lines", "[[a\nb]]", para("[[a\nb]]")},
      {"inline code", "`[[x]]`", para("<code>[[x]]</code>")},
      {"code block", "```\n[[x]]\n```\n", plain_code("code", "[[x]]\n")},
      {"inside emphasis", "*[[x]]*", para("<em>" + wikilink("x", "x") + "</em>")},
      {"empty and unclosed", "[[]] and [[open", para("[[]] and [[open")},
      {"inline html splits the run", "[[a<b>b</b>]]", para("[[a<b>b</b>]]")},
  });
}

// Quotes are left as typed in text, code and headings, and become entities only inside an
// attribute, as the image's alt shows.
TEST(MarkdownToHtml, TextAndCodeKeepQuotes) {
  expect_cases({
      {"text", "He said \"hi\" & <3", para("He said \"hi\" &amp; &lt;3")},
      {"inline code", "`a\"b<c>`", para("<code>a\"b&lt;c&gt;</code>")},
      {"heading", "# \"T\"", "<h1>\"T\"</h1>\n"},
      {"image alt stays an attribute", "![a \"q\"](x.png)",
       para("<img src=\"x.png\" alt=\"a &quot;q&quot;\" />")},
  });
}

// The text after the fence picks the form. It is trimmed and then compared in exact letter case,
// so Mermaid with a capital is ordinary code. All of it goes into the class, not just the first
// word: rust extra gives language-rust extra and no highlighting. A quote in it must be an entity,
// or it would end the class attribute. Diagram and chart bodies are escaped but get no inner span.
TEST(MarkdownToHtml, DiagramAndCodeBlocks) {
  expect_cases({
      {"mermaid", "```mermaid\ngraph <A> & B\n```\n",
       "<div class=\"mermaid\">graph &lt;A&gt; &amp; B\n</div>\n"},
      {"mermaid with spaces", "```  mermaid  \nx\n```\n", "<div class=\"mermaid\">x\n</div>\n"},
      {"chart", "```chart\n{\"a\": 1}\n```\n", "<div class=\"chart-block\">{\"a\": 1}\n</div>\n"},
      {"letter case counts", "```Mermaid\nx\n```\n", plain_code("code language-Mermaid", "x\n")},
      {"indented", "    a < b\n", plain_code("code", "a &lt; b\n")},
      {"fenced without language", "```\nx\n```\n", plain_code("code", "x\n")},
      {"unknown language", "```nosuchlanguage\nx\n```\n",
       plain_code("code language-nosuchlanguage", "x\n")},
      {"two words", "```rust extra\nfn\n```\n", plain_code("code language-rust extra", "fn\n")},
      {"quote in language", "```a\"b\nx\n```\n", plain_code("code language-a&quot;b", "x\n")},
      {"empty block", "```\n```\n", "<pre><code class=\"code\"></code></pre>\n"},
      {"empty block with language", "```rust\n```\n",
       "<pre><code class=\"code language-rust\"></code></pre>\n"},
  });
}

// Checks a few landmarks only, so the spans between them may change with the syntax definition.
TEST(MarkdownToHtml, KnownLanguageIsHighlighted) {
  const std::string html = markdown_to_html("```rust\nfn main() {}\n```\n");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the output begins with this text.
  EXPECT_EQ(
      html.rfind("<pre><code class=\"code language-rust\"><span class=\"hl-source hl-rust\">", 0),
      0u)
      << html;
  EXPECT_NE(html.find("<span class=\"hl-keyword\">fn</span>"), std::string::npos) << html;
  // The last line break of the code stays inside the highlighting span, as it does in plain_code.
  EXPECT_NE(html.find("\n</span></code></pre>\n"), std::string::npos) << html;
}

TEST(MarkdownToHtml, LinkKinds) {
  // These three prefixes stop inside the href value, so each case adds the address, the closing
  // quote, the icon and the text. In the backslash case the C++ literal holds two backslashes per
  // separator for Markdown, which reads them as one, and the href shows it as %5C.
  const std::string ext = "<a class=\"kestro-ext-link\" href=\"";
  const std::string file = "<a class=\"kestro-ref kestro-ref-file\" href=\"";
  const std::string folder = "<a class=\"kestro-ref kestro-ref-folder\" href=\"";
  expect_cases({
      {"web link drops title", "[w](https://e.com/a?b=1&c=2 \"t\")",
       para(ext + "https://e.com/a?b=1&amp;c=2\">" + kLinkIcon + "w</a>")},
      {"autolink", "<http://e.com>",
       para(ext + "http://e.com\">" + kLinkIcon + "http://e.com</a>")},
      {"capital scheme left alone", "[w](HTTPS://e.com)", para("<a href=\"HTTPS://e.com\">w</a>")},
      {"mail autolink", "<a@b.co>", para("<a href=\"mailto:a@b.co\">a@b.co</a>")},
      {"relative", "[r](notes/a.md \"t\")", para("<a href=\"notes/a.md\" title=\"t\">r</a>")},
      {"image", "![i](https://e.com/i.png)", para("<img src=\"https://e.com/i.png\" alt=\"i\" />")},
      {"file", "[f](qref:///home/u/a.pdf \"t\")",
       para(file + "qref:///home/u/a.pdf\">" + kFileIcon + "f</a>")},
      {"scheme alone is a file", "[f](qref://)", para(file + "qref://\">" + kFileIcon + "f</a>")},
      {"folder slash", "[d](qref:///home/u/)",
       para(folder + "qref:///home/u/\">" + kFolderIcon + "d</a>")},
      {"folder %2F", "[d](qref:///home/u%2F)",
       para(folder + "qref:///home/u%2F\">" + kFolderIcon + "d</a>")},
      {"folder backslash", "[d](qref://C:\\\\Users\\\\)",
       para(folder + "qref://C:%5CUsers%5C\">" + kFolderIcon + "d</a>")},
  });
  // A footnote reference is an anchor too, but must get neither a link class nor an icon.
  const std::string footnote = markdown_to_html("x[^1]\n\n[^1]: n\n");
  EXPECT_NE(footnote.find("<a href=\"#fn-1\" id=\"fnref-1\" data-footnote-ref>1</a>"),
            std::string::npos)
      << footnote;
}

// Allowed tags come out as typed, letter case included, and lose only their handlers. Other tags
// are shown as text, with the quotes in them kept. In an HTML block each tag is judged by itself:
// a bold line inside a div stays markup while the div around it is escaped.
TEST(MarkdownToHtml, RawHtml) {
  expect_cases({
      {"allowed tags", "<b>x</b> <B>y</B> <br/> <span class=\"c\" style=\"color:red\">z</span>",
       para("<b>x</b> <B>y</B> <br/> <span class=\"c\" style=\"color:red\">z</span>")},
      {"event handler dropped", "<b onclick=\"x()\" title=\"t\">a</b>",
       para("<b title=\"t\">a</b>")},
      {"upper-case handler dropped", "<i ONMOUSEOVER=x>a</i>", para("<i>a</i>")},
      {"disallowed shown as text", "x <div>a</div> <a href=\"x\">b</a> <!-- c --> <script>",
       para("x &lt;div&gt;a&lt;/div&gt; &lt;a href=\"x\"&gt;b&lt;/a&gt; &lt;!-- c --&gt; "
            "&lt;script&gt;")},
      {"block line by line", "<span>\n<b>t</b><script>x</script>\n<div>no</div>\n</span>\n",
       "<span>\n<b>t</b>&lt;script&gt;x&lt;/script&gt;\n&lt;div&gt;no&lt;/div&gt;\n</span>\n"},
      {"block starting disallowed", "<div>\n<b>x</b>\n</div>\n",
       "&lt;div&gt;\n<b>x</b>\n&lt;/div&gt;\n"},
  });
}

// Spellings a browser reads as an event handler or a script address, each on
// a line of an HTML block (where the parser keeps them as written).
TEST(MarkdownToHtml, SmugglingAttemptsAreCleaned) {
  // A dropped handler takes the space before it along, but a slash before it stays. References are
  // not decoded in attribute names, so the one spelled with an entity can remain. A refused
  // address becomes "#" in double quotes, whatever quotes it had. A line ending in an open comment
  // without a greater-than sign is escaped whole; with that sign, the bold tags survive and only
  // the comment's opening is escaped.
  const std::vector<Case> lines = {
      {"no space after quoted value", "<b title=\"x\"onclick=\"alert(1)\">y</b>",
       "<b title=\"x\">y</b>"},
      {"slash as separator", "<b x/onclick=alert(1)>y</b>", "<b x/>y</b>"},
      {"slash right after the name", "<b/onclick=alert(1)>y</b>", "<b/>y</b>"},
      {"quoted greater-than", "<b title=\"a>b\" onclick=\"x\">y</b>", "<b title=\"a>b\">y</b>"},
      {"tab and single quotes", "<b\ttitle='t'\tonclick='x'>y</b>", "<b\ttitle='t'>y</b>"},
      {"handler last", "<b title=t onclick=x>y</b>", "<b title=t>y</b>"},
      {"handler between", "<b a=1 onfocus=x class=c>y</b>", "<b a=1 class=c>y</b>"},
      {"spaces around equals", "<b onclick = \"x\" id=i>y</b>", "<b id=i>y</b>"},
      {"entity in a name is inert", "<b &#111;nclick=x>y</b>", "<b &#111;nclick=x>y</b>"},
      {"handler in closing tag", "<b>y</b onclick=x>", "<b>y</b>"},
      {"unterminated tag", "<b>y</b><span title=\"x>", "<b>y</b>&lt;span title=\"x&gt;"},
      {"comment opener", "<b>y</b><!-- x >", "<b>y</b>&lt;!-- x >"},
      {"line not ending in a tag", "<b>y</b><!-- x", "&lt;b&gt;y&lt;/b&gt;&lt;!-- x"},
      {"later disallowed tag", "<b>y</b><img src=x onerror=alert(1)>",
       "<b>y</b>&lt;img src=x onerror=alert(1)&gt;"},
      {"script href", "<span href=\"javascript:alert(1)\">y</span>", "<span href=\"#\">y</span>"},
      {"entity-encoded script href", "<span href=\"&#106;ava&#x09;script&colon;x\">y</span>",
       "<span href=\"#\">y</span>"},
      {"named-entity newline", "<span src=\"java&NewLine;script:x\">y</span>",
       "<span src=\"#\">y</span>"},
      {"unknown reference in scheme", "<span href=\"&zzz;javascript:x\">y</span>",
       "<span href=\"#\">y</span>"},
      {"spaced and upper-case", "<span xlink:href=' JaVa Script:x'>y</span>",
       "<span xlink:href=\"#\">y</span>"},
      {"vbscript unquoted", "<span action=vbscript:x>y</span>", "<span action=\"#\">y</span>"},
      {"data html", "<span formaction=\"data:text/html,x\">y</span>",
       "<span formaction=\"#\">y</span>"},
      {"address attributes of other elements",
       "<span poster=\"javascript:x\" data='data:text/html,x' cite=vbscript:x>y</span>",
       "<span poster=\"#\" data=\"#\" cite=\"#\">y</span>"},
      {"data image kept", "<span src=\"data:image/png;base64,AA\">y</span>",
       "<span src=\"data:image/png;base64,AA\">y</span>"},
      {"ordinary href kept", "<span href=\"https://e.com/?a=1&amp;b=2\">y</span>",
       "<span href=\"https://e.com/?a=1&amp;b=2\">y</span>"},
  };
  // A lone span tag on the first line starts an HTML block that lasts until a blank line, so the
  // case between is handled as block content. The two span lines must come back unchanged.
  for (const Case& c : lines)
    EXPECT_EQ(markdown_to_html("<span>\n" + c.input + "\n</span>\n"),
              "<span>\n" + c.expected + "\n</span>\n")
        << c.name;
}

// The link and its text remain and only the address turns into "#", so an autolink still shows the
// script address as text. A data address is kept when image/ follows the colon directly; a control
// byte or a decoded tab in between is enough to refuse it. The escape \x13 ends before image
// because i is no hex digit.
TEST(MarkdownToHtml, ScriptLinksAreNeutralised) {
  expect_cases({
      {"javascript", "[j](javascript:alert(1))", para("<a href=\"#\">j</a>")},
      {"entity-encoded", "[j](&#106;avascript:alert(1))", para("<a href=\"#\">j</a>")},
      {"upper-case vbscript", "[v](VBScript:x)", para("<a href=\"#\">v</a>")},
      {"autolink", "<javascript:alert(1)>", para("<a href=\"#\">javascript:alert(1)</a>")},
      {"data html", "[d](data:text/html;base64,PHA+)", para("<a href=\"#\">d</a>")},
      {"data image kept", "[d](data:image/webp;base64,AA)",
       para("<a href=\"data:image/webp;base64,AA\">d</a>")},
      {"mailto kept", "[m](mailto:a@b.co)", para("<a href=\"mailto:a@b.co\">m</a>")},
      {"image javascript", "![i](javascript:alert(1))", para("<img src=\"#\" alt=\"i\" />")},
      {"image data html", "![i](data:text/html,x)", para("<img src=\"#\" alt=\"i\" />")},
      {"control byte inside an image data url", "![i](data:\x13image/gif,x)",
       para("<img src=\"#\" alt=\"i\" />")},
      {"tab reference inside an image data url", "[i](data:&Tab;image/gif,x)",
       para("<a href=\"#\">i</a>")},
      {"image data png kept", "![i](data:image/png;base64,AA)",
       para("<img src=\"data:image/png;base64,AA\" alt=\"i\" />")},
  });
}

// Wikilinks work in table cells as in paragraphs, and quotes stay as typed in list items and
// cells.
TEST(MarkdownToHtml, Extensions) {
  expect_cases({
      {"strikethrough", "~~x~~", para("<del>x</del>")},
      {"task list", "- [x] done\n- [ ] todo \"q\"\n",
       "<ul>\n<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n"
       "<li><input type=\"checkbox\" disabled=\"\" /> todo \"q\"</li>\n</ul>\n"},
      {"table", "| a | b |\n|---|---|\n| \"1\" | [[n]] |\n",
       "<table>\n<thead>\n<tr>\n<th>a</th>\n<th>b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
       "<td>\"1\"</td>\n<td>" +
           wikilink("n", "n") + "</td>\n</tr>\n</tbody>\n</table>\n"},
  });
  // The label n goes into the note's id. The search stops at the space after the note's text,
  // leaving out whatever the renderer puts behind it.
  const std::string html = markdown_to_html("A[^n].\n\n[^n]: The \"note\".\n");
  EXPECT_NE(html.find("<section class=\"footnotes\" data-footnotes>"), std::string::npos) << html;
  EXPECT_NE(html.find("<li id=\"fn-n\">\n<p>The \"note\". "), std::string::npos) << html;
}

}  // namespace
}  // namespace kestro
