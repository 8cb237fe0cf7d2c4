#pragma once
#include "core/commands.h"

// The consumables menu: items, categories, suppliers, notes, stock and the
// supplier account.
CommandTable ConsumableCommands();
