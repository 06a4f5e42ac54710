// The desktop application.
#pragma once

#include "desktop/desktop_prepare.hpp"
