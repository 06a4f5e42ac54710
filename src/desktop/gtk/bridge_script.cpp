// The window's bridge script (bridge.js, embedded by the build) with this
// run's version and secret pasted over its markers.
#include "desktop/gtk/bridge_script.hpp"

#include "desktop/gtk/bridge_js.hpp"

namespace kestro::window {

namespace {

constexpr std::string_view kVersionMarker = "@VERSION@";
constexpr std::string_view kKeyMarker = "@KEY@";

// Each marker is filled once, so each must stand in the script exactly once.
constexpr bool holds_once(std::string_view marker) {
  const auto at = kBridgeJs.find(marker);
  return at != std::string_view::npos && kBridgeJs.find(marker, at + 1) == std::string_view::npos;
}
static_assert(holds_once(kVersionMarker) && holds_once(kKeyMarker));

}  // namespace

std::string bridge_script(std::string_view version, std::string_view secret) {
  std::string script(kBridgeJs);
  const auto fill = [&script](std::string_view marker, std::string_view value) {
    script.replace(script.find(marker), marker.size(), value);
  };
  fill(kVersionMarker, version);
  fill(kKeyMarker, secret);
  return script;
}

}  // namespace kestro::window

#include <nlohmann/json.hpp>

namespace kestro::window {

std::string answer_envelope(bool ok, std::string_view value_json, std::string_view error) {
  if (ok) return std::string(R"({"ok":true,"value":)") + std::string(value_json) + "}";
  const nlohmann::json text = std::string(error);
  return std::string(R"({"ok":false,"error":)") +
         text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

std::string stored_answer_envelope(std::string_view id, std::size_t size,
                                   std::string_view pieces_json, bool plain) {
  return std::string(R"({"ok":true,"stored":")") + std::string(id) + R"(","size":)" +
         std::to_string(size) + R"(,"pieces":)" + std::string(pieces_json) +
         (plain ? R"(,"plain":true})" : "}");
}

}  // namespace kestro::window
