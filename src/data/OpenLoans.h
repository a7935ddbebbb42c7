#pragma once

#include <QString>

namespace db {
class Database;
}

// The loans not returned and the requests not delivered that name one borrower or
// one title. While there are any, the borrower or title stays: without it nobody
// could tell who has which parts, and a number used again would inherit them.
struct OpenLoans {
    int loans = 0;
    int requests = 0;

    bool any() const { return loans > 0 || requests > 0; }

    // Counted with SQL on the rows whose `field` ("BorrowerNum" or "ReferenceNum")
    // is `number`. A delete counts inside its own transaction, after it has taken
    // the loan and request tables, so that nothing is lent or requested meanwhile.
    static OpenLoans count(db::Database& library, const QString& field, int number);

    // Why `what` ("borrower", "title") cannot be deleted, with both counts.
    QString refusal(const QString& what) const;
};
