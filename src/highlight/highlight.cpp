// The highlighting module: KSyntaxHighlighting behind the table of highlight_module.hpp.
#include "highlight/highlight.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>
#include <QtGlobal>

#include "base/html_escape.hpp"
#include "base/text.hpp"
#include "highlight/highlight_module.hpp"
#include "highlight/highlight_themes.hpp"

namespace kestro {

namespace {

namespace ksh = KSyntaxHighlighting;

// Turns a code block into escaped HTML spans and hands the finished text to the caller's sink. A
// language is looked up in one process-wide set of syntaxes, created by the first lookup. A match
// with a definition goes line by line through the library's highlighter, whose UTF-16 ranges are
// mapped back to bytes of the input; plain text skips the library. Lookup and highlighting hold
// one mutex, and the sinks run after it is released. Callers reach the code through a table of
// function pointers.
constexpr std::string_view kPlainTextScope = "text.plain";
// Info strings are free text: the lookup cache stays bounded.
constexpr std::size_t kMaxRemembered = 1024;

// The library's default text styles as scope names; Normal and Others get no
// span of their own.
std::string_view scope_for_style(ksh::Theme::TextStyle style) {
  using S = ksh::Theme::TextStyle;
  switch (style) {
    case S::Keyword:
      return "keyword";
    case S::ControlFlow:
      return "keyword.control";
    case S::Operator:
      return "keyword.operator";
    case S::DataType:
      return "storage.type";
    // These three share a scope, yet write_line joins ranges by style, so a decimal touching a
    // float still gets its own span.
    case S::DecVal:
    case S::BaseN:
    case S::Float:
      return "constant.numeric";
    case S::Char:
      return "constant.character";
    case S::SpecialChar:
      return "constant.character.escape";
    case S::String:
      return "string.quoted";
    case S::VerbatimString:
      return "string.quoted.other";
    case S::SpecialString:
      return "string.regexp";
    case S::Comment:
      return "comment";
    case S::Documentation:
      return "comment.block.documentation";
    case S::Annotation:
      return "storage.type.annotation";
    case S::CommentVar:
      return "comment.keyword";
    case S::RegionMarker:
      return "comment.region";
    case S::Information:
      return "comment.note";
    case S::Warning:
      return "comment.warning";
    case S::Alert:
      return "comment.alert";
    case S::Function:
      return "entity.name.function";
    case S::Variable:
      return "variable";
    case S::Attribute:
      return "entity.other.attribute-name";
    case S::Constant:
      return "constant.language";
    case S::BuiltIn:
      return "support.function";
    case S::Extension:
      return "support.type";
    case S::Preprocessor:
      return "meta.preprocessor";
    case S::Import:
      return "keyword.control.import";
    case S::Error:
      return "invalid";
    default:
      return {};
  }
}

// The class attributes of every style, computed once.
const std::vector<std::string>& style_classes() {
  static const std::vector<std::string> classes = [] {
    std::vector<std::string> out;
    // The position in the list is the style's number, and Others itself is included because
    // applyFormat lets it through as an index.
    for (int style = 0; style <= ksh::Theme::Others; ++style)
      out.push_back(scope_classes(scope_for_style(static_cast<ksh::Theme::TextStyle>(style))));
    return out;
  }();
  return classes;
}

std::string to_utf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// "C++" -> "c", "Objective-C" -> "objectivec".
std::string syntax_slug(std::string_view name) {
  // Only ASCII letters and digits survive, so different names can share a slug: "C" and "C++" both
  // give "c". It serves the class text, never the lookup.
  std::string out;
  for (char c : name) {
    const char lower = ascii_lower(c);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) out += lower;
  }
  return out;
}

// An entry without a definition tells highlight_into to write plain code; write_highlighted
// dereferences the definition unchecked.
struct Syntax {
  std::string name;
  std::vector<std::string> extensions;        // from globs "*.ext"
  std::string scope_classes;                  // of the block's outer span
  std::optional<ksh::Definition> definition;  // none for "Plain Text"
};

Syntax plain_text_syntax() {
  return Syntax{std::string(kPlainTextSyntax), {"txt"}, scope_classes(kPlainTextScope), {}};
}

std::vector<std::string> extensions_of(const ksh::Definition& definition) {
  std::vector<std::string> out;
  for (const QString& glob : definition.extensions()) {
    const std::string text = to_utf8(glob);
    // "*.cpp" gives "cpp" and "*.tar.gz" gives "tar.gz"; "Makefile", a bare "*." and "*.[ch]" are
    // dropped, since a language is compared with plain text and not matched as a pattern.
    if (text.size() > 2 && starts_with(text, "*.") &&
        text.find_first_of("*?[", 2) == std::string::npos)
      out.push_back(text.substr(2));
  }
  return out;
}

// Nothing of Qt's may reach standard output or standard error: the MCP
// server's standard output is its protocol.
void drop_qt_message(QtMsgType, const QMessageLogContext&, const QString&) {}

// The loaded definitions in a fixed order of our own (the library's own
// order follows the locale): "Plain Text" first, then by priority, then by
// name, so the later entry wins where two match.
class SyntaxSet {
 public:
  SyntaxSet() {
    // Must stay the first entry: plain_text() returns the front, and the backward searches reach
    // it last.
    syntaxes_.push_back(plain_text_syntax());
    std::vector<ksh::Definition> definitions;
    for (const ksh::Definition& definition : repository_.definitions())
      if (definition.isValid() && !definition.isHidden()) definitions.push_back(definition);
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const ksh::Definition& a, const ksh::Definition& b) {
                       if (a.priority() != b.priority()) return a.priority() < b.priority();
                       return byte_less(to_utf8(a.name()), to_utf8(b.name()));
                     });
    for (const ksh::Definition& definition : definitions) {
      std::string name = to_utf8(definition.name());
      // The entry made above stands for this name, so a library definition called the same must
      // not shadow it.
      if (name == kPlainTextSyntax) continue;
      // Worked out before the push below, which moves `name` away.
      std::string classes = scope_classes("source." + syntax_slug(name));
      syntaxes_.push_back(
          Syntax{std::move(name), extensions_of(definition), std::move(classes), definition});
    }
  }

  const Syntax& plain_text() const { return syntaxes_.front(); }

  // Called under the library lock; answers are remembered per language.
  const Syntax& find(std::string_view language) const {
    const std::string key(language);
    // The key is the exact spelling, so "CPP" and "cpp" are remembered separately, though both
    // find the same syntax.
    if (const auto hit = found_.find(key); hit != found_.end()) return *hit->second;
    const Syntax& syntax = search(language);
    // Once full, the cache keeps what it has and further languages are searched for on each call.
    // Fallbacks to plain text are remembered too.
    if (found_.size() < kMaxRemembered) found_.emplace(key, &syntax);
    return syntax;
  }

 private:
  // Walks backwards so that the later, higher-priority entry wins. All extensions are tried before
  // any name, so an extension match in a low-priority syntax still beats a name match in a
  // high-priority one.
  const Syntax& search(std::string_view language) const {
    for (auto it = syntaxes_.rbegin(); it != syntaxes_.rend(); ++it)
      for (const std::string& extension : it->extensions)
        if (ascii_iequals(extension, language)) return *it;
    for (auto it = syntaxes_.rbegin(); it != syntaxes_.rend(); ++it)
      if (ascii_iequals(it->name, language)) return *it;
    return plain_text();
  }

  // Declared before the syntaxes so that it is destroyed after the definitions taken from it.
  ksh::Repository repository_;
  std::vector<Syntax> syntaxes_;
  // Points into syntaxes_, which must not change after the constructor. find() is const but writes
  // here, so even lookups need the lock.
  mutable std::unordered_map<std::string, const Syntax*> found_;
};

