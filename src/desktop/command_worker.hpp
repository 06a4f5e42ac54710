// The threads commands run on: one worker that runs the page's commands in
// the order they were sent, and threads of their own for the few jobs that
// wait long (a plugin run, a dialog).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kestro {

class CommandWorker {
 public:
  CommandWorker();
  ~CommandWorker() { shutdown(); }
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  void post(std::function<void()> job);
  // Runs what is queued, then joins; later posts are dropped.
  void shutdown();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

// Detached threads counted, so their owner can wait until all have ended.
class TaskThreads {
 public:
  TaskThreads() = default;
  ~TaskThreads() { wait_idle(); }
  TaskThreads(const TaskThreads&) = delete;
  TaskThreads& operator=(const TaskThreads&) = delete;

  void spawn(std::function<void()> job);
  void wait_idle();

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
};

}  // namespace kestro
