#include "lending/LoanService.h"

#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "dbengine/Transaction.h"

#include <vector>

namespace {

const QString LoanTable = QStringLiteral("SMCheckedOut");
const QString PartTable = QStringLiteral("SheetMusicDetail");
const QString RequestTable = QStringLiteral("SMPartsRequested");
const QString BorrowerTable = QStringLiteral("Borrowers");
const QString TitleTable = QStringLiteral("SheetMusicMain");

// What a command that makes loans or requests writes about, besides `written`: the
// borrower, the title and the part rows, whose deletes take the loan and request
// tables too, so the two never pass each other. All are taken as the command begins.
QStringList lendingTables(const QString& written)
{
    return {written, BorrowerTable, TitleTable, PartTable};
}

bool rowStored(db::Database& library, const QString& table, const QString& field, int value)
{
    db::Query q;
    q.setDatabase(&library);
    q.setSql({"select " + field + " from " + table, " where " + field + " = :Value"});
    q.setParam(QStringLiteral("Value"), value);
    q.open();
    const bool found = !q.isEmpty();
    q.close();
    return found;
}

// A date the tables can store: the SQL text carries years of four digits.
bool storable(const QDate& d) { return d.isValid() && d.year() >= 1 && d.year() <= 9999; }

// Drops what `tables` still hold in their edit buffers and reads them again, so that
// after a rolled-back transaction they show what is stored, not what was attempted.
void forgetAttempt(std::initializer_list<db::DataSet*> tables)
{
    for (db::DataSet* t : tables) {
        try {
            if (t && t->isEditing()) t->cancel();
            if (t && t->isActive()) t->refresh();
        } catch (...) {
            // The first failure is the one the user is told about.
        }
    }
}

LoanPart partOf(db::DataSet& row)
{
    LoanPart p;
    p.referenceNum = row.fieldByName("ReferenceNum").asInteger();
    p.part = row.fieldByName("Part").asString();
    p.publisher = row.fieldByName("Publisher").asString();
    const db::Field& ordering = row.fieldByName("SectionOrdering");
    p.sectionOrdering = ordering.isNull() ? 1 : ordering.asInteger();
    // Part rows count their copies; requests have no such field.
    const db::Field* copies = row.findField(QStringLiteral("NumOfCopies"));
    p.numOfCopies = !copies || copies->isNull() ? 1 : copies->asInteger();
    return p;
}

} // namespace

LoanService::LoanService(TdmTamblorMain& library) : library(library) {}

bool LoanService::borrowerExists(int borrowerNum)
{
    return borrowerNum >= 0 && rowStored(*library.dbTamblorMain, BorrowerTable, QStringLiteral("BorrowerNum"), borrowerNum);
}

// The borrower and the title as stored now; call it with their tables taken.
void LoanService::requireStored(int referenceNum, int borrowerNum)
{
    if (!borrowerExists(borrowerNum))
        throw db::Error(QStringLiteral("This borrower is no longer in the register. Nothing was stored."));
    if (!rowStored(*library.dbTamblorMain, TitleTable, QStringLiteral("ReferenceNum"), referenceNum))
        throw db::Error(QStringLiteral("This title is no longer in the library. Nothing was stored."));
}

LoanPart LoanService::currentPart()
{
    db::Table& parts = *library.tbSheetMusicDetail;
    LoanPart part;
    if (parts.isActive() && !parts.isEmpty()) {
        part = partOf(parts);
        part.row = parts.bookmark();
    }
    part.referenceNum = library.tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    return part;
}

