#include "catalogue/CatalogueService.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "dbengine/Transaction.h"

#include <exception>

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
    db::Transaction tx(*dm.dbTamblorMain, {titles.tableName(), parts.tableName()});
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
    tx.commit();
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
