#pragma once
#include "core/commands.h"

// Disposal, lending, return, transfer, repair, their record lists,
// depreciation and stocktaking.
CommandTable MovementCommands();
