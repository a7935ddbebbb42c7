#pragma once

#include "reportengine/XlsWriter.h"

#include <QString>
#include <QStringList>

class TdmTamblorMain;

// The master list of titles leaves the program as text or as a spreadsheet, each
// title with `MissingParts`: the names of its parts that have copies missing.

// The width of `MissingParts`, the title's own (a longer text is cut there).
inline constexpr int MissingPartsWidth = 100;

// The export query's statement: every column of the title table, in composer and
// title order, followed by MissingParts, the names of the title's parts with
// copies missing in the parts result's order, joined by ", " and cut at
// MissingPartsWidth characters; empty for none.
QStringList masterListStatement();

// The columns of the text export, in their order.
QStringList masterListTextFields();

// The export query: rebuilds the parts result table "SheetMusicDetailResult" and
// opens dm.qrySheetMusicMain on masterListStatement(). The title table is not
// changed. The destructor closes the query and releases its statement, whatever
// happened.
class MasterListQuery {
public:
    explicit MasterListQuery(TdmTamblorMain& dm);
    ~MasterListQuery();
    MasterListQuery(const MasterListQuery&) = delete;
    MasterListQuery& operator=(const MasterListQuery&) = delete;

    int titleCount() const;
    // The engine's text export of the open query: the columns of
    // masterListTextFields() with a title line, "," between values.
    void writeText(const QString& fileName) const;
    // Throws rpt::SpreadsheetError, naming the count, when the titles and the two
    // head rows exceed `maxRows`.
    void checkSpreadsheetFits(int maxRows = rpt::XlsWriter::MaxRows) const;
    // A worksheet of every column: a caption row, a blank row, then one row a
    // title with dates and numbers as typed cells, Booleans as the texts "True"
    // and "False" (a mail merge may compare them). While it runs, the progress
    // window "Exporting <file name>" counts the titles written. Throws
    // rpt::SpreadsheetError, writing nothing, when the rows exceed `maxRows`.
    void writeSpreadsheet(const QString& fileName, int maxRows = rpt::XlsWriter::MaxRows) const;

private:
    TdmTamblorMain& dm;
};

// Where the text export proposes its file: the program folder when it can be
// written, else the user's documents folder (when there is one).
QString textExportFolder(const QString& programFolder);

// Tools > Export > Master List > To Text: builds the query, asks for the file
// (proposing "SheetMusicMain.txt" in textExportFolder(AppPath); Cancel keeps the
// proposed file) and writes it. Errors go to the caller. Returns the file written.
QString exportMasterListToText(TdmTamblorMain& dm);

// Tools > Export > Master List > To Excel: builds the query, refuses a list with
// more titles than a worksheet holds, asks for the file through the main window's
// save dialog (proposing "SheetMusicListing.XLS"; Cancel takes that name in the
// results folder) and writes it. A refusal or a failure of the spreadsheet is
// shown in a message box and leaves no file; errors while building the query go to
// the caller. Returns the file written, empty when nothing was written.
QString exportMasterListToSpreadsheet(TdmTamblorMain& dm, int maxRows = rpt::XlsWriter::MaxRows);
