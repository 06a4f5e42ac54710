// The store of large command answers waiting for the page to fetch them.
#include "desktop/gtk/answer_store.hpp"

#include <utility>

#include "platform/random_hex.hpp"

namespace kestro::window {

// Holds answers in a map under random ids, guarded by one mutex: keep() stores an answer, take()
// moves it out and erases its entry.
std::optional<std::string> AnswerStore::keep(Answer&& answer, Clock::time_point now) {
  auto id = platform::random_hex(16);
  if (!id) return std::nullopt;
  std::lock_guard lock(mutex_);
  // take() does not check age, so an expired answer stays readable until this sweep runs.
  std::erase_if(kept_,
                [now](const auto& entry) { return now - entry.second.since > kUnreadLifetime; });
  kept_.insert_or_assign(*id, Kept{std::move(answer), now});
  return std::move(*id);
}

std::optional<AnswerStore::Answer> AnswerStore::take(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto found = kept_.find(id);
  if (found == kept_.end()) return std::nullopt;
  Answer answer = std::move(found->second.answer);
  kept_.erase(found);
  return answer;
}

}  // namespace kestro::window
