// The plugin host: discovery, the run routine and the JavaScript host.
#pragma once

#include "plugins/js/plugin_js.hpp"
#include "plugins/js/plugin_sandbox.hpp"
#include "plugins/plugin_manifest.hpp"
#include "plugins/plugin_output.hpp"
#include "plugins/plugin_run.hpp"
