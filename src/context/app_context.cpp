// Building the application context on its own 8 MiB thread.
#include "context/app_context.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include <fmt/format.h>

namespace kestro {

namespace {

// The message for a failed thread start spells out this size too, so change them together.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// Carries input to the thread and the outcome back. It lives on the starter's stack and has no
// lock, so the starter reads it only after the join.
struct ContextJob {
  std::span<const EmbeddedAsset> assets;
  std::optional<AppContext> context;
  std::string failure;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // An exception leaving a thread's start function would end the process, so it is kept as text
  // for the starter to report.
  try {
    job->context = generate_app_context(job->assets);
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

[[noreturn]] void exit_101(const std::string& line) {
  // Pending normal output is written first, so the error line follows it.
  std::fflush(stdout);
  fmt::print(stderr, "{}\n", line);
  std::fflush(stderr);
  std::exit(101);
}

}  // namespace

AppContext generate_app_context(std::span<const EmbeddedAsset> assets) {
  AppContext context;
  context.policy.content_security_policy =
      "default-src 'self'; connect-src 'self' ipc: http: https:; "
      "img-src 'self' asset: https: data:; style-src 'self' 'unsafe-inline'; font-src 'self'";
  context.assets = assets;
  return context;
}

AppContext build_app_context_on_thread() {
  ContextJob job{embedded_asset_table(), std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  pthread_t thread;
  // pthread_create returns its error number and does not set errno, hence strerror on the result.
  const int error = pthread_create(&thread, &attributes, build_context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    exit_101(fmt::format("unable to create thread with 8MiB stack: {} (os error {})",
                         std::strerror(error), error));
  }
  pthread_join(thread, nullptr);
  // An empty context means the build threw; failure then holds the reason.
  if (!job.context) {
    exit_101(
        fmt::format("thread 'context' panicked: the generated application context panicked during "
                    "creation: {}",
                    job.failure));
  }
  return std::move(*job.context);
}

}  // namespace kestro