void LoanService::fillLoan(const LoanPart& part, int borrowerNum, int copyNum, const QDate& due)
{
    db::Table& loans = *library.tbSMCheckedOut;
    const QDate today = QDate::currentDate();
    loans.fieldByName("ReferenceNum").setAsInteger(part.referenceNum);
    loans.fieldByName("CopyNum").setAsInteger(copyNum);
    loans.fieldByName("Part").setAsString(part.part);
    loans.fieldByName("Publisher").setAsString(part.publisher);
    loans.fieldByName("SectionOrdering").setAsInteger(part.sectionOrdering);
    loans.fieldByName("BorrowerNum").setAsInteger(borrowerNum);
    loans.fieldByName("BorrowedDate").setAsDate(today);
    loans.fieldByName("DueDate").setAsDate(due);
    StampMaintenance(loans);
}

void LoanService::lendPart(const LoanPart& part, int borrowerNum, int copyNum, int days)
{
    db::Table& loans = *library.tbSMCheckedOut;
    try {
        db::Transaction tx(*library.dbTamblorMain, lendingTables(LoanTable));
        requireStored(part.referenceNum, borrowerNum);
        const LoanPart stored = storedPart(part);
        loans.insert();
        fillLoan(stored, borrowerNum, copyNum, QDate::currentDate().addDays(days));
        loans.post();
        tx.commit();
    } catch (...) {
        forgetAttempt({&loans});
        throw;
    }
}

std::vector<LoanPart> LoanService::partsOf(int referenceNum)
{
    std::vector<LoanPart> parts;
    db::Query& q = *library.qrySheetMusicDetail;
    q.setSql({"select * from SheetMusicDetail", " where ReferenceNum = :ReferenceNum"});
    q.prepare();
    q.setParam(QStringLiteral("ReferenceNum"), referenceNum);
    q.execute();
    for (q.first(); !q.eof(); q.next()) parts.push_back(partOf(q));
    q.close();
    q.unprepare();
    return parts;
}

// The part row a part was read from, as stored now; the part unchanged when it
// names no row (a title without parts). Call it with the part table reserved,
// so that the row stays as read until the transaction ends.
LoanPart LoanService::storedPart(const LoanPart& part)
{
    if (part.row == db::NoBookmark) return part;
    db::Table parts;
    parts.setDatabase(library.dbTamblorMain);
    parts.setTableName(PartTable);
    parts.open();
    if (!parts.bookmarkValid(part.row))
        throw db::Error(QStringLiteral("This part is no longer among its title's parts. Nothing was stored."));
    parts.gotoBookmark(part.row);
    LoanPart stored = partOf(parts);
    parts.close();
    return stored;
}

int LoanService::lendAllParts(int referenceNum, int borrowerNum)
{
    db::Table& loans = *library.tbSMCheckedOut;
    const QDate due = monthAhead(QDate::currentDate());
    std::vector<LoanPart> parts;
    try {
        db::Transaction tx(*library.dbTamblorMain, lendingTables(LoanTable));
        // The borrower, the title and its parts as stored now, kept so until the
        // loans are: one loan per part.
        requireStored(referenceNum, borrowerNum);
        parts = partsOf(referenceNum);
        for (const LoanPart& p : parts) {
            loans.insert();
            fillLoan(p, borrowerNum, p.numOfCopies, due);
            loans.post();
        }
        tx.commit();
    } catch (...) {
        forgetAttempt({&loans});
        throw;
    }
    return int(parts.size());
}

int LoanService::requestPart(const LoanPart& part, int borrowerNum)
{
    return addRequests(part.referenceNum, [&] { return std::vector<LoanPart>{storedPart(part)}; }, borrowerNum);
}

int LoanService::requestAllParts(int referenceNum, int borrowerNum)
{
    return addRequests(referenceNum, [&] { return partsOf(referenceNum); }, borrowerNum);
}

