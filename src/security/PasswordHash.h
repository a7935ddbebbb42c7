#pragma once

#include <QString>

namespace sec {

// Passwords are kept only as argon2id hashes in libsodium's self-describing string
// form, so the stored value names its own cost parameters and a stolen user table
// yields no password.
QString hashPassword(const QString& password);
// Compares with regard to case; false for a stored value that is not such a hash.
// Every call spends the work of one hash of the stored cost, so that how long a
// wrong password takes tells nothing about the account.
bool verifyPassword(const QString& storedHash, const QString& password);
// The same work as verifyPassword, for a user name that names no account.
void verifyForNoAccount(const QString& password);

} // namespace sec
