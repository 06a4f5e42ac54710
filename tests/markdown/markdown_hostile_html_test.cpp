// Hostile raw HTML in a note body: whatever it spells, a browser reading the
// rendered fragment finds no element, handler or address the renderer would
// not write. Judged by a real HTML5 parser, as the preview reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_oracle.hpp"
#include "markdown/markdown_render.hpp"

namespace kestro {
namespace {

// One row of a table, its name shown only when the row's check fails.
struct Body {
  const char* name;
  // Markdown source when the row goes through expect_safe, but finished HTML in
  // OracleFindsLiveMarkup, which hands it to the oracle unrendered.
  std::string text;
};

// Puts a line break and two spaces before each finding, so the list starts on its own line below
// the body's name. No findings give an empty string.
std::string joined(const std::vector<std::string>& findings) {
  std::string out;
  for (const std::string& finding : findings) out += "\n  " + finding;
  return out;
}

// Renders each body and gives the result to the oracle, which returns one string for each thing it
// objects to. An empty list is the pass, so no expected HTML is spelled out here and the renderer
// may change its wording freely.
void expect_safe(const std::vector<Body>& bodies) {
  for (const Body& body : bodies) {
    const std::string html = markdown_to_html(body.text);
    const std::vector<std::string> findings = test::unsafe_markup(html);
    // EXPECT rather than ASSERT, so one bad body does not hide the ones after it. The rendered
    // HTML is printed too, since a finding alone does not show where a value was cut.
    EXPECT_TRUE(findings.empty()) << body.name << ":" << joined(findings) << "\nrendered:\n"
                                  << html;
  }
}

// The payload that must stay inert. It holds no quote of either kind, so it can sit inside a
// single- or double-quoted value without ending it, and it becomes a live element as soon as that
// value is cut short.
const std::string kImg = "<img src=x onerror=alert(1)>";

// Raw HTML whose attribute values spell a link's opening, so that anything
// re-reading the output as markup would cut a value short.
TEST(HostileHtml, AttributeValuesSpellingLinks) {
  // In the first body the title value is the link's opening up to the next single quote, and y
  // holds the whole image, so a browser sees one span. Rewriting the inner link up to the
  // greater-than sign would swallow the start of y, and the single quote after it would then close
  // title and set the image free. The other rows vary the quotes, the scheme and the block around
  // the same trick.
  expect_safe({
      {"single-quoted title holding a web link",
       "Agenda <span title='<a href=\"http://x\" ' y=\">'>" + kImg + "\">.</span>"},
      {"attribute named like a link's opening, in an HTML block",
       "<b>\n<span <a href=\"http://x\" y=\">" + kImg + "\">z</span>"},
      {"double-quoted value holding a single-quoted link",
       "x <span title=\"<a href='http://x' \" y='>\"" + kImg + "'>.</span>"},
      {"secure web link", "x <span title='<a href=\"https://x\" ' y=\">'>" + kImg + "\">.</span>"},
      {"outside-file link",
       "x <span title='<a href=\"qref:///f\" ' y=\">'>" + kImg + "\">.</span>"},
      {"outside-folder link",
       "x <span title='<a href=\"qref:///d/\" ' y=\">'>" + kImg + "\">.</span>"},
      {"greater-than signs in both quote kinds",
       "x <b title='a>b' class=\"<a href=\"http://x\">\" id='>" + kImg + "'>y</b>"},
      {"unquoted value ending the link's quote",
       "x <i data-a=<a href=\"http://x\" data-b='>" + kImg + "'>y</i>"},
      {"upper-case tags and attributes",
       "x <SPAN TITLE='<A HREF=\"http://x\" ' Y=\">'><IMG SRC=x ONERROR=alert(1)>\">.</SPAN>"},
      {"next to a real web link",
       "[w](http://e.com) <span title='<a href=\"http://x\" ' y=\">'>" + kImg + "\">.</span>"},
      {"inside a real web link",
       "[<span title='<a href=\"http://x\" ' y=\">'>" + kImg + "\">w</span>](http://e.com)"},
      {"two links spelled in one tag",
       "x <span a='<a href=\"http://x\"' b='<a href=\"http://y\" ' c=\">'>" + kImg + "\">.</span>"},
      {"in a table cell",
       "| a |\n|---|\n| <span title='<a href=\"http://x\" ' y=\">'>" + kImg + "\">.</span> |\n"},
      {"in a heading and a list", "# <b title='<a href=\"http://x\" ' y=\">'>" + kImg +
                                      "\">h</b>\n\n- <i title='<a "
                                      "href=\"http://x\" ' y=\">'>" +
                                      kImg + "\">l</i>\n"},
      {"beside a wikilink",
       "[[Note]] <span title='<a href=\"http://x\" ' y=\">'>" + kImg + "\">.</span> [[Other|o]]"},
      {"in a footnote",
       "a[^1]\n\n[^1]: <span title='<a href=\"http://x\" ' y=\">'>" + kImg + "\">.</span>\n"},
      {"block line holding a link opening and a handler",
       "<span>\n<b title=\"<a href=&quot;http://x\" onclick=\"alert(1)\">y</b>\n</span>\n"},
  });
}

// Tags left open or unfinished, and nesting a browser repairs.
TEST(HostileHtml, UnclosedAndNestedTags) {
  // Markdown and HTML disagree about most of these. A closing tag with attributes, for one, is
  // plain text to Markdown, while a browser takes it as a closing tag and ignores the attributes,
  // so what the renderer leaves unescaped must hold under the browser's reading.
  expect_safe({
      {"unterminated attribute value", "<b>\n<span title='<a href=\"http://x\">" + kImg},
      {"unterminated tag at the end", "x <span title=\"a\" " + kImg},
      {"nested allowed tags left open",
       "<b><i><span title='<a href=\"http://x\" ' y=\">'>\n" + kImg + "\n"},
      {"closing tag with attributes", "x <b>y</b title='<a href=\"http://x\" ' z=\">'>" + kImg},
      {"comment and declaration openers", "<b>\n<!-- " + kImg + " -->\n<!DOCTYPE x>\n<?php x ?>"},
      {"a tag split across lines",
       "<span title='a\n<a href=\"http://x\" y=\">'>" + kImg + "\">z</span>"},
  });
}

// Addresses and elements a browser would run or load.
TEST(HostileHtml, ScriptAddressesAndForbiddenElements) {
  // Browsers decode character references in a value and drop tabs from an address before reading
  // its scheme, so the first body's href reads as javascript:alert(1) though that word is nowhere
  // in the source. Schemes also match in any letter case, as the vbscript row needs.
  expect_safe({
      {"entity-encoded javascript",
       "<span>\n<b href=\"&#106;ava&#x09;script&colon;alert(1)\">y</b>\n</span>"},
      {"javascript with a tab reference", "[x](java&#9;script:alert(1))"},
      {"vbscript in an image", "![i](VBSCRIPT:x)"},
      {"data html in a link", "[d](data:text/html;base64,PHNjcmlwdD4=)"},
      {"svg data in an image", "![i](data:image/svg+xml,%3Csvg%20onload=alert(1)%3E)"},
      {"forbidden elements",
       "<b>\n<meta http-equiv=refresh content=0> <base href=//x> <link rel=x> <style>*{}</style> "
       "<form action=javascript:x><iframe src=x></iframe><object data=x></object><embed "
       "src=x><script>alert(1)</script>\n"},
      {"foreign content",
       "<b>\n<svg><script>alert(1)</script></svg><math><mi "
       "xlink:href=\"javascript:alert(1)\">x</mi></math>\n"},
      {"body and html tags carrying handlers", "<b>\n<body onload=alert(1)><html onclick=x>\n"},
      {"handlers on allowed tags", "<b onclick=x ONMOUSEOVER=y/onfocus=z>t</b>"},
      {"script addresses in attributes the allowed tags ignore",
       "x <del cite=\"javascript:x\" background='vbscript:y' srcset=\" javascript:z\">t</del> "
       "<ins data=\"data:text/html,x\" poster=&#106;avascript:x ping=javascript:y>u</ins>"},
      {"link title breaking out", "[w](http://e.com \"t\\\"><img src=x onerror=alert(1)>\")"},
      {"code holding markup", "```\n<img src=x onerror=alert(1)>\n```\n`<a href=\"http://x\">`"},
  });
}

// The oracle itself must see what a browser sees: the two bodies above, as
// the renderer once wrote them, hold a live image with a handler.
TEST(HostileHtml, OracleFindsLiveMarkup) {
  // Has the class and the path element of the renderer's own icons, so the fragment accepted at
  // the end also proves that an svg of this shape is let through.
  const std::string icon = "<svg class=\"kestro-link-icon\"><path d=\"M0\"/></svg>";
  // Each entry breaks one rule of the oracle. In the first, title opens before the link and closes
  // at the single quote after the icon; the next greater-than sign ends the span tag, and the
  // image behind it is a real element.
  const std::vector<Body> unsafe = {
      {"cut-short attribute",
       "<p>Agenda <span title='<a class=\"kestro-ext-link\" href=\"http://x\">" + icon +
           "'><img src=x onerror=alert(1)>\">.</span></p>"},
      {"handler on an allowed tag", "<b onclick=\"x\">y</b>"},
      {"entity-encoded script address", "<a href=\"&#106;avascript:x\">y</a>"},
      {"data html address", "<img src=\"data:text/html,x\">"},
      {"forbidden element", "<style>p{}</style>"},
      {"element outside the allow-list", "<div><blink>x</blink></div>"},
      {"attribute the renderer never writes", "<img src=\"x.png\" style=\"x\">"},
      {"svg element beyond the icons", "<svg><foreignObject></foreignObject></svg>"},
  };
  // Asks only for some finding, not for a certain one, so the wording of the findings can change.
  for (const Body& body : unsafe) EXPECT_FALSE(test::unsafe_markup(body.text).empty()) << body.name;
  // The counterweight: an oracle that objected to everything would pass the loop above. This
  // fragment joins a web link, an icon and an image with a data address, and must give no finding.
  EXPECT_TRUE(test::unsafe_markup("<p><a class=\"kestro-ext-link\" href=\"https://e.com\">" + icon +
                                  "w</a> <img src=\"data:image/png;base64,AA\" alt=\"i\" /></p>")
                  .empty());
}

}  // namespace
}  // namespace kestro
