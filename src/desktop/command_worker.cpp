// The command worker's queue and the counted task threads.
#include "desktop/command_worker.hpp"

namespace kestro {

// The thread starts using the mutex, queue and flag at once, so thread_ must stay the last member
// declared.
CommandWorker::CommandWorker() : thread_([this] { run(); }) {}

void CommandWorker::shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  // After an explicit shutdown the destructor calls this again and finds nothing left to join.
  if (thread_.joinable()) thread_.join();
}

void CommandWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void CommandWorker::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // An empty queue gets past the wait only when stopping, so jobs still queued at shutdown run
      // first.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // The job runs with the mutex released, so it may itself post.
    job();
  }
}

void TaskThreads::spawn(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    // Counted before the thread exists; otherwise wait_idle could see zero and return while the
    // job was still to start.
    ++running_;
  }
  std::thread([this, job = std::move(job)]() mutable {
    job();
    // What the job captured goes before the owner may go.
    job = nullptr;
    std::lock_guard lock(mutex_);
    // Notified under the mutex, so a waiting owner cannot wake and destroy the condition variable
    // during the call.
    if (--running_ == 0) idle_.notify_all();
  }).detach();
}

void TaskThreads::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return running_ == 0; });
}

}  // namespace kestro
