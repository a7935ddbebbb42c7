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

// What the added labels of one part row take from its row in the result.
struct CopySet {
    QVariant copies;
    QVariant reference;
    QVariant title;
    QVariant catalogNum;
    QVariant section;
};

// Adds to the labels table, part by part, the copies 1 to N-1 that each of its rows
// stands for. Leaves the table filtered on the last part.
void addCopyLabels(db::Table& labels, const QList<PartPair>& pairs)
{
    for (const PartPair& pair : pairs) {
        labels.setFiltered(false);
        labels.setFilter(equalsCondition("Part", pair.part) + " AND " + equalsCondition("Publisher", pair.publisher));
        labels.setFiltered(true);
        // No row: the part has no name, or none of its rows a section ordering.
        // Rows without a publisher may name one part twice: each such row stands
        // for a set of copies of its own and gets a full set of labels.
        QList<CopySet> sets;
        for (labels.first(); !labels.eof(); labels.next())
            sets.append({labels.fieldByName("NumOfCopies").value(), labels.fieldByName("ReferenceNum").value(),
                         labels.fieldByName("Title").value(), labels.fieldByName("CatalogNum").value(),
                         labels.fieldByName("SectionOrdering").value()});
        for (const CopySet& set : sets) {
            const int n = set.copies.isNull() ? 1 : set.copies.toInt();
            for (int copy = 1; copy < n; ++copy) {
                labels.append();
                labels.fieldByName("ReferenceNum").setValue(set.reference);
                labels.fieldByName("Part").setValue(pair.part);
                labels.fieldByName("Title").setValue(set.title);
                labels.fieldByName("CatalogNum").setValue(set.catalogNum);
                labels.fieldByName("Publisher").setValue(pair.publisher);
                labels.fieldByName("SectionOrdering").setValue(set.section);
                labels.fieldByName("CopyNum").setValue(copy);
                labels.post();
            }
        }
    }
}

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
    // The templates read the table whole: the filter goes with the pass, whether it
    // ends well or not.
    const auto filterOff = [&labels] {
        if (labels.isEditing())
            labels.cancel();
        labels.setFiltered(false);
        labels.setFilter({});
    };
    try {
        addCopyLabels(labels, pairs);
    } catch (...) {
        // The pass's own error is the one passed on; a table left filtered as well
        // is said first.
        platform::guarded(filterOff);
        throw;
    }
    filterOff();
}
