// The command core that runs the interface's commands for every front end.
#pragma once

#include "commands/web_commands.hpp"
