// Renders markdown files to HTML with markdown_to_html, for the rendering
// benchmark: `render_bench FILE...` writes the HTML of each file to standard
// output, one after the other, as the reference renderer does.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "markdown_render.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: render_bench FILE...\n", stderr);
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string html = kestro::markdown_to_html(body);
    std::fwrite(html.data(), 1, html.size(), stdout);
  }
  return 0;
}
