// Markdown: the note file's front matter and the rendering of bodies.
#pragma once

#include "frontmatter.hpp"
#include "wikilinks.hpp"
