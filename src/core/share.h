#pragma once
// The state of the current log-in, one object for the whole program. Mode
// flags of dialogs are constructor arguments and pickers return their choice,
// so only the values that really outlive one form live here.
#include <QString>
#include <QtGlobal>

struct SessionState {
    QString CurrentCzy;        // the logged-in operator (`operator`.`czy`), trimmed
    QString LoginKey;          // `rizhi`.`bz` of the current log-in: time, blank, computer name
    qint64 LoginRowId = 0;     // `rizhi`.`id` of that row, by which it is stamped
    QString ComputerName;      // this computer's name, for LoginKey
    bool MainUnlocked = false; // the main window is shown again after the lock screen
    QString SelectedKey;       // a key an opener hands to the child form it creates

    void clear() { *this = SessionState(); }
};

SessionState& Session();
