#include "catalogue/CatalogueService.h"

#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "dbengine/Transaction.h"

#include <QDate>
#include <exception>
#include <optional>
#include <utility>

bool CatalogueService::goToPlaceholder(db::Table& list, const QString& field, const QString& placeholder)
{
    if (!list.isActive())
        list.open();
    if (list.locate(field, placeholder, db::LocateExact))
        return false;
    list.append();
    list.fieldByName(field).setValue(placeholder);
    list.post();
    // The list's order may put the new row anywhere; the dialog opens on the current row.
    list.locate(field, placeholder, db::LocateExact);
    return true;
}

void CatalogueService::sortMasterList(SortOrder order)
{
    dm.tbSheetMusicMain->setIndexName(order == SortOrder::ByComposer ? QStringLiteral("ByComposer")
                                                                     : QStringLiteral("ByTitle"));
}

bool CatalogueService::mayEmptyMasterList(const QString& groupName)
{
    return groupName == QLatin1String("Administrators");
}

CatalogueService::EmptyOutcome CatalogueService::emptyMasterList()
{
    db::Table& titles = *dm.tbSheetMusicMain;
    db::Table& parts = *dm.tbSheetMusicDetail;
    titles.close();
    parts.close();
    // The guard takes both tables as it begins: one another workstation keeps
    // busy fails there, and nothing is emptied.
    std::optional<db::Transaction> tx;
    try {
        tx.emplace(*dm.dbTamblorMain, QStringList{titles.tableName(), parts.tableName()});
    } catch (const db::LockError& e) {
        const bool partsBusy = db::Database::baseTableName(parts.tableName()).compare(e.table(), Qt::CaseInsensitive) == 0;
        return partsBusy ? EmptyOutcome::PartsFailed : EmptyOutcome::TitlesFailed;
    }
    try {
        titles.emptyTable();
    } catch (const std::exception&) {
        return EmptyOutcome::TitlesFailed;
    }
    try {
        parts.emptyTable();
    } catch (const std::exception&) {
        // Leaving the guard rolls the titles back too.
        return EmptyOutcome::PartsFailed;
    }
    tx->commit();
    return EmptyOutcome::Emptied;
}

void CatalogueService::updateLastDatePerformed()
{
    db::Query& q = *dm.qrySheetMusicMain;
    dm.RunSql(q, {"SELECT ReferenceNum, MAX(PerformanceDate) as MaxDate ", "INTO \"\\Memory\\PerformanceDateTemp\"  ",
                  "FROM PerformanceDetail", "GROUP BY ReferenceNum "});
    dm.RunSql(q, {"UPDATE SheetMusicMain", "SET SheetMusicMain.LastDatePerformed = PerformanceDateTemp.MaxDate",
                  "FROM SheetMusicMain, \"\\Memory\\PerformanceDateTemp\" as PerformanceDateTemp",
                  "WHERE SheetMusicMain.ReferenceNum = PerformanceDateTemp.ReferenceNum"});
    dm.RunSql(q, {"DROP TABLE \"\\Memory\\PerformanceDateTemp\""});
}

int CatalogueService::nextReferenceNum()
{
    return NextReferenceNum();
}

int CatalogueService::newTitle()
{
    const int n = nextReferenceNum();
    db::Table& titles = *dm.tbSheetMusicMain;
    titles.append();
    titles.fieldByName("ReferenceNum").setAsInteger(n);
    titles.fieldByName("Rental").setValue(false);
    StampMaintenance(titles);
    titles.fieldByName("CatalogNum").setValue(QString::number(n));
    titles.post();
    // A filter the user set may hide the new, still empty title and leave the cursor on
    // another one: show every title again, or the user's typing would go into that one.
    if (titles.fieldByName("ReferenceNum").asInteger() != n && !titles.locate(QStringLiteral("ReferenceNum"), n)) {
        titles.setUserFilter({});
        if (!titles.locate(QStringLiteral("ReferenceNum"), n))
            return n;
    }
    titles.edit();
    return n;
}

