// The application context: the embedded copies of the interface files.
#pragma once

#include "context/web_assets.hpp"
