// The plugin host: discovery, the run routine and the JavaScript host.
#pragma once

#include "plugin_js.hpp"
#include "plugin_manifest.hpp"
#include "plugin_output.hpp"
#include "plugin_run.hpp"
#include "plugin_sandbox.hpp"
