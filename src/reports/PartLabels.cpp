#include "reports/PartLabels.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Field.h"
#include "dbengine/Literals.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "platform/Dialogs.h"

#include <QVariant>

namespace {

// "Field = value" as the labels table's filter: a part or publisher without a
// value matches only rows without one, an empty text only empty texts.
QString equalsCondition(const QString& field, const QVariant& value)
{
    return field + (value.isNull() ? QStringLiteral(" = NULL") : " = " + db::quotedStr(value.toString()));
}

struct PartPair {
    QVariant part;
    QVariant publisher;
};

} // namespace

void BuildPartLabelsResult(TdmTamblorMain& dm, int referenceNum)
{
    db::Table& labels = *dm.tbSheetMusicDetailLabelsResult;
    db::Query& query = *dm.qrySheetMusicDetail;
    const QString ref = QString::number(referenceNum);
    platform::HourglassGuard hourglass;

    labels.close();
    dm.BuildResult(query,
                   {"SELECT SheetMusicMain.Title, SheetMusicMain.CatalogNum, SheetMusicDetail.*,",
                    " SheetMusicDetail.NumOfCopies as CopyNum",
                    " FROM SheetMusicMain, SheetMusicDetail",
                    " where SheetMusicMain.ReferenceNum = " + ref,
                    " AND SheetMusicMain.ReferenceNum = SheetMusicDetail.ReferenceNum",
                    " AND NOT(SheetMusicDetail.SectionOrdering = NULL)",
                    " AND NOT(SheetMusicDetail.Part = NULL)",
                    " ORDER BY SheetMusicDetail.referenceNum, SheetMusicDetail.publisher, sectionordering, CopyNum"},
                   "SheetMusicDetailLabelsResult", "smdLabelsParts", &labels);

    // The pairs are read whole first: the query is closed before the labels table changes.
    QList<PartPair> pairs;
    query.setSql({"SELECT DISTINCT SheetMusicDetail.Part, SheetMusicDetail.Publisher from SheetMusicDetail",
                  " where SheetMusicDetail.ReferenceNum = " + ref});
    query.prepare();
    query.execute();
    for (query.first(); !query.eof(); query.next())
        pairs.append({query.fieldByName("Part").value(), query.fieldByName("Publisher").value()});
    query.close();
    query.unprepare();

    labels.open();
    for (const PartPair& pair : pairs) {
        labels.setFiltered(false);
        labels.setFilter(equalsCondition("Part", pair.part) + " AND " + equalsCondition("Publisher", pair.publisher));
        labels.setFiltered(true);
        // No row: the part has no name, or none of its rows a section ordering.
        if (labels.isEmpty())
            continue;
        // The pair's first row in stored order stands for all its copies.
        labels.first();
        const QVariant copies = labels.fieldByName("NumOfCopies").value();
        const int n = copies.isNull() ? 1 : copies.toInt();
        const QVariant reference = labels.fieldByName("ReferenceNum").value();
        const QVariant title = labels.fieldByName("Title").value();
        const QVariant catalogNum = labels.fieldByName("CatalogNum").value();
        const QVariant section = labels.fieldByName("SectionOrdering").value();
        for (int copy = 1; copy < n; ++copy) {
            labels.append();
            labels.fieldByName("ReferenceNum").setValue(reference);
            labels.fieldByName("Part").setValue(pair.part);
            labels.fieldByName("Title").setValue(title);
            labels.fieldByName("CatalogNum").setValue(catalogNum);
            labels.fieldByName("Publisher").setValue(pair.publisher);
            labels.fieldByName("SectionOrdering").setValue(section);
            labels.fieldByName("CopyNum").setValue(copy);
            labels.post();
        }
    }
    labels.setFiltered(false);
    labels.setFilter({});
}
