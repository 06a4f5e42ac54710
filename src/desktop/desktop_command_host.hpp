// The command core's host for the desktop: the vault and index of AppState,
// each under its own lock, its kept listing, self-write marks and the
// desktop's own log lines.
#pragma once

#include <future>
#include <vector>

#include "commands/commands.hpp"

namespace kestro {

struct DesktopApp;

class DesktopCommandHost final : public CommandHost {
 public:
  explicit DesktopCommandHost(DesktopApp& app) : app_(app) {}

  bool with_vault(const std::function<void(Vault&)>& fn) override;
  void with_index(const std::function<void(SearchIndex&)>& fn) override;
  NoteMetaCache& note_listing() override;
  void mark_self_write(const std::filesystem::path& note_file) override;
  void log(std::string_view level, std::string_view source, std::string_view message) override;
  UpkeepOrder upkeep_order() const override { return UpkeepOrder::relinked_first; }
  // Starts the write on a thread of its own, beside the making of the
  // answer's text; finish_writes waits for it.
  void write_after_vault(std::function<void()> write) override;
  // Waits for the writes started, then throws the first one's failure.
  void finish_writes();

 private:
  DesktopApp& app_;
  std::vector<std::future<void>> writes_;
};

}  // namespace kestro
