#pragma once
#include "core/commands.h"

// The base-data entries: departments and staff, categories, dictionaries
// (with the consumables' inbound and outbound types), custom lists, custom
// field names and the organisation.
CommandTable BaseDataCommands();
