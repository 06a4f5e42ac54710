/*
 * Finds the settings folder, turns profile.json into a Profile and back, and replaces the file on
 * disk. File text goes through a streaming reader that fills the Profile as values arrive, while
 * values parsed beforehand are walked in memory; both routes share the field table, the per-field
 * checks and the starting defaults. Indexes are cast between the name table, the ProfileField
 * values and the elements of an array-form profile, so their order must agree. Loading falls back
 * to the default settings when the file is missing or unusable.
 */
#include "config/profile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <mutex>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/logger.hpp"
#include "platform/fs_write.hpp"

namespace kestro {

namespace fs = std::filesystem;

fs::path config_dir() {
  if (const char* dir = std::getenv("KESTRO_CONFIG_DIR")) return fs::path(dir);
  // An empty or relative value is passed over and the home folder is tried next; for an empty
  // string, xdg[0] is the terminating zero and not a slash.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
    return fs::path(xdg) / "kestro";
  if (const auto home = home_dir()) return *home / ".config" / "kestro";
  return fs::path(".") / "kestro";
}

std::string default_theme_mode() {
  return "system";
}
std::string default_active_workspace() {
  return "Default";
}

// Without a home folder the vault path is relative to the working directory. The workspace list is
// not set here and stays empty.
Profile default_profile() {
  const auto home = home_dir();
  const fs::path vault = home ? *home / "Documents" / "KestroVault" : fs::path(".") / "KestroVault";
  Profile profile;
  profile.vaultPath = path_to_text(vault);
  profile.theme = "fluent-blue";
  profile.editorFontSize = 14;
  profile.logLevel = "info";
  profile.themeMode = default_theme_mode();
  profile.activeWorkspace = default_active_workspace();
  return profile;
}

namespace {
// Entry i names the ProfileField whose value is i, and the first kRequiredProfileFields entries
// are the mandatory ones. "editorFontSize" at index 2, for instance, is EditorFontSize, so a
// reordering here needs the same one in the enum.
constexpr std::array<const char*, kProfileFieldCount> kFieldNames = {
    "vaultPath", "theme",           "editorFontSize",      "logLevel",
    "themeMode", "activeWorkspace", "mcpAllowedWorkspaces"};
}  // namespace

// The match is exact, case included, so "Theme" gives Skip and is ignored like an unknown key.
ProfileField profile_field_visitor(std::string_view key) {
  for (std::size_t i = 0; i < kFieldNames.size(); ++i)
    if (key == kFieldNames[i]) return static_cast<ProfileField>(i);
  return ProfileField::Skip;
}

// Skip has the value 7, just past the table, and so gives an empty string.
const char* profile_field_name(ProfileField field) {
  const auto i = static_cast<std::size_t>(field);
  return i < kFieldNames.size() ? kFieldNames[i] : "";
}

// ---------------------------------------------------------------------------
// Reading. The reasons follow the usual wording of typed JSON readers:
// "invalid type: {found}, expected {wanted}", "missing field `{}`", ...

namespace {

// Either kind of value; only a container's kind is named, so it is not
// copied.
template <class J>
std::string invalid_type(const J& found, std::string_view expected) {
  if (found.is_array()) return json_invalid_type(Json::array(), expected);
  if (found.is_object()) return json_invalid_type(Json::object(), expected);
  return json_invalid_type(Json(found), expected);
}

const char* field_expectation(ProfileField field) {
  switch (field) {
    case ProfileField::EditorFontSize:
      return "u32";
    case ProfileField::McpAllowedWorkspaces:
      return "a sequence";
    default:
      return "a string";
  }
}

// Null means the field holds no text; assign_field then goes on to the number and list cases.
std::string* text_field(Profile& p, ProfileField field) {
  switch (field) {
    case ProfileField::VaultPath:
      return &p.vaultPath;
    case ProfileField::Theme:
      return &p.theme;
    case ProfileField::LogLevel:
      return &p.logLevel;
    case ProfileField::ThemeMode:
      return &p.themeMode;
    case ProfileField::ActiveWorkspace:
      return &p.activeWorkspace;
    default:
      return nullptr;
  }
}

// Stores a value that is not a list element into its field; the reason
// when it does not fit. A list field takes only a list, which the callers
// handle element by element.
template <class J>
std::optional<std::string> assign_field(Profile& p, ProfileField field, const J& value) {
  if (std::string* text = text_field(p, field)) {
    if (!value.is_string()) return invalid_type(value, "a string");
    *text = value.template get<std::string>();
    return std::nullopt;
  }
  if (field == ProfileField::EditorFontSize) {
    // A value built in code may hold a non-negative number as signed.
    const bool non_negative =
        value.is_number_unsigned() ||
        (value.is_number_integer() && value.template get<std::int64_t>() >= 0);
    // The value is widened to 64 bits before the range check, so 4294967295 is stored while
    // 4294967296 is refused instead of wrapping to 0.
    if (non_negative) {
      const auto n = value.template get<std::uint64_t>();
      if (n > std::numeric_limits<std::uint32_t>::max())
        return fmt::format("invalid value: integer `{}`, expected u32", n);
      p.editorFontSize = static_cast<std::uint32_t>(n);
      return std::nullopt;
    }
    // Only negative integers get here, and they are reported with their value. A float such as
    // 14.0 is no integer and falls to the type error below.
    if (value.is_number_integer())
      return fmt::format("invalid value: integer `{}`, expected u32",
                         value.template get<std::int64_t>());
    return invalid_type(value, "u32");
  }
  // The list field ends here when its value is not an array, which gives "expected a sequence".
  return invalid_type(value, field_expectation(field));
}

// Elements are appended before later ones are checked, so a failure leaves a partial list; callers
// must then drop the whole profile, as both readers do by returning the error.
template <class J>
std::optional<std::string> list_element(Profile& p, const J& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  p.mcpAllowedWorkspaces.push_back(value.template get<std::string>());
  return std::nullopt;
}

// Only fields that may be absent get a value. The four required ones stay empty or zero, because a
// reader reports their absence as an error before the profile gets out.
Profile profile_with_optional_defaults() {
  Profile p;
  p.themeMode = default_theme_mode();
  p.activeWorkspace = default_active_workspace();
  return p;
}

constexpr const char* kExpectedProfile = "struct Profile";
// Names the full length, although four elements are enough to be accepted.
constexpr const char* kExpectedSeq = "struct Profile with 7 elements";

template <class J>
std::optional<std::string> read_field_value(Profile& p, ProfileField field, const J& value) {
  if (field == ProfileField::McpAllowedWorkspaces && value.is_array()) {
    p.mcpAllowedWorkspaces.clear();
    for (const auto& item : value)
      if (auto reason = list_element(p, item)) return reason;
    return std::nullopt;
  }
  return assign_field(p, field, value);
}

// Accepts an object or an array in field order. The result is handed out only after the required
// fields were found, so a failure yields a reason and no half-filled profile.
template <class J>
Result<Profile> deserialize_value(const J& value) {
  Profile p = profile_with_optional_defaults();
  if (value.is_object()) {
    std::array<bool, kProfileFieldCount> seen{};
    for (auto it = value.begin(); it != value.end(); ++it) {
      const ProfileField field = profile_field_visitor(it.key());
      // The value under an unknown key is not looked at, whatever its type.
      if (field == ProfileField::Skip) continue;
      const auto i = static_cast<std::size_t>(field);
      if (seen[i]) return make_error(fmt::format("duplicate field `{}`", it.key()));
      seen[i] = true;
      if (auto reason = read_field_value(p, field, it.value())) return make_error(*reason);
    }
    // Runs after the values were read, so a bad value is reported before a missing field. Gaps are
    // named in table order: an empty object gives "missing field `vaultPath`".
    for (std::size_t i = 0; i < kRequiredProfileFields; ++i)
      if (!seen[i]) return make_error(fmt::format("missing field `{}`", kFieldNames[i]));
    return p;
  }
  if (value.is_array()) {
    // Four to seven elements pass. With five, the fifth sets themeMode, while activeWorkspace and
    // the list keep their starting values.
    if (value.size() < kRequiredProfileFields)
      return make_error(fmt::format("invalid length {}, expected {}", value.size(), kExpectedSeq));
    if (value.size() > kProfileFieldCount)
      return make_error(
          fmt::format("invalid length {}, expected fewer elements in array", value.size()));
    for (std::size_t i = 0; i < value.size(); ++i)
      if (auto reason = read_field_value(p, static_cast<ProfileField>(i), value[i]))
        return make_error(*reason);
    return p;
  }
  return make_error(invalid_type(value, kExpectedProfile));
}

// The streaming reader of profile.json: reads the text once and stops at
// the first problem, which it reports with the position the reader had
// reached, as a typed reader would.
class ProfileSaxReader : public JsonSax {
 public:
  // The callbacks carry no position for values, so the reader asks the cursor that drives the run.
  // It keeps a reference and a view of the text, and both must outlive it.
  explicit ProfileSaxReader(JsonCursor& cursor) : cursor_(cursor), text_(cursor.text()) {}

