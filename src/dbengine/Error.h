#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the engine: the engine's message, the SQLite extended result
// code (0 when the failure is the engine's own) and the SQL that failed, if any.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int extendedCode = 0, const QString& sql = {});
    QString message() const { return msg; }
    int extendedCode() const { return code; }
    QString sql() const { return sqlText; }

private:
    QString msg;
    int code;
    QString sqlText;
};

// A record another session holds in edit mode, after the session's retries.
class LockError : public Error {
public:
    LockError(const QString& message, const QString& table) : Error(message), tableName(table) {}
    // The engine's own wording, naming the table.
    explicit LockError(const QString& table)
        : LockError(QStringLiteral("Record locked by another user. Table: %1").arg(table), table) {}
    QString table() const { return tableName; }

private:
    QString tableName;
};

// A line of a text import that the table cannot take: its quotes, its number of
// values, its encoding, a value longer than its field or a key already held.
class ImportLineError : public Error {
public:
    ImportLineError(const QString& message, int line) : Error(message), lineNo(line) {}
    int line() const { return lineNo; }

private:
    int lineNo;
};

// A value of a text import that does not convert to its field's type.
class ConversionError : public ImportLineError {
public:
    using ImportLineError::ImportLineError;
};

} // namespace db
