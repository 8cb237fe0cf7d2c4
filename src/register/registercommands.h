#pragma once
#include "core/commands.h"

// The asset register: the asset list, search panel and navigation tree in
// the main window's frames, the asset commands, attached equipment, combined
// search, import and the list's column layout.
CommandTable RegisterCommands();
