#include "backup.hpp"

namespace kestro {

namespace {
thread_local bool t_plugin_running = false;
}

bool plugin_running() { return t_plugin_running; }
void set_plugin_running(bool running) { t_plugin_running = running; }

}  // namespace kestro
