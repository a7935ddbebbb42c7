#include "data/OpenLoans.h"

#include "dbengine/Field.h"
#include "dbengine/Query.h"

#include <QStringList>
#include <tuple>

namespace {

int countRows(db::Database& library, const QString& table, const QString& field, int number, const QString& openField)
{
    db::Query q;
    q.setDatabase(&library);
    q.setSql({"select count(*) as OpenRows from " + table, " where " + field + " = :Number and " + openField + " = NULL"});
    q.setParam(QStringLiteral("Number"), number);
    q.open();
    const int n = q.fieldByName(QStringLiteral("OpenRows")).asInteger();
    q.close();
    return n;
}

QString parts(int n, const QString& state)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" part ") : QStringLiteral(" parts ")) + state;
}

} // namespace

OpenLoans OpenLoans::count(db::Database& library, const QString& field, int number)
{
    return {countRows(library, QStringLiteral("SMCheckedOut"), field, number, QStringLiteral("ReturnedDate")),
            countRows(library, QStringLiteral("SMPartsRequested"), field, number, QStringLiteral("DeliveredDate"))};
}

OpenLoans OpenLoans::countPart(db::Database& library, int referenceNum, const QString& part, const QString& publisher)
{
    OpenLoans open;
    for (auto [table, openField, counter] : {std::tuple{"SMCheckedOut", "ReturnedDate", &open.loans},
                                              std::tuple{"SMPartsRequested", "DeliveredDate", &open.requests}}) {
        db::Query q;
        q.setDatabase(&library);
        q.setSql({QStringLiteral("select Part, Publisher from %1").arg(table),
                  QStringLiteral(" where ReferenceNum = :Number and %1 = NULL").arg(openField)});
        q.setParam(QStringLiteral("Number"), referenceNum);
        q.open();
        for (q.first(); !q.eof(); q.next())
            if (q.fieldByName("Part").asString() == part && q.fieldByName("Publisher").asString() == publisher)
                ++*counter;
        q.close();
    }
    return open;
}

QString OpenLoans::refusal(const QString& what) const
{
    QStringList open;
    if (loans > 0) open << parts(loans, QStringLiteral("checked out and not returned"));
    if (requests > 0) open << parts(requests, QStringLiteral("requested and not delivered"));
    return "This " + what + " cannot be deleted while parts are out or requested: " + open.join(QStringLiteral(", "))
           + ".";
}
