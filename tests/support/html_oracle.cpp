// The HTML5-parser oracle over rendered note HTML (see html_oracle.hpp).
#include "html_oracle.hpp"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <memory>

#include "markdown/html_attributes.hpp"

namespace kestro::test {

namespace {

struct ElementRule {
  std::string_view name;
  // The attributes the renderer writes on it, lower-cased.
  std::vector<std::string_view> attributes;
};

// The elements the renderer writes itself beyond those raw HTML may keep,
// with every attribute it puts on them: the markdown writer's (tables,
// footnotes, task lists, images), the code and diagram blocks', the link
// decoration's. HTML namespace.
const std::vector<ElementRule>& html_writer_elements() {
  static const std::vector<ElementRule> rules = {
      {"p", {}},
      {"h1", {}},
      {"h2", {}},
      {"h3", {}},
      {"h4", {}},
      {"h5", {}},
      {"h6", {}},
      {"ul", {}},
      {"ol", {"start"}},
      {"li", {"id"}},
      {"blockquote", {}},
      {"pre", {}},
      {"hr", {}},
      {"table", {}},
      {"thead", {}},
      {"tbody", {}},
      {"tr", {}},
      {"th", {"align"}},
      {"td", {"align"}},
      {"div", {"class"}},
      {"section", {"class", "data-footnotes"}},
      {"input", {"type", "checked", "disabled"}},
      {"img", {"src", "alt", "title"}},
      {"a",
       {"href", "title", "class", "id", "data-target", "data-footnote-ref", "data-footnote-backref",
        "data-footnote-backref-idx", "aria-label"}},
  };
  return rules;
}

// The link icons, the only foreign content the renderer writes.
const std::vector<ElementRule>& svg_writer_elements() {
  static const std::vector<ElementRule> rules = {
      {"svg",
       {"class", "viewbox", "width", "height", "fill", "stroke", "stroke-width", "stroke-linecap",
        "stroke-linejoin"}},
      {"path", {"d"}},
  };
  return rules;
}

constexpr std::array<std::string_view, 9> kNamedDangers = {
    "meta", "base", "link", "style", "form", "iframe", "object", "embed", "script"};

// Attributes whose value a browser loads or follows as an address.
constexpr std::array<std::string_view, 18> kAddressAttributes = {
    "href",       "src",    "xlink:href", "action",   "formaction", "poster",
    "background", "data",   "cite",       "codebase", "srcset",     "ping",
    "longdesc",   "lowsrc", "dynsrc",     "usemap",   "manifest",   "icon"};

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

template <typename List>
bool contains(const List& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

const ElementRule* find_rule(const std::vector<ElementRule>& rules, std::string_view name) {
  for (const ElementRule& rule : rules)
    if (rule.name == name) return &rule;
  return nullptr;
}

std::string element_name(const GumboElement& element) {
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  GumboStringPiece original = element.original_tag;
  gumbo_tag_from_original_text(&original);
  return lowercase(std::string_view(original.data, original.length));
}

// The address as a browser reads its scheme: references are already decoded
// by the parser; white space and control characters go wherever they stand
// (browsers drop tabs and newlines inside and the rest at the ends, so
// dropping all is the stricter reading), letter case is ignored.
std::string scheme_form(std::string_view value) {
  std::string out;
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) continue;
    out += c;
  }
  return lowercase(out);
}

bool is_raster_image_data_url(std::string_view url) {
  for (std::string_view type :
       {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"}) {
    if (url.starts_with(type) && url.size() > type.size() &&
        (url[type.size()] == ';' || url[type.size()] == ','))
      return true;
  }
  return false;
}

std::string address_problem(std::string_view value) {
  const std::string url = scheme_form(value);
  if (url.starts_with("javascript:")) return "a javascript: address";
  if (url.starts_with("vbscript:")) return "a vbscript: address";
  if (url.starts_with("data:") && !is_raster_image_data_url(url)) return "a data: address";
  return {};
}

class Checker {
 public:
  std::vector<std::string> findings;

  void visit(const GumboNode& node, bool is_root) {
    if (node.type != GUMBO_NODE_ELEMENT && node.type != GUMBO_NODE_TEMPLATE) return;
    const GumboElement& element = node.v.element;
    const std::string name = element_name(element);
    // The fragment's own root stands for the preview element itself.
    const ElementRule* rule = is_root ? nullptr : check_element(element, name);
    check_attributes(element, name, rule);
    for (unsigned i = 0; i < element.children.length; ++i)
      visit(*static_cast<const GumboNode*>(element.children.data[i]), false);
  }

 private:
  void add(const std::string& name, std::string_view what) {
    findings.push_back("<" + name + ">: " + std::string(what));
  }

  // Answers the writer's rule for an element only the renderer writes, or
  // nothing for one raw HTML may keep too.
  const ElementRule* check_element(const GumboElement& element, const std::string& name) {
    if (contains(kNamedDangers, name)) {
      add(name, "a forbidden element");
      return nullptr;
    }
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
      const ElementRule* rule = find_rule(svg_writer_elements(), name);
      if (rule == nullptr) add(name, "an SVG element the renderer never writes");
      return rule;
    }
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) {
      add(name, "foreign content");
      return nullptr;
    }
    if (is_allowed_tag_name(name)) return nullptr;
    const ElementRule* rule = find_rule(html_writer_elements(), name);
    if (rule == nullptr) add(name, "an element outside the allow-list");
    return rule;
  }

  void check_attributes(const GumboElement& element, const std::string& name,
                        const ElementRule* rule) {
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto& attribute = *static_cast<const GumboAttribute*>(element.attributes.data[i]);
      const std::string attribute_name = lowercase(attribute.name);
      const std::string_view value = attribute.value;
      if (attribute_name.starts_with("on")) add(name, "event handler " + attribute_name);
      if (rule != nullptr && !contains(rule->attributes, attribute_name))
        add(name, "attribute the renderer never writes: " + attribute_name);
      if (contains(kAddressAttributes, attribute_name)) {
        const std::string problem = address_problem(value);
        if (!problem.empty()) add(name, attribute_name + " holds " + problem);
      }
    }
  }
};

struct OutputDeleter {
  void operator()(GumboOutput* output) const {
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
};

}  // namespace

std::vector<std::string> unsafe_markup(std::string_view html) {
  // Parsed as the preview's innerHTML is: a fragment inside a div.
  GumboOptions options = kGumboDefaultOptions;
  options.fragment_context = GUMBO_TAG_DIV;
  options.fragment_namespace = GUMBO_NAMESPACE_HTML;
  options.max_errors = 0;
  const std::unique_ptr<GumboOutput, OutputDeleter> output(
      gumbo_parse_with_options(&options, html.data(), html.size()));
  Checker checker;
  checker.visit(*output->root, true);
  return checker.findings;
}

}  // namespace kestro::test
