// The application context: who the application is, its window, the policy
// of its page, and the embedded copies of the interface files.
#pragma once

#include "context/app_context.hpp"
#include "context/web_assets.hpp"
