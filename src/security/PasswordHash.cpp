#include "security/PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace sec {
namespace {

void initSodium()
{
    static const int rc = sodium_init();
    if (rc < 0) throw std::runtime_error("The password library could not be initialised.");
}

// A hash of a password nobody knows, at the cost new hashes get: checking a
// password against it costs what checking a real account's does.
constexpr char NoAccountHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$n0Q8+R3kIlHF1Z8zIH2yXg$9vWuX9ED5vvQ5CNuQArI98SCgxbXxlIajnpuJen7xeA";

bool verifyHash(const QByteArray& stored, const QString& password)
{
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

} // namespace

QString hashPassword(const QString& password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Not enough memory to encode the password.");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password)
{
    initSodium();
    const QByteArray stored = storedHash.trimmed().toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES || !stored.startsWith("$argon2")) {
        verifyForNoAccount(password);
        return false;
    }
    return verifyHash(stored, password);
}

void verifyForNoAccount(const QString& password)
{
    initSodium();
    verifyHash(QByteArray(NoAccountHash), password);
}

} // namespace sec
