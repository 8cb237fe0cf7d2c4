#pragma once
#include "core/commands.h"

// Statistics, labels, cards, asset reports, template design and restore,
// attached-equipment prints, and the staff printout of the base data.
CommandTable ReportCommands();