void CatalogueService::dropUnsavedTitle(int referenceNum)
{
    db::Table& titles = *dm.tbSheetMusicMain;
    if (titles.isEditing() || titles.isEmpty() || titles.fieldByName("ReferenceNum").asInteger() != referenceNum)
        return;
    if (const db::Table& parts = *dm.tbSheetMusicDetail; parts.isActive() && !parts.isEmpty())
        return;
    deleteTitle();   // a title lent or requested meanwhile stays
}

void CatalogueService::newRentalTitle()
{
    const int n = nextReferenceNum();
    db::Table& titles = *dm.tbSheetMusicMain;
    // The program's values are the new row's defaults, not a change of the user's:
    // a rental title nobody typed into is dropped, as a grid drops an untouched row.
    db::DataSet::Event own = std::exchange(titles.onNewRecord, [n](db::DataSet& row) {
        row.fieldByName("ReferenceNum").setAsInteger(n);
        row.fieldByName("Rental").setValue(true);
        StampMaintenance(row);
    });
    try {
        titles.append();
    } catch (...) {
        titles.onNewRecord = std::move(own);
        throw;
    }
    titles.onNewRecord = std::move(own);
}

int CatalogueService::numberUnnumberedTitles()
{
    db::Table unnumbered;
    unnumbered.setDatabase(dm.dbTamblorMain);
    unnumbered.setTableName(dm.tbSheetMusicMain->tableName());
    unnumbered.setFilter(QStringLiteral("ReferenceNum = NULL"));
    unnumbered.setFiltered(true);
    unnumbered.open();
    int numbered = 0;
    {
        db::Transaction tx(*dm.dbTamblorMain, {unnumbered.tableName(), QStringLiteral("SheetMusicNum")});
        // A numbered title leaves the filter, so the first row is always the next one to number.
        for (unnumbered.first(); !unnumbered.isEmpty(); unnumbered.first()) {
            const int n = nextReferenceNum();
            unnumbered.edit();
            unnumbered.fieldByName("ReferenceNum").setAsInteger(n);
            unnumbered.post();
            ++numbered;
        }
        tx.commit();
    }
    unnumbered.close();
    if (numbered > 0 && dm.tbSheetMusicMain->isActive())
        dm.tbSheetMusicMain->refresh();
    return numbered;
}

std::optional<int> CatalogueService::titleForParts()
{
    db::Table& titles = *dm.tbSheetMusicMain;
    if (titles.isEmpty())
        return std::nullopt;
    db::Field& number = titles.fieldByName("ReferenceNum");
    if (!number.isNull()) {
        titles.edit();
        return number.asInteger();
    }
    // Titles brought in from elsewhere may lack a number; parts need one to hang on.
    const int n = nextReferenceNum();
    titles.edit();
    number.setAsInteger(n);
    titles.post();
    return n;
}

int CatalogueService::sectionOrderingOf(const QString& partName)
{
    db::Table& list = *dm.tblkParts;
    if (!list.locate("PartName", partName, db::LocateExact))
        return 0;
    const db::Field& ordering = list.fieldByName("SectionOrdering");
    return ordering.isNull() ? 0 : ordering.asInteger();
}

namespace {

bool changing(const db::DataSet& ds) { return ds.isActive() && ds.isEditing() && ds.modified(); }

} // namespace

void CatalogueService::copySectionOrdering(const QString& partName)
{
    db::Table& parts = *dm.tbSheetMusicDetail;
    if (changing(parts))
        parts.fieldByName("SectionOrdering").setAsInteger(sectionOrderingOf(partName));
}

void CatalogueService::defaultMissingCopies()
{
    db::Table& parts = *dm.tbSheetMusicDetail;
    db::Field& missing = parts.fieldByName("NumOfCopiesMissing");
    if (changing(parts) && missing.isNull())
        missing.setAsInteger(0);
}

