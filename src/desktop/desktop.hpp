// The desktop application.
#pragma once

#include "desktop/app_context.hpp"
#include "desktop/desktop_prepare.hpp"
