// The configuration folder, the profile and the process-wide log.
#pragma once

#include "config/logger.hpp"
#include "config/profile.hpp"