std::optional<int> CatalogueService::parseOrdering(const QString& text, int emptyValue)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return emptyValue;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void CatalogueService::zeroMissingOrdering()
{
    db::Table& list = *dm.tblkParts;
    if (list.isEmpty() || !list.fieldByName("SectionOrdering").isNull())
        return;
    if (!list.isEditing())
        list.edit();
    list.fieldByName("SectionOrdering").setAsInteger(0);
    list.post();
}

void CatalogueService::renumberSectionOrdering(int from, int to)
{
    db::Query& q = *dm.qrySheetMusicDetail;
    q.close();
    q.setSql({"update SheetMusicDetail set SectionOrdering = :NewOrdering",
              " where SectionOrdering = :OldOrdering"});
    q.setParam("NewOrdering", to);
    q.setParam("OldOrdering", from);
    q.prepare();
    q.execute();
    q.close();
    q.unprepare();
    // The parts on show were read before the statement: show them in their new order.
    db::Table& parts = *dm.tbSheetMusicDetail;
    if (parts.isActive() && !parts.isEditing())
        parts.refresh();
}

int CatalogueService::startTitleEdit()
{
    if (dm.tbSheetMusicMain->isEmpty())
        return newTitle();
    TimeStampPost(*dm.tbSheetMusicMain);
    return 0;
}

std::optional<CatalogueService::Dealer> CatalogueService::currentDealer()
{
    db::Table& dealers = *dm.tblkRentalMusicDealers;
    if (!dealers.isActive())
        dealers.open();
    if (dealers.isEmpty())
        return std::nullopt;
    return Dealer{dealers.fieldByName("DealerNum").asInteger(), dealers.fieldByName("RentalMusicDealer").asString()};
}

bool CatalogueService::titleHasDealer() { return !dm.tbSheetMusicMain->fieldByName("DealerNum").isNull(); }

namespace {

// After a rolled-back transaction: drops the rows still being written and re-reads
// the title, whose detail tables follow it.
void forgetUndone(std::initializer_list<db::Table*> written, db::Table& titles)
{
    for (db::Table* t : written)
        if (t->isEditing())
            t->cancel();
    titles.refresh();
}

db::Table& rentalRows(TdmTamblorMain& dm)
{
    if (!dm.tbSheetMusicRentalInfo->isActive())
        dm.tbSheetMusicRentalInfo->open();
    return *dm.tbSheetMusicRentalInfo;
}

} // namespace

void CatalogueService::addRentalDealer(const Dealer& dealer)
{
    db::Table& titles = *dm.tbSheetMusicMain;
    db::Table& rental = rentalRows(dm);
    db::Table& dealers = *dm.tblkRentalMusicDealers;
    try {
        db::Transaction tx(*dm.dbTamblorMain, {titles.tableName(), rental.tableName()});
        // The title as stored now, under its lock: another workstation may have
        // recorded a dealer since this one read it, and a title names one at a time.
        titles.edit();
        if (!titles.fieldByName("DealerNum").isNull())
            throw db::Error(QStringLiteral("This title already names the dealer it was rented from."));
        titles.fieldByName("DealerNum").setAsInteger(dealer.number);
        titles.post();
        rental.append();
        rental.fieldByName("DealerNum").setAsInteger(dealer.number);
        rental.fieldByName("RentalMusicDealer").setValue(dealer.name);
        for (const char* f : {"Address", "City", "State", "Zip", "Email", "Phone"})
            if (!dealers.fieldByName(f).isNull())
                rental.fieldByName(f).setValue(dealers.fieldByName(f).value());
        rental.fieldByName("RentalDate").setValue(QDate::currentDate());
        rental.post();
        tx.commit();
    } catch (...) {
        // The rollback (the guard is gone by now) undid the rows: the components
        // must not keep showing them.
        forgetUndone({&rental, &titles}, titles);
        throw;
    }
    rental.edit();
}

bool CatalogueService::hasRentalRow()
{
    return titleHasDealer() && !rentalRows(dm).isEmpty();
}

