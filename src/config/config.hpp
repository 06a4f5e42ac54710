// The configuration folder, the profile and the process-wide log.
#pragma once

#include "config/profile.hpp"
#include "config/logger.hpp"
