#include "markdown/url_safety.hpp"

#include <array>
#include <string>

#include "base/text.hpp"

namespace kestro {

namespace {

// Browsers drop these anywhere in an address before reading the scheme
// (tabs and newlines) or at its ends (other controls and spaces); dropping
// all of them everywhere is the stricter reading.
bool is_ignored_url_char(unsigned char c) {
  return c <= 0x20 || c == 0x7f;
}

std::string squeezed_lowercase(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    if (!is_ignored_url_char(static_cast<unsigned char>(c))) out += ascii_lower(c);
  }
  return out;
}

// The address with C0 controls and spaces trimmed from both ends (as a
// browser's URL parser trims them), lower-cased, and nothing dropped inside.
// The image exception is judged on this form: a character that the
// squeezing drops (a tab, a control byte) cannot make another data URL pass
// for an image one, whether the browser drops it or the markdown writer
// percent-encodes it.
std::string trimmed_lowercase(std::string_view url) {
  while (!url.empty() && is_ignored_url_char(static_cast<unsigned char>(url.front())))
    url.remove_prefix(1);
  while (!url.empty() && is_ignored_url_char(static_cast<unsigned char>(url.back())))
    url.remove_suffix(1);
  std::string out;
  out.reserve(url.size());
  for (char c : url) out += ascii_lower(c);
  return out;
}

bool is_image_data_url(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kImageTypes = {
      "data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"};
  for (std::string_view type : kImageTypes) {
    if (starts_with(url, type) && url.size() > type.size() &&
        (url[type.size()] == ';' || url[type.size()] == ','))
      return true;
  }
  return false;
}

}  // namespace

bool is_script_capable_url(std::string_view decoded) {
  // Most addresses are settled by their first letter.
  for (char c : decoded) {
    if (is_ignored_url_char(static_cast<unsigned char>(c))) continue;
    const char lower = ascii_lower(c);
    if (lower != 'j' && lower != 'v' && lower != 'd') return false;
    break;
  }
  const std::string url = squeezed_lowercase(decoded);
  if (starts_with(url, "javascript:") || starts_with(url, "vbscript:")) return true;
  return starts_with(url, "data:") && !is_image_data_url(trimmed_lowercase(decoded));
}

}  // namespace kestro