// The library is not thread-safe (definitions load their rules on first
// use), so it is used under one lock; it is created on the first block that
// needs it.
std::mutex& library_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Optional, so that definitions_loaded() can ask about the set without creating it.
std::optional<SyntaxSet>& syntax_set_storage() {
  static std::optional<SyntaxSet> set;
  return set;
}

// The caller must hold library_mutex() for the call and for as long as it uses the result.
const SyntaxSet& syntax_set_locked() {
  std::optional<SyntaxSet>& set = syntax_set_storage();
  if (!set) {
    // Installed before the set is built, so that messages from loading the definitions are dropped
    // as well. The handler applies to the whole process.
    qInstallMessageHandler(drop_qt_message);
    set.emplace();
  }
  return *set;
}

// One code line as UTF-16 for the library, with the UTF-8 offset of every
// UTF-16 unit (and of the end) to map the library's ranges back.
struct Utf16Line {
  std::u16string units;
  std::vector<std::size_t> byte_at;

  explicit Utf16Line(std::string_view line) {
    units.reserve(line.size());
    byte_at.reserve(line.size() + 1);
    std::size_t pos = 0;
    while (pos < line.size()) {
      const std::size_t start = pos;
      const char32_t cp = decode_utf8(line, pos);
      // Above U+FFFF a character takes two units: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      // Both map to the character's first byte, so a range boundary between them cannot cut its
      // UTF-8 bytes apart.
      if (cp >= 0x10000) {
        units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        byte_at.push_back(start);
        byte_at.push_back(start);
      } else {
        units.push_back(static_cast<char16_t>(cp));
        byte_at.push_back(start);
      }
    }
    // The extra entry lets a range ending at the line's end be mapped: "a", a two-byte and a
    // four-byte character give 0, 1, 3, 3, 7.
    byte_at.push_back(line.size());
  }

