#pragma once
#include "core/commands.h"

// The administration entries: operators, rights, log, parameters, backup,
// restore, compact and clearing.
CommandTable AdminCommands();
