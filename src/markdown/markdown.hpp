// Markdown: the note file's front matter and the rendering of bodies.
#pragma once

#include "markdown/frontmatter.hpp"
#include "markdown/html_attributes.hpp"
#include "markdown/markdown_render.hpp"
#include "markdown/plain_text.hpp"
#include "markdown/url_safety.hpp"
#include "markdown/wikilinks.hpp"