  // Units below zero map to the start and units past the end to the line's size.
  std::size_t byte(int unit) const {
    return byte_at[std::clamp<std::size_t>(static_cast<std::size_t>(std::max(unit, 0)), 0,
                                           units.size())];
  }
};

// Writes each line's styled ranges as spans.
class SpanWriter : public ksh::AbstractHighlighter {
 public:
  explicit SpanWriter(const ksh::Definition& definition) { setDefinition(definition); }

  void write_line(std::string_view line, std::string& out) {
    ranges_.clear();
    const Utf16Line utf16(line);
    // Calls applyFormat, which fills ranges_ before this returns. The state carries open
    // constructs such as block comments into the next line, so lines must come in order, through
    // one writer per block.
    state_ = highlightLine(
        QStringView(utf16.units.data(), static_cast<qsizetype>(utf16.units.size())), state_);
    // Bytes of the line already in `out`. Each round adds the gap before a range and then the
    // range, so no byte is lost or repeated.
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < ranges_.size()) {
      // Neighbouring ranges of one style share a span.
      const int style = ranges_[i].style;
      // A range that starts inside text already written is trimmed to what is left.
      const std::size_t begin = std::max(utf16.byte(ranges_[i].offset), written);
      std::size_t end = utf16.byte(ranges_[i].offset + ranges_[i].length);
      // Keyword ranges at 0 to 2 and 2 to 5 become one span from 0 to 5; a gap or another style
      // ends the run.
      for (++i;
           i < ranges_.size() && ranges_[i].style == style && utf16.byte(ranges_[i].offset) == end;
           ++i)
        end = utf16.byte(ranges_[i].offset + ranges_[i].length);
      if (end <= begin) continue;
      append_html_escaped(out, line.substr(written, begin - written));
      const std::string& classes = style_classes()[static_cast<std::size_t>(style)];
      if (classes.empty()) {
        append_html_escaped(out, line.substr(begin, end - begin));
      } else {
        out += "<span class=\"";
        out += classes;
        out += "\">";
        append_html_escaped(out, line.substr(begin, end - begin));
        out += "</span>";
      }
      written = end;
    }
    // The unstyled rest, or the whole line when the library reported no ranges.
    append_html_escaped(out, line.substr(written));
  }

 protected:
  void applyFormat(int offset, int length, const ksh::Format& format) override {
    if (length <= 0) return;
    int style = format.textStyle();
    // The style later indexes style_classes(), so a number outside the list falls back to Normal.
    if (style < 0 || style > ksh::Theme::Others) style = ksh::Theme::Normal;
    ranges_.push_back(Range{offset, length, style});
  }

 private:
  // Offset and length count UTF-16 units, not bytes; Utf16Line::byte converts them.
  struct Range {
    int offset;
    int length;
    int style;
  };
  std::vector<Range> ranges_;
  ksh::State state_;
};

