#pragma once

#include "dbengine/Error.h"

#include <QString>

namespace db {
class Database;
}

// The loans not returned and the requests not delivered that name one borrower, one
// title or one part of a title. While there are any, the row stays: without it nobody
// could tell who has which parts, and a number used again would inherit them.
struct OpenLoans {
    int loans = 0;
    int requests = 0;

    bool any() const { return loans > 0 || requests > 0; }

    // Counted with SQL on the rows whose `field` ("BorrowerNum" or "ReferenceNum")
    // is `number`. A delete counts inside its own transaction, after it has taken
    // the loan and request tables, so that nothing is lent or requested meanwhile.
    static OpenLoans count(db::Database& library, const QString& field, int number);
    // Those naming the part `part` of `publisher` in title `referenceNum`, as loans
    // and requests name it (an empty name and none are the same).
    static OpenLoans countPart(db::Database& library, int referenceNum, const QString& part, const QString& publisher);

    // Why `what` ("borrower", "title", "part") cannot be deleted, with both counts.
    QString refusal(const QString& what) const;
};

// A delete refused because loans or requests are still out: the message says
// so with both counts, and `open` holds them for a command that asks quietly.
class OpenLoansError : public db::Error {
public:
    OpenLoansError(const OpenLoans& open, const QString& what) : db::Error(open.refusal(what)), open(open) {}
    OpenLoans open;
};
