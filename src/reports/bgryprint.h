#pragma once
// The staff list's print and template design (template `bgry`), installed
// into the departments and custodians form, which lies below this layer.

// Installs them; the program calls it once at start.
void InstallStaffListPrinting();
