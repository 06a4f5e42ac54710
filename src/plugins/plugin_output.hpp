// What every plugin run shares: its result and the sink its output goes to.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/json.hpp"

namespace kestro {

struct PluginRunResult {
  std::int32_t code = 0;
  std::uint64_t durationMs = 0;
};

// Whole milliseconds since `start`, for durationMs.
std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start);

// {"code", "durationMs"} in this order.
Json plugin_run_result_to_value(const PluginRunResult& result);

// Takes a stream name ("stdout" or "stderr") and a text. Shared by every
// holder and called from several threads at once, so it must be thread-safe.
using PluginOutputFn = std::function<void(std::string_view stream, std::string_view text)>;
using PluginOutputSink = std::shared_ptr<const PluginOutputFn>;

inline PluginOutputSink make_plugin_sink(PluginOutputFn fn) {
  return std::make_shared<const PluginOutputFn>(std::move(fn));
}

}  // namespace kestro