  bool null() override { return scalar(Json(nullptr), cursor_.offset()); }
  bool boolean(bool v) override { return scalar(Json(v), cursor_.offset()); }
  bool number_integer(number_integer_t v) override { return scalar(Json(v), number_end()); }
  bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v), number_end()); }
  bool number_float(number_float_t v, const string_t&) override {
    return scalar(Json(v), number_end());
  }
  bool string(string_t& v) override { return scalar(Json(std::move(v)), cursor_.offset()); }
  bool binary(binary_t&) override {
    return fail_at("binary values are not JSON", cursor_.offset());
  }

  bool start_object(std::size_t) override { return open(/*is_array=*/false); }
  bool start_array(std::size_t) override { return open(/*is_array=*/true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    // Keys inside a skipped value do not count, so a nested "theme" neither fills the field nor
    // makes the outer one a duplicate.
    if (skip_depth_ > 0) return true;
    field_ = profile_field_visitor(k);
    if (field_ == ProfileField::Skip) return true;
    const auto i = static_cast<std::size_t>(field_);
    if (seen_[i])
      return fail_at(fmt::format("duplicate field `{}`", k), skip_space(cursor_.offset()));
    // Marked when the key is met, before its value is checked; a wrong value ends the run anyway.
    seen_[i] = true;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // A reason that is already recorded wins, since it describes the first problem.
    if (error_.empty()) error_ = json_parse_error_text(text_, position, ex);
    return false;
  }

  // Call once, after the run: the profile is moved out. A recorded reason comes first; the general
  // message covers a run that failed without leaving one.
  Result<Profile> take(bool ok) {
    if (!error_.empty()) return make_error(error_);
    if (!ok) return make_error(json_error_at("invalid JSON", cursor_.position()));
    return std::move(profile_);
  }

 private:
  enum class Top { None, Object, Array };

  // The reader looks one byte past a number; the number ends before it.
  std::size_t number_end() const {
    std::size_t end = cursor_.offset();
    // In `14,` the byte before the offset is the comma, so the end moves back by one. If the text
    // stops right after 14, that byte is the digit 4 and the offset stays.
    if (end > 0 && end <= text_.size()) {
      const char c = text_[end - 1];
      const bool in_number =
          (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
      if (!in_number) --end;
    }
    return end;
  }

  std::size_t skip_space(std::size_t offset) const {
    while (offset < text_.size() && (text_[offset] == ' ' || text_[offset] == '\t' ||
                                     text_[offset] == '\n' || text_[offset] == '\r'))
      ++offset;
    return offset;
  }

  bool fail_at(const std::string& reason, std::size_t offset) {
    // Keeps the first reason. The false result stops the parser, so callbacks can return this call
    // directly.
    if (error_.empty()) error_ = json_error_at(reason, json_position(text_, offset));
    return false;
  }

  // An array element past the seventh: reported at the element's first byte.
  bool too_many_elements() {
    // The cursor has already passed into the extra element, so its start is found again from the
    // end of the seventh. If that end is 40 and `, 8]` follows, the comma is at 40 and the 8 at
    // 42, and 43 is passed on so that the 8 itself counts as reached.
    std::size_t at = skip_space(last_element_end_);
    if (at < text_.size() && text_[at] == ',') at = skip_space(at + 1);
    return fail_at("trailing characters", std::min(text_.size(), at + 1));
  }

  // The field the next value of the top container fills, or false when an
  // array holds too many elements.
  bool next_field(ProfileField& field) {
    // In an object the preceding key chose the field. In an array the running count does: with
    // elements_ at 4, the next value fills ThemeMode and the count becomes 5. Call it once per
    // top-level value, or later elements shift.
    if (top_ == Top::Object) {
      field = field_;
      return true;
    }
    if (elements_ >= kProfileFieldCount) return false;
    field = static_cast<ProfileField>(elements_++);
    return true;
  }

  bool scalar(const Json& value, std::size_t end) {
    // The order of these tests matters. Skipped content must not touch any state, and list items
    // must be handled before next_field, which would count them as elements of the top array.
    if (skip_depth_ > 0) return true;
    if (top_ == Top::None) return fail_at(invalid_type(value, kExpectedProfile), end);
    if (in_list_) {
      if (auto reason = list_element(profile_, value)) return fail_at(*reason, end);
      return true;
    }
    ProfileField field{};
    if (!next_field(field)) return too_many_elements();
    last_element_end_ = end;
    if (field == ProfileField::Skip) return true;
    if (auto reason = assign_field(profile_, field, value)) return fail_at(*reason, end);
    return true;
  }

  bool open(bool is_array) {
    // The cursor stands just past the opening bracket, so one step back gives the bracket's own
    // offset.
    const std::size_t at = cursor_.offset() > 0 ? cursor_.offset() - 1 : 0;  // the bracket
    const Json kind = is_array ? Json::array() : Json::object();
    if (skip_depth_ > 0) {
      // Only the depth is tracked inside an ignored value. For `"x": {"a": [1]}` it goes 1, 2, 1,
      // 0, and normal reading resumes at 0.
      ++skip_depth_;
      return true;
    }
    if (top_ == Top::None) {
      top_ = is_array ? Top::Array : Top::Object;
      return true;
    }
    // Workspace entries must be strings, so a nested array or object is an error, not something to
    // skip.
    if (in_list_) return fail_at(invalid_type(kind, "a string"), at);
    ProfileField field{};
    if (!next_field(field)) return too_many_elements();
    if (field == ProfileField::Skip) {
      skip_depth_ = 1;
      return true;
    }
    if (field == ProfileField::McpAllowedWorkspaces && is_array) {
      profile_.mcpAllowedWorkspaces.clear();
      in_list_ = true;
      return true;
    }
    // The field cannot hold this container: an array for "theme" expects "a string", and an object
    // for the workspace list expects "a sequence".
    return fail_at(invalid_type(kind, field_expectation(field)), at);
  }

  bool close() {
    const std::size_t end = cursor_.offset();
    // Brackets close from the inside out, so a skipped value is tested first, then the workspace
    // list, and what remains is the top container.
    if (skip_depth_ > 0) {
      if (--skip_depth_ == 0) last_element_end_ = end;
      return true;
    }
    if (in_list_) {
      in_list_ = false;
      last_element_end_ = end;
      return true;
    }
    // The top container ends.
    if (top_ == Top::Object) {
      // Absence is known only once the closing brace is reached, so the error carries that
      // position.
      for (std::size_t i = 0; i < kRequiredProfileFields; ++i)
        if (!seen_[i]) return fail_at(fmt::format("missing field `{}`", kFieldNames[i]), end);
    } else if (elements_ < kRequiredProfileFields) {
      return fail_at(fmt::format("invalid length {}, expected {}", elements_, kExpectedSeq), end);
    }
    return true;
  }

  JsonCursor& cursor_;
  std::string_view text_;
  Profile profile_ = profile_with_optional_defaults();
  Top top_ = Top::None;
  // Set by key() and used by the value that follows it; array form does not use it.
  ProfileField field_ = ProfileField::Skip;
  std::array<bool, kProfileFieldCount> seen_{};
  std::size_t elements_ = 0;
  // Offset just past the latest finished top-level value, from which too_many_elements starts its
  // search.
  std::size_t last_element_end_ = 0;
  int skip_depth_ = 0;
  bool in_list_ = false;
  // Empty as long as no problem was found; take() treats any text here as failure.
  std::string error_;
};

}  // namespace

