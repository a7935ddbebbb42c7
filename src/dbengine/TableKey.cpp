#include "dbengine/TableKey.h"

#include "dbengine/Error.h"
#include "dbengine/FileFailure.h"
#include "dbengine/PrivateFiles.h"
#include "dbengine/LayerFile.h"
#include "dbengine/Sqlite.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <sodium.h>
#include <sqlite3.h>

namespace db::tablekey {

namespace {

struct Derived {
    QMutex mutex;
    QHash<QString, QString> keys;   // password -> raw-key text
    int count = 0;
};

Derived& derived()
{
    static Derived d;
    return d;
}

// Every library shares this salt: the key must come out the same on every
// workstation and in every run, and nothing but the password is shared. Each
// file still gets keys of its own from the random nonces the cipher draws.
constexpr unsigned char Salt[crypto_pwhash_SALTBYTES] = {'T', 'a', 'm', 'b', 'l', 'o', 'r', ' ',
                                                         't', 'a', 'b', 'l', 'e', 'k', 'e', 'y'};

// Argon2id at two passes over 19 MiB, a strength recommended for interactive
// log-ins: about 15 ms here, once per run, against the cipher's 40 ms per file.
constexpr unsigned long long PwhashOps = 2;
constexpr size_t PwhashMemory = size_t(19) << 20;

QString derive(const QString& password)
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("The key library could not be initialised"));
    const QByteArray utf = password.toUtf8();
    unsigned char key[32];
    if (crypto_pwhash(key, sizeof key, utf.constData(), quint64(utf.size()), Salt, PwhashOps, PwhashMemory,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error(QStringLiteral("Not enough memory to derive the table key"));
    char hex[2 * sizeof key + 1];
    sodium_bin2hex(hex, sizeof hex, key, sizeof key);
    sodium_memzero(key, sizeof key);
    const QString text = QStringLiteral("raw:") + QLatin1String(hex);
    sodium_memzero(hex, sizeof hex);
    return text;
}

// Attaches with one key (none: plain) and reads the schema, which is where a
// wrong key shows; detaches again on failure. SQLite's result code.
int tryAttach(sqlite3* conn, const QString& path, const QString& schema, const QString& key)
{
    const QString attach = "ATTACH DATABASE ? AS " + sq::ident(schema) + " KEY ?";
    try {
        sq::exec(conn, attach, {path, key.isEmpty() ? QVariant() : QVariant(key)});
    } catch (const Error& e) {
        return e.extendedCode() ? e.extendedCode() : SQLITE_ERROR;
    }
    sqlite3_stmt* st = nullptr;
    const QByteArray probe = ("SELECT count(*) FROM " + sq::ident(schema) + ".sqlite_master").toUtf8();
    int rc = sqlite3_prepare_v2(conn, probe.constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        rc = (rc == SQLITE_ROW) ? SQLITE_OK : sqlite3_extended_errcode(conn);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK)
        sq::exec(conn, "DETACH DATABASE " + sq::ident(schema));
    return rc;
}

} // namespace

// True for an empty file and for one that starts with SQLite's own header: a
// keyed file starts with its random salt instead. Read through SQLite, which
// may hold the file locked for another connection.
static bool isPlainFile(const QString& path)
{
    const std::optional<QByteArray> head = sq::readFileStart(path, 16);
    return head && (head->isEmpty() || *head == QByteArray("SQLite format 3", 16));
}

QString rawKey(const QString& password)
{
    Derived& d = derived();
    QMutexLocker lock(&d.mutex);
    auto it = d.keys.constFind(password);
    if (it != d.keys.constEnd())
        return it.value();
    const QString key = derive(password);
    ++d.count;
    d.keys.insert(password, key);
    return key;
}

int derivationCount()
{
    QMutexLocker lock(&derived().mutex);
    return derived().count;
}

QString attachNew(sqlite3* conn, const QString& path, const QString& schema, const QString& password)
{
    // A table written into a folder closed to others is closed to others too;
    // SQLite gives its journal the same permissions.
    if (isPrivateFolder(QFileInfo(path).absolutePath()))
        prepareOwnerOnlyFile(path);
    if (const int rc = tryAttach(conn, path, schema, password.isEmpty() ? QString() : rawKey(password)); rc != SQLITE_OK)
        throw Error(sq::namingFile(schema, path, rc, "cannot create the table file: " + QString(sqlite3_errstr(rc))),
                    rc);
    return password;
}

QString attachExisting(sqlite3* conn, const QString& path, const QString& schema, const QStringList& passwords,
                       Plain plain)
{
    // Only a file that is plain on disk is opened without a key. Opening a keyed
    // file without its key reads garbage as its header and lets SQLite take a hot
    // journal beside it for stale, deleting it unplayed: a crashed commit would
    // then stay half written.
    const QString wrongKey = sq::tableAndFile(schema, path) + ": wrong password or not a table file";
    // A file that cannot be read at all (missing, unreadable, a failing disk)
    // fails the same way with every key: that failure is reported as it is.
    auto otherThanKey = [&](int rc) {
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_NOTADB && (rc & 0xff) != SQLITE_CORRUPT)
            throw Error(sq::namingFile(schema, path, rc, QString(sqlite3_errstr(rc))), rc);
        return rc == SQLITE_OK;
    };
    if (isPlainFile(path)) {
        if (plain == Plain::Allowed && otherThanKey(tryAttach(conn, path, schema, QString())))
            return {};
        throw Error(wrongKey, SQLITE_NOTADB);
    }
    for (const QString& p : passwords) {
        if (p.isEmpty())
            continue;
        // The raw key is refused at the first page, so a file of the older form
        // costs one failed try before its own, slower one.
        if (otherThanKey(tryAttach(conn, path, schema, rawKey(p))) || otherThanKey(tryAttach(conn, path, schema, p)))
            return p;
    }
    throw Error(wrongKey, SQLITE_NOTADB);
}

} // namespace db::tablekey