// `readParts` reads the parts to request inside the transaction, with the part
// table taken: the requests name the parts as they are stored.
int LoanService::addRequests(int referenceNum, const std::function<std::vector<LoanPart>()>& readParts,
                             int borrowerNum)
{
    db::Table& requests = *library.tbSMPartsRequested;
    std::vector<LoanPart> parts;
    try {
        db::Transaction tx(*library.dbTamblorMain, lendingTables(RequestTable));
        requireStored(referenceNum, borrowerNum);
        parts = readParts();
        for (const LoanPart& p : parts) {
            requests.insert();
            requests.fieldByName("ReferenceNum").setAsInteger(p.referenceNum);
            requests.fieldByName("Part").setAsString(p.part);
            requests.fieldByName("Publisher").setAsString(p.publisher);
            requests.fieldByName("SectionOrdering").setAsInteger(p.sectionOrdering);
            requests.fieldByName("BorrowerNum").setAsInteger(borrowerNum);
            requests.fieldByName("RequestedDate").setAsDate(QDate::currentDate());
            StampMaintenance(requests);
            requests.post();
        }
        tx.commit();
    } catch (...) {
        forgetAttempt({&requests});
        throw;
    }
    return int(parts.size());
}

DeliveryOutcome LoanService::deliverRequest()
{
    db::Table& requests = *library.tbSMPartsRequested;
    if (!requests.isActive() || requests.isEmpty() || requests.state() == db::DataSetState::Insert) return {};
    if (requests.fieldByName("BorrowerNum").isNull()) return {};
    if (const db::Field& delivered = requests.fieldByName("DeliveredDate"); !delivered.isNull())
        return {DeliveryOutcome::Kind::AlreadyDelivered, delivered.asDate()};

    db::Table loans;
    loans.setDatabase(library.dbTamblorMain);
    loans.setTableName(LoanTable);
    const QDate today = QDate::currentDate();
    try {
        db::Transaction tx(*library.dbTamblorMain, {RequestTable, LoanTable, BorrowerTable, TitleTable});
        // The request as stored now, under its lock: another workstation may have
        // delivered it since this one read it.
        if (!requests.isEditing()) requests.edit();
        if (requests.fieldByName("BorrowerNum").isNull()) {
            requests.cancel();
            return {};
        }
        if (const db::Field& delivered = requests.fieldByName("DeliveredDate"); !delivered.isNull()) {
            const QDate deliveredOn = delivered.asDate();
            requests.cancel();
            return {DeliveryOutcome::Kind::AlreadyDelivered, deliveredOn};
        }
        const LoanPart part = partOf(requests);
        const int borrowerNum = requests.fieldByName("BorrowerNum").asInteger();
        requireStored(part.referenceNum, borrowerNum);
        requests.fieldByName("DeliveredDate").setAsDate(today);
        StampMaintenance(requests);
        requests.post();

        loans.open();
        loans.insert();
        loans.fieldByName("ReferenceNum").setAsInteger(part.referenceNum);
        loans.fieldByName("Part").setAsString(part.part);
        loans.fieldByName("Publisher").setAsString(part.publisher);
        loans.fieldByName("SectionOrdering").setAsInteger(part.sectionOrdering);
        loans.fieldByName("BorrowerNum").setAsInteger(borrowerNum);
        loans.fieldByName("BorrowedDate").setAsDate(today);
        loans.fieldByName("DueDate").setAsDate(monthAhead(today));
        StampMaintenance(loans);
        loans.post();
        loans.close();
        tx.commit();
    } catch (...) {
        forgetAttempt({&loans, &requests});
        throw;
    }
    // Lending windows open now show the new loan.
    if (library.tbSMCheckedOut->isActive()) library.tbSMCheckedOut->refresh();
    return {DeliveryOutcome::Kind::Delivered, today};
}

