#pragma once
// Operator passwords are stored as salted Argon2id hashes (libsodium), never
// in a form that can be read back. The text hashed is the trimmed password.
#include <QString>

namespace Password {
// The administrator's password in a blank database.
inline constexpr const char* InitialAdminPassword = "888";

QString hash(const QString& plain);
// False for a wrong password and for a stored text that is not a valid hash.
bool verify(const QString& plain, const QString& stored);
// Whether a password typed for setting is the initial one; kept beside the
// hash so that the log-in's hint needs no second (costly) verification.
bool isInitial(const QString& plain);
// Verifications run by this process (each costs a fraction of a second).
quint64 verifications();
} // namespace Password