Result<Profile> parse_profile_text(std::string_view text) {
  JsonCursor cursor(text);
  ProfileSaxReader reader(cursor);
  // The run advances the same cursor the reader asks for offsets, so both must be given this one
  // object.
  const bool ok = json_sax_run(cursor, reader);
  return reader.take(ok);
}

Result<Profile> profile_deserialize(const Json& value) {
  return deserialize_value(value);
}
Result<Profile> profile_deserialize(const JsonValue& value) {
  return deserialize_value(value);
}

// ---------------------------------------------------------------------------
// Writing.

namespace {

// The keys must be spelled as in kFieldNames, or the reader would skip them when the file is
// loaded again.
Json profile_record(const Profile& p) {
  Json obj = Json::object();
  obj["vaultPath"] = p.vaultPath;
  obj["theme"] = p.theme;
  obj["editorFontSize"] = p.editorFontSize;
  obj["logLevel"] = p.logLevel;
  obj["themeMode"] = p.themeMode;
  obj["activeWorkspace"] = p.activeWorkspace;
  obj["mcpAllowedWorkspaces"] = p.mcpAllowedWorkspaces;
  return obj;
}

// The file a write of `path` lands in: the final target when `path` is a
// symbolic link (a chain of them is followed), else `path` itself.
fs::path write_target(fs::path path) {
  // The limit ends a loop of links; after 40 hops the path reached so far is used.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    // A file that does not exist yet is not a link and is returned as it stands, so a first save
    // works, also through a link whose target is still missing.
    if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) return path;
    const fs::path link = fs::read_symlink(path, ec);
    if (ec) return path;
    // A relative link counts from the folder that holds it: /a/profile.json pointing to
    // ../b/p.json becomes /a/../b/p.json.
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

}  // namespace

