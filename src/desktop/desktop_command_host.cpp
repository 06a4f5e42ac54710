// The desktop's command host over AppState.
#include "desktop/desktop_command_host.hpp"

#include <exception>
#include <utility>

#include "config/config.hpp"
#include "desktop/desktop_app.hpp"

namespace kestro {

// `fn` runs with the vault locked, so long work in it holds up others who need the vault. Without
// an active vault it is not called at all.
bool DesktopCommandHost::with_vault(const std::function<void(Vault&)>& fn) {
  auto vault = app_.state.active_vault.lock();
  if (!*vault) return false;
  fn(**vault);
  return true;
}

void DesktopCommandHost::with_index(const std::function<void(SearchIndex&)>& fn) {
  auto index = app_.state.search_index.lock();
  fn(*index);
}

NoteMetaCache& DesktopCommandHost::note_listing() {
  return *app_.state.note_listing;
}

void DesktopCommandHost::mark_self_write(const std::filesystem::path& note_file) {
  kestro::mark_self_write(app_.state, note_file);
}

// The async policy starts the write now instead of at get(). The destructor of such a future waits
// for its thread, so dropping the host without finish_writes still waits.
void DesktopCommandHost::write_after_vault(std::function<void()> write) {
  writes_.push_back(std::async(std::launch::async, std::move(write)));
}

void DesktopCommandHost::finish_writes() {
  std::exception_ptr failure;
  // The list is emptied first, so a second call can't get() a used future. A failure doesn't stop
  // the loop: each write is waited for before the first is rethrown.
  for (std::future<void>& write : std::exchange(writes_, {})) {
    try {
      write.get();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void DesktopCommandHost::log(std::string_view level, std::string_view source,
                             std::string_view message) {
  log_message(level, source, message);
}

}  // namespace kestro
