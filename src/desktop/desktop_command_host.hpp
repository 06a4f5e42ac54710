// The command core's host for the desktop: the vault, index and plugin
// registry of AppState, each under its own lock, self-write marks, events
// to the page and the desktop's own log lines.
#pragma once

#include "commands/commands.hpp"

namespace kestro {

struct DesktopApp;

class DesktopCommandHost final : public CommandHost {
 public:
  explicit DesktopCommandHost(DesktopApp& app) : app_(app) {}

  bool with_vault(const std::function<void(Vault&)>& fn) override;
  void with_index(const std::function<void(SearchIndex&)>& fn) override;
  void with_plugins(const std::function<void(std::vector<PluginMeta>&)>& fn) override;
  void mark_self_write(const std::filesystem::path& note_file) override;
  void emit(std::string_view event, const Json& payload) override;
  void log(std::string_view level, std::string_view source, std::string_view message) override;
  UpkeepOrder upkeep_order() const override { return UpkeepOrder::relinked_first; }

 private:
  DesktopApp& app_;
};

}  // namespace kestro