void CatalogueService::removeRentalDealer()
{
    db::Table& titles = *dm.tbSheetMusicMain;
    db::Table& rental = rentalRows(dm);
    try {
        db::Transaction tx(*dm.dbTamblorMain, {titles.tableName(), rental.tableName()});
        // The title and its rental row as stored now: another workstation may have
        // removed the dealer since this one read them.
        titles.edit();
        if (rental.isEditing())
            rental.cancel();
        rental.refresh();
        if (titles.fieldByName("DealerNum").isNull()) {
            titles.cancel();
            return;
        }
        if (!rental.isEmpty())
            rental.deleteRecord();
        titles.fieldByName("DealerNum").clear();
        titles.post();
        tx.commit();
    } catch (...) {
        forgetUndone({&rental, &titles}, titles);
        throw;
    }
}

namespace {

TDBRecArray copyOfRow(db::DataSet& ds, int referenceNum)
{
    TDBRecArray buffer(ds.fieldCount());
    InitArray(buffer);
    ClearArray(buffer);
    CopyToArray(ds, buffer);
    SetArrayValue("ReferenceNum", referenceNum, buffer);
    return buffer;
}

void writeRow(db::DataSet& ds, TDBRecArray& buffer)
{
    ds.append();
    CopyFromArray(ds, buffer);
    ds.post();
}

} // namespace

bool CatalogueService::duplicateTitle()
{
    db::Table& titles = *dm.tbSheetMusicMain;
    db::Table& parts = *dm.tbSheetMusicDetail;
    if (titles.isEmpty())
        return true;
    const int n = nextReferenceNum();
    const db::Bookmark source = titles.bookmark();
    try {
        db::Transaction tx(*dm.dbTamblorMain, {titles.tableName(), parts.tableName()});
        // The title and its parts as stored now, which the guard keeps so until the
        // copy is: another workstation may have changed them since this one read them.
        if (!titles.isEditing())
            titles.refresh();   // a title being edited holds its lock: it is as read
        if (titles.bookmark() != source)
            throw db::Error(QStringLiteral("Record has been deleted by another user"));
        // Both buffers are filled before anything is written, so the rows written
        // never move the source title's part list under the copy.
        std::vector<TDBRecArray> partCopies;
        for (parts.first(); !parts.eof(); parts.next()) partCopies.push_back(copyOfRow(parts, n));
        TDBRecArray titleCopy = copyOfRow(titles, n);
        for (TDBRecArray& part : partCopies) writeRow(parts, part);
        writeRow(titles, titleCopy);
        tx.commit();
    } catch (const std::exception&) {
        // The rollback undid every row written: the components must forget them too.
        forgetUndone({&parts, &titles}, titles);
        if (titles.bookmarkValid(source))
            titles.gotoBookmark(source);
        return false;
    }
    titles.locate("ReferenceNum", n);
    return true;
}

QStringList CatalogueService::publisherNames()
{
    db::Table& publishers = *dm.tblkPublisher;
    if (!publishers.isActive())
        publishers.open();
    QStringList names;
    for (publishers.first(); !publishers.eof(); publishers.next())
        names << publishers.fieldByName("PublisherName").asString();
    return names;
}

void CatalogueService::addPart(int referenceNum, const QString& part, const QString& publisher, int sectionOrdering)
{
    db::Table& parts = *dm.tbSheetMusicDetail;
    parts.append();
    parts.fieldByName("ReferenceNum").setAsInteger(referenceNum);
    parts.fieldByName("Part").setValue(part);
    parts.fieldByName("Publisher").setValue(publisher);
    parts.fieldByName("NumOfCopies").setAsInteger(1);
    parts.fieldByName("NumOfCopiesMissing").setAsInteger(0);
    parts.fieldByName("SectionOrdering").setAsInteger(sectionOrdering);
    parts.post();
}

OpenLoans CatalogueService::deleteTitle()
{
    db::Table& titles = *dm.tbSheetMusicMain;
    try {
        titles.deleteRecord();
    } catch (const OpenLoansError& refused) {
        return refused.open;
    } catch (...) {
        forgetUndone({&titles}, titles);
        throw;
    }
    return {};
}
