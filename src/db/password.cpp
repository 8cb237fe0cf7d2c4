/*
 * Hashes and checks operator passwords with libsodium's Argon2 string format, always over the
 * trimmed UTF-8 text, and counts how many checks this process has run. Every entry point that
 * calls libsodium first initialises it once; if that fails, each later call throws as well.
 */
#include "password.h"

#include "text.h"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace {
void ensureSodium() {
    // The function-local static runs sodium_init once and keeps the result, so a failed start is
    // reported again on every later call.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium could not be initialised");
}
// Interactive limits: a log-in costs a fraction of a second, which is what a
// desktop log-in can afford while still making guessing expensive.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
std::atomic<quint64> verifyCount{0};
} // namespace

namespace Password {
QString hash(const QString& plain) {
    ensureSodium();
    const QByteArray bytes = Text::trim(plain).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), OpsLimit,
                          MemLimit) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString& plain, const QString& stored) {
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    // An empty text is refused, and so is one too long to fit libsodium's fixed-size hash buffer
    // with its terminator, before libsodium reads it.
    if (hashText.isEmpty() || hashText.size() >= crypto_pwhash_STRBYTES) return false;
    // Any stored text that is not an Argon2 string counts as a wrong password.
    if (!hashText.startsWith("$argon2")) return false;
    const QByteArray bytes = Text::trim(plain).toUtf8();
    // The count goes up before the costly check, whatever its outcome.
    ++verifyCount;
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool isInitial(const QString& plain) {
    return Text::trim(plain) == QLatin1String(InitialAdminPassword);
}

quint64 verifications() {
    return verifyCount.load();
}
} // namespace Password
