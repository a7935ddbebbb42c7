#include "reports/MasterListExport.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "dbwidgets/SharedActions.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "reportengine/CellGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

const QString textFileName = QStringLiteral("SheetMusicMain.txt");
const QString spreadsheetFileName = QStringLiteral("SheetMusicListing.XLS");
constexpr int headRows = 2;   // the spreadsheet's caption row and blank row

// The names of each title's parts with copies missing, in the parts result's row order.
QHash<int, QStringList> partsMissing(db::Table& parts)
{
    QHash<int, QStringList> missing;
    parts.close();
    parts.setFilter(QStringLiteral("NumOfCopiesMissing > 0"));
    parts.setFiltered(true);
    parts.open();
    for (parts.first(); !parts.eof(); parts.next())
        missing[parts.fieldByName(QStringLiteral("ReferenceNum")).asInteger()]
            << parts.fieldByName(QStringLiteral("Part")).asString();
    parts.close();
    parts.setFiltered(false);
    parts.setFilter({});
    return missing;
}

// Spreadsheet columns as wide as their values usually are, within reason.
int columnWidth(const db::FieldDef& f)
{
    int width = 12;
    switch (f.type) {
    case db::FieldType::String:
    case db::FieldType::FixedChar:
        width = f.size;
        break;
    case db::FieldType::Memo:
        width = 40;
        break;
    default:
        break;
    }
    return std::clamp(std::max(width, int(f.name.size())), 6, 50);
}

// The dialog's file on OK; Cancel keeps the proposed file in the proposed folder.
QString chooseFile(platform::FileDialogRequest request, const QString& folder, const QString& proposed)
{
    request.save = true;
    request.initialDir = folder;
    request.fileName = proposed;
    if (platform::dialogs().fileDialog(request) && !request.fileName.isEmpty())
        return request.fileName;
    return QDir(folder).filePath(proposed);
}

} // namespace

QString MissingParts(const QStringList& parts)
{
    QString text = parts.join(QStringLiteral(", "));
    if (text.size() > MissingPartsWidth) {
        int n = MissingPartsWidth;
        if (text.at(n - 1).isHighSurrogate())
            --n;
        text.truncate(n);
    }
    return text;
}

QStringList masterListTextFields()
{
    return {"Rental",     "Composer",      "Title",          "GeneralInstrumentation", "MissingParts",
            "CatalogNum", "Genre",         "GroupType",      "ArrangedBy",             "TranscribedBy",
            "OrchestratedBy", "EditedBy",  "RevisedBy",      "Style",                  "CompositionYear"};
}

MasterListQuery::MasterListQuery(TdmTamblorMain& dm) : dm(dm)
{
    platform::HourglassGuard hourglass;
    dm.BuildResult(*dm.qrySheetMusicDetail, {"SELECT * FROM SheetMusicDetail"}, "SheetMusicDetailResult", {},
                   dm.tbSheetMusicDetailResult);
    const QHash<int, QStringList> missing = partsMissing(*dm.tbSheetMusicDetailResult);

    db::Query& q = *dm.qrySheetMusicMain;
    q.close();
    q.setSql({"SELECT *, Title as MissingParts from SheetMusicMain", " Order By Composer, Title"});
    try {
        q.prepare();
        q.execute();
        db::Field& ref = q.fieldByName(QStringLiteral("ReferenceNum"));
        db::Field& parts = q.fieldByName(QStringLiteral("MissingParts"));
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            parts.setValue(MissingParts(missing.value(ref.asInteger())));
            q.post();
        }
        q.first();
    } catch (...) {
        q.close();
        q.unprepare();
        throw;
    }
}

MasterListQuery::~MasterListQuery()
{
    db::Query& q = *dm.qrySheetMusicMain;
    q.close();
    q.unprepare();
}

int MasterListQuery::titleCount() const { return dm.qrySheetMusicMain->recordCount(); }

void MasterListQuery::writeText(const QString& fileName) const
{
    platform::HourglassGuard hourglass;
    db::TextFormat format;   // ",", ".", "yyyy-mm-dd", "hh:mm:ss.zzz ampm"
    format.titleLine = true;
    format.fields = masterListTextFields();
    dm.qrySheetMusicMain->exportText(fileName, format);
}

void MasterListQuery::checkSpreadsheetFits(int maxRows) const
{
    const int titles = titleCount();
    if (titles + headRows > maxRows)
        throw rpt::SpreadsheetError(
            QStringLiteral("The master list holds %L1 titles, but a spreadsheet file holds at most %L2 "
                           "(below its caption row and blank row). Nothing was written; use Export > Master "
                           "List > To Text for the whole list.")
                .arg(titles)
                .arg(maxRows - headRows));
}

void MasterListQuery::writeSpreadsheet(const QString& fileName, int maxRows) const
{
    checkSpreadsheetFits(maxRows);
    platform::HourglassGuard hourglass;
    db::Query& q = *dm.qrySheetMusicMain;
    const QList<db::FieldDef> defs = q.fieldDefs();
    rpt::CellGrid grid(QStringLiteral("yyyy-M-d"));
    grid.setSheetName(QStringLiteral("SheetMusicListing"));
    for (int c = 0; c < defs.size(); ++c) {
        grid.setCell(0, c, defs[c].name);
        grid.setColumnWidth(c, columnWidth(defs[c]));
    }
    int row = headRows;
    for (q.first(); !q.eof(); q.next(), ++row)
        for (int c = 0; c < defs.size(); ++c)
            grid.setValue(row, c, q.field(c).value());
    q.first();
    rpt::XlsWriter::write(grid, fileName, rpt::XlsWriter::Booleans::AsCells);
}

QString textExportFolder(const QString& programFolder)
{
    const QFileInfo folder(programFolder);
    if (folder.isDir() && folder.isWritable())
        return QDir::cleanPath(programFolder);
    const QString documents = platform::documentsFolder();
    return documents.isEmpty() ? QDir::cleanPath(programFolder) : documents;
}

QString exportMasterListToText(TdmTamblorMain& dm)
{
    MasterListQuery list(dm);
    platform::FileDialogRequest request;
    request.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    request.defaultExt = QStringLiteral("txt");
    const QString file = chooseFile(request, textExportFolder(dm.AppPath), textFileName);
    list.writeText(file);
    return file;
}

QString exportMasterListToSpreadsheet(TdmTamblorMain& dm, int maxRows)
{
    MasterListQuery list(dm);
    try {
        // A list too long for a worksheet is refused before a file is asked for.
        list.checkSpreadsheetFits(maxRows);
        platform::FileDialogRequest request = sharedActions().SaveDialog1;
        if (request.filter.isEmpty())
            request.filter = QStringLiteral("Excel files (*.xls);;All files (*)");
        const QString file = chooseFile(request, dm.ResultsPath, spreadsheetFileName);
        list.writeSpreadsheet(file, maxRows);
        return file;
    } catch (const rpt::ReportError& e) {
        platform::showError(e.message());
        return {};
    }
}