// The line break at the end of a line ("\n" or "\r\n"), kept out of the spans.
std::size_t line_break_length(std::string_view line) {
  // Tested first because such a line also ends with "\n". A last line without a break gives 0.
  if (ends_with(line, "\r\n")) return 2;
  return ends_with(line, "\n") ? 1 : 0;
}

void write_highlighted(const Syntax& syntax, std::string_view code, std::string& out) {
  SpanWriter writer(*syntax.definition);
  out += "<span class=\"";
  out += syntax.scope_classes;
  out += "\">";
  std::size_t start = 0;
  while (start < code.size()) {
    std::size_t end = code.find('\n', start);
    // The line keeps its "\n", so "a\nb" is taken as "a\n" and "b".
    end = end == std::string_view::npos ? code.size() : end + 1;
    const std::string_view line = code.substr(start, end - start);
    const std::size_t break_length = line_break_length(line);
    writer.write_line(line.substr(0, line.size() - break_length), out);
    // Holds nothing but the line break, so it needs no escaping.
    out += line.substr(line.size() - break_length);
    start = end;
  }
  out += "</span>";
}

bool definitions_loaded() {
  // Another thread may be creating the set, so this can wait for a load in progress; it never
  // starts one.
  const std::lock_guard lock(library_mutex());
  return syntax_set_storage().has_value();
}

void highlight_into(const char* language_data, std::size_t language_size, const char* code_data,
                    std::size_t code_size, HighlightTextSink sink, void* context) {
  const std::string_view language(language_data, language_size);
  const std::string_view code(code_data, code_size);
  std::string out;
  out.reserve(code.size() * 2);
  {
    const std::lock_guard lock(library_mutex());
    const Syntax& syntax = syntax_set_locked().find(language);
    if (!syntax.definition) {
      write_plain_code(code, out);
    } else {
      write_highlighted(syntax, code, out);
    }
  }
  // Called without the lock, so a slow sink holds up no other thread. The text is local and lasts
  // only for the call.
  sink(context, out.data(), out.size());
}

void syntax_name_into(const char* language, std::size_t language_size, HighlightTextSink sink,
                      void* context) {
  std::string name;
  {
    const std::lock_guard lock(library_mutex());
    // Copied while the lock is held; the first call loads the definitions, just as highlighting
    // does.
    name = syntax_set_locked().find(std::string_view(language, language_size)).name;
  }
  sink(context, name.data(), name.size());
}

// Entries are matched by position, so their order must follow HighlightModuleTable. The lambda
// turns the bool into the table's integer answer.
constexpr HighlightModuleTable kTable{
    highlight_into,
    syntax_name_into,
    [] { return definitions_loaded() ? 1 : 0; },
};

}  // namespace
}  // namespace kestro

// C linkage keeps the exported name unmangled. The caller must cast the pointer back to the table
// type; the table is static and is not to be freed.
extern "C" const void* kestro_module_highlight() {
  return &kestro::kTable;
}