Result<std::string> profile_to_pretty_json(const Profile& profile) {
  return json_pretty(profile_record(profile));
}

JsonValue profile_to_value(const Profile& profile) {
  return to_value(profile_record(profile));
}

Status save_profile(const Profile& profile) {
  // Saves from several threads of one process would share the temporary
  // file; one at a time keeps each rename whole.
  static std::mutex save_mutex;
  const std::lock_guard<std::mutex> lock(save_mutex);
  if (const auto ec = create_dirs(config_dir())) return make_error(os_error_text(ec));
  auto text = profile_to_pretty_json(profile);
  if (!text) return text.failure();
  const fs::path target = write_target(config_dir() / kProfileFileName);
  // The temporary file sits beside the final target, not beside a link to it, because a rename
  // works only within one file system.
  fs::path temp = target;
  temp += ".tmp";
  if (const auto ec = replace_file_via(target, temp, *text)) {
    struct stat st {};
    // lstat does not follow links, so a link at the temporary name is removed itself and its
    // target left alone. A directory there is kept. The result of the removal is ignored, as the
    // write error is the one to report.
    if (::lstat(temp.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(temp.c_str());
    return make_error(os_error_text(ec));
  }
  return {};
}

// ---------------------------------------------------------------------------
// Loading.

namespace {

// The message is logged before it is moved into the result.
ProfileLoad unusable(std::string message) {
  log_error("profile", message);
  return ProfileLoad{default_profile(), false, std::move(message)};
}

}  // namespace

ProfileLoad load_profile() {
  const fs::path path = config_dir() / kProfileFileName;
  std::string text;
  if (const auto ec = read_file(path, text)) {
    // Only a missing file counts as a first start, and nothing is written here. Other failures,
    // such as a denied permission, carry an error so the caller can tell them apart.
    if (ec.value() == ENOENT) return ProfileLoad{default_profile(), true, std::nullopt};
    return unusable(fmt::format("cannot read {}: {}", path_to_text(path), os_error_text(ec)));
  }
  // Checked before parsing; such a file counts as unreadable and returns without a backup.
  if (!is_valid_utf8(text))
    return unusable(
        fmt::format("cannot read {}: stream did not contain valid UTF-8", path_to_text(path)));

  auto parsed = parse_profile_text(text);
  if (parsed) return ProfileLoad{std::move(*parsed), false, std::nullopt};

  fs::path backup = path;
  // The new extension replaces ".json", giving profile.json.bak. The original stays in place, and
  // an earlier backup is overwritten.
  backup.replace_extension("json.bak");
  std::error_code ec;
  fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
  // A failed backup does not stop loading; both reasons go into the one message.
  if (ec)
    return unusable(fmt::format("profile.json is invalid ({}); backup failed too: {}",
                                parsed.error(), os_error_text(ec)));
  return unusable(fmt::format("profile.json is invalid ({}); the old file was backed up to {}",
                              parsed.error(), path_to_text(backup)));
}

}  // namespace kestro
