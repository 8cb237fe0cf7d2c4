#pragma once
#include "core/commands.h"

// The tools and help entries: calculator, editor, calendar, postcodes, ID
// cards, help and about. None of them needs a right.
CommandTable UtilityCommands();