ReturnOutcome LoanService::returnLoan()
{
    db::Table& loans = *library.tbSMCheckedOut;
    if (!loans.isActive() || loans.isEmpty() || loans.state() == db::DataSetState::Insert) return {};
    if (const db::Field& returned = loans.fieldByName("ReturnedDate"); !returned.isNull())
        return {ReturnOutcome::Kind::AlreadyReturned, returned.asDate()};
    try {
        // Edit reads the loan again under its lock: another workstation may have
        // returned it since this one read it, and its date stands.
        loans.edit();
        if (const db::Field& returned = loans.fieldByName("ReturnedDate"); !returned.isNull()) {
            const QDate returnedOn = returned.asDate();
            loans.cancel();
            return {ReturnOutcome::Kind::AlreadyReturned, returnedOn};
        }
        loans.fieldByName("ReturnedDate").setAsDate(QDate::currentDate());
        StampMaintenance(loans);
        loans.post();
    } catch (...) {
        forgetAttempt({&loans});
        throw;
    }
    return {ReturnOutcome::Kind::Returned, QDate::currentDate()};
}

LostOutcome LoanService::markLost()
{
    db::Table& loans = *library.tbSMCheckedOut;
    if (!loans.isActive() || loans.isEmpty() || loans.state() == db::DataSetState::Insert) return LostOutcome::NoLoan;
    if (loans.fieldByName("Missing").asBoolean()) return LostOutcome::AlreadyLost;

    db::Table parts;
    parts.setDatabase(library.dbTamblorMain);
    parts.setTableName(PartTable);
    parts.setIndexFieldNames(QStringLiteral("ReferenceNum;Part;Publisher"));
    try {
        db::Transaction tx(*library.dbTamblorMain, {LoanTable, PartTable});
        // The loan as stored now, under its lock: another workstation may have
        // marked it lost since this one read it, and its copy is counted once.
        if (!loans.isEditing()) loans.edit();
        if (loans.fieldByName("Missing").asBoolean()) {
            loans.cancel();
            if (library.tbSheetMusicDetail->isActive()) library.tbSheetMusicDetail->refresh();
            return LostOutcome::AlreadyLost;
        }
        const QVariantList key{loans.fieldByName("ReferenceNum").value(), loans.fieldByName("Part").asString(),
                               loans.fieldByName("Publisher").asString()};
        loans.fieldByName("Missing").setAsBoolean(true);
        StampMaintenance(loans);
        loans.post();

        parts.open();
        if (parts.locate({"ReferenceNum", "Part", "Publisher"}, key)) {
            // The counts have no lower bound: a part lent with no copies on record goes negative.
            db::Field& missing = parts.fieldByName("NumOfCopiesMissing");
            db::Field& copies = parts.fieldByName("NumOfCopies");
            const int wasMissing = missing.isNull() ? 0 : missing.asInteger();
            const int wasOwned = copies.isNull() ? 1 : copies.asInteger();
            parts.edit();
            missing.setAsInteger(wasMissing + 1);
            copies.setAsInteger(wasOwned - 1);
            parts.post();
        }
        parts.close();
        tx.commit();
    } catch (...) {
        forgetAttempt({&parts, &loans});
        throw;
    }
    // The part list of the window shows the new counts.
    if (library.tbSheetMusicDetail->isActive()) library.tbSheetMusicDetail->refresh();
    return LostOutcome::Marked;
}

bool LoanService::stampForEdit()
{
    db::Table& loans = *library.tbSMCheckedOut;
    if (!loans.isActive() || loans.isEmpty()) return false;
    if (!loans.isEditing()) TimeStampPost(loans);
    return true;
}

void LoanService::stampChange()
{
    db::Table& loans = *library.tbSMCheckedOut;
    if (loans.isEditing() && loans.modified()) StampMaintenance(loans);
}

int LoanService::parseCopyNum(const QString& text, bool* ok)
{
    return text.trimmed().toInt(ok);
}

int LoanService::parseDays(const QString& text, bool* ok)
{
    bool converted = false;
    const int days = text.trimmed().toInt(&converted);
    *ok = converted && storable(QDate::currentDate().addDays(days));
    return *ok ? days : 0;
}

bool LoanService::isOverdue(const QVariant& dueDate, const QDate& today)
{
    if (dueDate.isNull() || !dueDate.isValid()) return true;
    const QDate due = dueDate.toDate();
    return !due.isValid() || due < today;
}
