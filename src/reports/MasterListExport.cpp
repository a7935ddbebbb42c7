/*
 * Exports the master list of titles as text or as a spreadsheet. A MasterListQuery first rebuilds
 * the parts result table, then opens dm.qrySheetMusicMain on masterListStatement(). writeText and
 * writeSpreadsheet both read that open query, and the destructor closes the query again. Each
 * export function builds the query first, then asks for a file, then writes it. The spreadsheet
 * export checks the row limit before showing its dialog and shows its report errors itself.
 */
#include "reports/MasterListExport.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "dbwidgets/SharedActions.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/ProgressWindow.h"
#include "reportengine/CellGrid.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString textFileName = QStringLiteral("SheetMusicMain.txt");
const QString spreadsheetFileName = QStringLiteral("SheetMusicListing.XLS");
constexpr int headRows = 2;   // the spreadsheet's caption row and blank row
// Titles between two steps of the progress window: each step repaints the program.
constexpr int progressStep = 100;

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
    // Taken from the field's size for text, 40 for a memo and 12 otherwise, raised to the name's
    // length and clamped to 6..50. For example, a String of size 30 named "Title" gives 30, a
    // String of size 255 gives 50, and an integer "CatalogNum" gives 12.
    return std::clamp(std::max(width, int(f.name.size())), 6, 50);
}

// The dialog's file on OK; Cancel keeps the proposed file in the proposed folder.
QString chooseFile(platform::FileDialogRequest request, const QString& folder, const QString& proposed)
{
    request.save = true;
    request.initialDir = folder;
    request.fileName = proposed;
    // A confirmed dialog that returns an empty name also falls back to the proposed path.
    if (platform::dialogs().fileDialog(request) && !request.fileName.isEmpty())
        return request.fileName;
    return QDir(folder).filePath(proposed);
}

} // namespace

QStringList masterListTextFields()
{
    return {"Rental",     "Composer",      "Title",          "GeneralInstrumentation", "MissingParts",
            "CatalogNum", "Genre",         "GroupType",      "ArrangedBy",             "TranscribedBy",
            "OrchestratedBy", "EditedBy",  "RevisedBy",      "Style",                  "CompositionYear"};
}

QStringList masterListStatement()
{
    // One pass over the part rows with copies missing, in their stored order (the
    // order of the parts result, which "SELECT * FROM SheetMusicDetail" writes),
    // grouped by title; substr counts characters, so a cut never splits one.
    const QString width = QString::number(MissingPartsWidth);
    // coalesce turns a title with no missing parts into an empty text rather than a null.
    return {"SELECT SheetMusicMain.*, CAST(coalesce(Missing.Names, '') AS VARCHAR(" + width + ")) AS MissingParts",
            " FROM SheetMusicMain LEFT OUTER JOIN",
            "  (SELECT ReferenceNum, substr(group_concat(Part, ', '), 1, " + width + ") AS Names",
            "    FROM (SELECT ReferenceNum, Part FROM SheetMusicDetail WHERE NumOfCopiesMissing > 0",
            "          ORDER BY ReferenceNum, SheetMusicDetail.rowid)",
            "    GROUP BY ReferenceNum) Missing",
            "  ON Missing.ReferenceNum = SheetMusicMain.ReferenceNum",
            " Order By Composer, Title"};
}

MasterListQuery::MasterListQuery(TdmTamblorMain& dm) : dm(dm)
{
    platform::HourglassGuard hourglass;
    // The parts result is rebuilt before the title query opens, and only then is the title query
    // given its new statement.
    dm.BuildResult(*dm.qrySheetMusicDetail, {"SELECT * FROM SheetMusicDetail"}, "SheetMusicDetailResult", {},
                   dm.tbSheetMusicDetailResult);
    db::Query& q = *dm.qrySheetMusicMain;
    q.close();
    q.setSql(masterListStatement());
    try {
        q.execute();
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
    // Example: with maxRows 100, 99 titles need 101 rows and are refused, and the message gives 98
    // as the most titles that fit.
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
    const int titles = titleCount();
    platform::ProgressWindow progress(QStringLiteral("ExportProgress"), "Exporting " + QFileInfo(fileName).fileName(),
                                      titles);
    const QList<db::FieldDef> defs = q.fieldDefs();
    rpt::CellGrid grid(QStringLiteral("yyyy-M-d"));
    grid.setSheetName(QStringLiteral("SheetMusicListing"));
    for (int c = 0; c < defs.size(); ++c) {
        grid.setCell(0, c, defs[c].name);
        grid.setColumnWidth(c, columnWidth(defs[c]));
    }
    // Data starts below the caption row and the blank row, so the first title goes in row 2.
    int row = headRows;
    for (q.first(); !q.eof(); q.next(), ++row) {
        for (int c = 0; c < defs.size(); ++c)
            grid.setValue(row, c, q.field(c).value());
        // The first title and every hundredth after it advance the window: with 250 titles it
        // moves at 0, 100 and 200.
        if ((row - headRows) % progressStep == 0)
            progress.setValue(row - headRows);
    }
    // The cursor goes back to the first title once the rows are copied.
    q.first();
    rpt::XlsWriter::write(grid, fileName);
    // Steps fall only on multiples of progressStep, so the count is completed here after the file
    // is written.
    progress.setValue(titles);
}

QString textExportFolder(const QString& programFolder)
{
    const QFileInfo folder(programFolder);
    if (folder.isDir() && folder.isWritable())
        return QDir::cleanPath(programFolder);
    const QString documents = platform::documentsFolder();
    // With no documents folder the program folder is kept, even when it cannot be written.
    return documents.isEmpty() ? QDir::cleanPath(programFolder) : documents;
}

QString exportMasterListToText(TdmTamblorMain& dm)
{
    MasterListQuery list(dm);
    platform::FileDialogRequest request;
    request.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    request.defaultExt = QStringLiteral("txt");
    // Cancel still writes, to the proposed file in the proposed folder.
    const QString file = chooseFile(request, textExportFolder(dm.AppPath), textFileName);
    list.writeText(file);
    return file;
}

QString exportMasterListToSpreadsheet(TdmTamblorMain& dm, int maxRows)
{
    MasterListQuery list(dm);
    // Only the fit check, dialog and writing sit inside the try, so errors from building the query
    // reach the caller.
    try {
        // A list too long for a worksheet is refused before a file is asked for.
        list.checkSpreadsheetFits(maxRows);
        // A copy of the shared dialog settings, so filling in the filter and file name leaves the
        // shared action unchanged.
        platform::FileDialogRequest request = sharedActions().SaveDialog1;
        if (request.filter.isEmpty())
            request.filter = QStringLiteral("Excel files (*.xls);;All files (*)");
        const QString file = chooseFile(request, dm.ResultsPath, spreadsheetFileName);
        list.writeSpreadsheet(file, maxRows);
        return file;
    } catch (const rpt::ReportError& e) {
        // A ReportError from either the fit check or the writer ends up here, and the empty return
        // tells the caller nothing was written.
        platform::showError(e.message());
        return {};
    }
}
