// Markdown: the note file's front matter and the rendering of bodies.
#pragma once

#include "frontmatter.hpp"
#include "highlight.hpp"
#include "highlight_css.hpp"
#include "highlight_themes.hpp"
#include "html_attributes.hpp"
#include "markdown_render.hpp"
#include "url_safety.hpp"
#include "wikilinks.hpp"
