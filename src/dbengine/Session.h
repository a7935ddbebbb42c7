#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A named, local session: it carries the table passwords and the record-lock
// retry settings of every database opened in it.
class Session {
public:
    explicit Session(const QString& name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The engine's default session "Default", which carries no password.
    static Session& defaultSession();

    QString name() const { return sessionName; }

    int lockRetryCount() const { return retryCount; }
    void setLockRetryCount(int n) { retryCount = n; }
    int lockWaitMs() const { return waitMs; }
    void setLockWaitMs(int ms) { waitMs = ms; }

    void open();
    void close();
    bool isOpen() const { return opened; }

    // Encrypted tables of this session open with any password added here. Each
    // password is stretched into its table key once per run, on first use, and
    // shared with every other session that holds the same password (tablekey).
    void addPassword(const QString& password);
    void removeAllPasswords();
    const QStringList& passwords() const { return pwds; }
    // Where the passwords came from, in a sentence for the person who can
    // change it ("The key is ... of the settings file ..."): it follows the
    // message of a table that opens with none of them.
    void setPasswordOrigin(const QString& sentence) { origin = sentence; }
    QString passwordOrigin() const { return origin; }

    // Identity used by record locks: two sessions never share one, even in one process.
    quint64 id() const { return sessionId; }

private:
    QString sessionName;
    int retryCount = 15;
    int waitMs = 100;
    bool opened = false;
    QStringList pwds;
    QString origin;
    quint64 sessionId;
};

} // namespace db
