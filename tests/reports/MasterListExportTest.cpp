/*
 * Checks the master list exports to a delimited text file and to a spreadsheet, and the
 * MissingParts column the export query computes for each title. Titles and parts are appended to
 * the library database through fixture helpers. The scripted dialogs either accept a given path or
 * cancel the file prompt, and the written files are read back with the sheettest readers. The
 * tests cover column order and value formats, where a file goes on cancel or when the program
 * folder cannot be written, the spreadsheet row limit, the error box on a failed write and the
 * progress window. Several tests also check that the export query is left closed.
 */
#include "reports/MasterListExport.h"
#include "reports/ReportsFixture.h"

#include "data/LibrarySchema.h"
#include "dbengine/Query.h"
#include "reportengine/SheetReaders.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QTextStream>

namespace {

class MasterListExportTest : public ReportsFixture {
protected:
    // Titles with the columns both exports show: reference, composer, title,
    // instrumentation, rental, composition year, genre, date performed.
    void addExportTitles()
    {
        // Three titles: a plain one, a rental with no performance date, and one with
        // instrumentation, rental, year and catalogue number all null and no parts.
        setup::appendRows(*dm->dbTamblorMain, "SheetMusicMain",
                          {"ReferenceNum", "Composer", "Title", "GeneralInstrumentation", "Rental", "CompositionYear",
                           "Genre", "LastDatePerformed", "CatalogNum"},
                          {{1, "Dvořák, Antonín", "Slavonic Dances, Op. 46", "Full orchestra", false, 1878,
                            "Dance", QDate(2024, 2, 29), "D-1"},
                           {2, "Elgar, Edward", "\"Nimrod\" from Enigma", "Strings", true, 1899, "Variations",
                            QVariant(), "E-2"},
                           {3, "Grieg, Edvard", "Peer Gynt, Suite 1", QVariant(), QVariant(), QVariant(), "Suite",
                            QDate(1987, 6, 5), QVariant()}});
        // The fifth value of a part row decides MissingParts, as the expected files show: Violin 1
        // and Horn in F, with non-zero values, are listed, and Flute, with zero, is not.
        addParts({{1, "Simrock", "Violin 1", 8, 2}, {1, "Simrock", "Flute", 2, 0}, {2, "Novello", "Horn in F", 4, 1}});
    }

    // The text file's records, split on the delimiter with quotes honoured.
    static std::vector<QStringList> readText(const QString& file)
    {
        QFile f(file);
        // A failed open is recorded without stopping the test; the text then reads empty and the
        // checks after it fail.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        // Each record, the last one included, must end in CR LF.
        EXPECT_TRUE(text.endsWith("\r\n"));
        // The CR LF ends are reduced to line feeds before the text is split into records.
        return sheettest::parseCsv(QString(text).replace("\r\n", "\n"));
    }

    // The MissingParts of every title, by reference number, from the export query.
    QMap<int, QString> missingByTitle()
    {
        // The query is read while `list` is in scope; a later test expects the query inactive once
        // this helper returns, so the object's lifetime brackets the reading.
        MasterListQuery list(*dm);
        QMap<int, QString> result;
        db::Query& q = *dm->qrySheetMusicMain;
        for (q.first(); !q.eof(); q.next())
            result[q.fieldByName("ReferenceNum").asInteger()] = q.fieldByName("MissingParts").asString();
        return result;
    }
};

TEST_F(MasterListExportTest, MissingPartsJoinsNamesAndCutsAtTheTitleWidth)
{
    const QString part = QString(38, u'x');   // 38 + 2 + 38 + 2 leaves 20 characters
    const QString clef = QStringLiteral("\U0001D11E");   // one character, two UTF-16 units
    // Traced: two 38-character parts with their separators take 80 characters, leaving 20. Thirty
    // z's are cut to 20. After 19 c's, the clef is the 100th character and is kept whole, though
    // its second UTF-16 unit lies past 100, while "dd" is dropped. Two 50-letter names joined take
    // 102 characters and are cut to 50 + 2 + 48.
    struct Case {
        const char* name;
        QStringList parts;
        QString expected;
    } cases[] = {
        {"one", {"Flute"}, "Flute"},
        {"several, in the given order", {"Violin 1", "Flute", "Oboe"}, "Violin 1, Flute, Oboe"},
        {"exactly 100", {part, part, QString(20, u'y')}, part + ", " + part + ", " + QString(20, u'y')},
        {"over 100 is cut", {part, part, QString(30, u'z')}, part + ", " + part + ", " + QString(20, u'z')},
        {"a cut never splits a character", {part, part, QString(19, u'c') + clef + "dd"},
         part + ", " + part + ", " + QString(19, u'c') + clef},
        {"letters beyond Latin-1 count once", {QString(50, u'ø'), QString(50, u'ø')}, QString(50, u'ø') + ", " + QString(48, u'ø')},
    };
    QList<QVariantList> titles, parts;
    // Each case becomes its own title, numbered from 1, holding that case's parts in order.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        titles.append({i + 1, "Bach", QString("Title %1").arg(i)});
        int n = 0;
        for (const QString& name : cases[i].parts)
            parts.append({i + 1, QString("Publisher %1").arg(n++), name, 2, 1});
    }
    setup::appendRows(*dm->dbTamblorMain, "SheetMusicMain", {"ReferenceNum", "Composer", "Title"}, titles);
    addParts(parts);

    const QMap<int, QString> missing = missingByTitle();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        // value() gives an empty string for an absent key, so a title missing from the query would
        // only pass a case expecting "".
        EXPECT_EQ(missing.value(i + 1), cases[i].expected);
    }
}

TEST_F(MasterListExportTest, MissingPartsNamesPartsWithCopiesMissingInPartResultOrder)
{
    QList<QVariantList> parts;
    for (int i = 1; i <= 12; ++i)   // twelve parts of 14 characters: 178 characters joined
        parts.append({4, "Boosey", QString("Percussion %1").arg(i, 3, 10, QChar('0')), 1, 1});
    addTitles({{1, "Bach", "None missing"}, {2, "Bach", "One missing"}, {3, "Bach", "Several missing"},
               {4, "Bach", "Many missing"}, {5, "Bach", "No parts"}});
    // Title 1's only part misses nothing, title 2 misses only Oboe, title 3 misses three of its
    // four parts, and title 5 gets no parts.
    addParts({{1, "Novello", "Flute", 2, 0},
              {2, "Novello", "Flute", 2, 0}, {2, "Novello", "Oboe", 2, 1},
              // Neither the key nor the section ordering gives the entry order.
              {3, "Boosey", "Violin 2", 6, 3, 40}, {3, "Boosey", "Cello", 4, 0, 30}, {3, "Boosey", "Bassoon", 1, 1, 20},
              {3, "Novello", "Alto Sax", 1, 2, 10}});
    addParts(parts);

    const QMap<int, QString> missing = missingByTitle();

    // The order is the parts result table's row order, whatever order the parts were entered in.
    QStringList resultOrder;
    // The expected order for title 3 is read from the parts result table itself, keeping only
    // parts with copies missing.
    db::Table& partsResult = *dm->tbSheetMusicDetailResult;
    partsResult.open();
    for (partsResult.first(); !partsResult.eof(); partsResult.next())
        if (partsResult.fieldByName("ReferenceNum").asInteger() == 3
            && partsResult.fieldByName("NumOfCopiesMissing").asInteger() > 0)
            resultOrder << partsResult.fieldByName("Part").asString();
    partsResult.close();
    // The parts were entered as Violin 2, Cello, Bassoon, Alto Sax, and Cello misses none.
    EXPECT_EQ(resultOrder, QStringList({"Violin 2", "Bassoon", "Alto Sax"}));   // not alphabetical

    // A title with nothing missing, or with no parts at all, still gets an entry, as an empty
    // string.
    EXPECT_EQ(missing.value(1), "");
    EXPECT_EQ(missing.value(2), "Oboe");
    EXPECT_EQ(missing.value(3), resultOrder.join(", "));
    // Six names, each followed by a separator, take 6 × 14 + 6 × 2 = 96 characters, and the
    // seventh is cut after four characters, reaching 100.
    EXPECT_EQ(missing.value(4), "Percussion 001, Percussion 002, Percussion 003, Percussion 004, "
                                "Percussion 005, Percussion 006, Perc");
    EXPECT_EQ(missing.value(5), "");
    EXPECT_EQ(missing.size(), 5);

    // The computed column lives only in the query: the title table keeps its titles.
    dm->tbSheetMusicMain->open();
    EXPECT_EQ(dm->tbSheetMusicMain->findField("MissingParts"), nullptr);
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", 3));
    EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("Title").asString(), "Several missing");
    // The helper's query is closed again once it has returned.
    EXPECT_FALSE(dm->qrySheetMusicMain->isActive());
}

TEST_F(MasterListExportTest, TextExportHasTheTitleLineAndReadsBack)
{
    addExportTitles();
    const QString file = path("out/list.txt");
    // The folder is made first so the accepted path can be written.
    QDir().mkpath(path("out"));
    script.answerFile(true, file);

    // The export returns the path it wrote.
    EXPECT_EQ(exportMasterListToText(*dm), file);

    const auto rows = readText(file);
    // One header record and one record per title.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], masterListTextFields());
    EXPECT_EQ(rows[0].join(","), "Rental,Composer,Title,GeneralInstrumentation,MissingParts,CatalogNum,Genre,"
                                 "GroupType,ArrangedBy,TranscribedBy,OrchestratedBy,EditedBy,RevisedBy,Style,"
                                 "CompositionYear");
    // Ordered by composer and title; commas and quotes survive, accents stay UTF-8,
    // Booleans read True/False, an empty Boolean and year stay empty.
    const QStringList blanks(7, QString());
    EXPECT_EQ(rows[1], QStringList({"False", "Dvořák, Antonín", "Slavonic Dances, Op. 46", "Full orchestra",
                                    "Violin 1", "D-1", "Dance"}) + blanks + QStringList{"1878"});
    EXPECT_EQ(rows[2], QStringList({"True", "Elgar, Edward", "\"Nimrod\" from Enigma", "Strings", "Horn in F", "E-2",
                                    "Variations"}) + blanks + QStringList{"1899"});
    // The third title's null rental, instrumentation, catalogue number and year, and its lack of
    // missing parts, all come out as empty values.
    EXPECT_EQ(rows[3], QStringList({"", "Grieg, Edvard", "Peer Gynt, Suite 1", "", "", "", "Suite"}) + blanks
                           + QStringList{""});
    const auto& dialog = script.shown().last();
    // The last dialog shown is the file prompt.
    EXPECT_EQ(dialog.kind, platform::ScriptedDialogs::Shown::File);
}

TEST_F(MasterListExportTest, TextExportCancelWritesTheProposedFile)
{
    addExportTitles();
    script.answerFile(false);
    const QString expected = QDir(dm->AppPath).filePath("SheetMusicMain.txt");
    // On cancel the text export writes SheetMusicMain.txt in the program folder and returns that
    // path; absolute paths are compared because the returned form can differ.
    EXPECT_EQ(QFileInfo(exportMasterListToText(*dm)).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());
    // The cancelled export still writes all four records.
    EXPECT_EQ(readText(expected).size(), 4u);
}

TEST_F(MasterListExportTest, TextExportGoesToDocumentsWhenTheProgramFolderIsNotWritable)
{
    addExportTitles();
    // A folder below a plain file can be written by nobody, the administrator included.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The environment is saved so it can be put back after the export.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    // The home and config folders point inside the test folder, so the documents folder the export
    // falls back to is made here.
    qputenv("HOME", path("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", path("home/.config").toUtf8());
    QDir().mkpath(path("home/Documents"));
    // The program folder is set below the plain file, with a trailing slash.
    dm->AppPath = path("blocker/program") + "/";

    // A writable folder is returned as it is, in cleaned form, while the unwritable program folder
    // falls back to Documents under the redirected home.
    EXPECT_EQ(textExportFolder(path()), QDir::cleanPath(path()));
    EXPECT_EQ(textExportFolder(dm->AppPath), path("home/Documents"));
    script.answerFile(false);
    const QString written = exportMasterListToText(*dm);

    qputenv("HOME", home);
    // XDG_CONFIG_HOME is removed again if it was unset before and restored otherwise; the
    // environment is back before the checks run.
    config.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(written, path("home/Documents/SheetMusicMain.txt"));
    EXPECT_TRUE(QFileInfo::exists(written));
}

TEST_F(MasterListExportTest, SpreadsheetHasCaptionsABlankRowAndTypedCells)
{
    addExportTitles();
    const QString file = path("listing.xls");
    script.answerFile(true, file);

    // The accepted path is returned.
    EXPECT_EQ(exportMasterListToSpreadsheet(*dm), file);

    const auto sheet = sheettest::readXls(file);
    ASSERT_TRUE(sheet.opened);
    QStringList captions;
    for (unsigned c = 0; c < sheet.columns; ++c)
        captions << sheet.at(0, c).text;
    QStringList expected;
    // The captions are the schema's SheetMusicMain fields in schema order, with MissingParts after
    // them.
    for (const db::FieldDef& f : schema::libraryFields("SheetMusicMain"))
        expected << f.name;
    EXPECT_EQ(captions, expected << "MissingParts");
    // Caption row, blank row, then the three titles.
    EXPECT_EQ(sheet.rows, 5u);
    for (unsigned c = 0; c < sheet.columns; ++c)
        EXPECT_EQ(sheet.at(1, c).type, FREEXL_CELL_NULL) << c;

    // Looks a cell up by its caption rather than by a fixed column index.
    auto cell = [&](unsigned row, const QString& column) { return sheet.at(row, unsigned(captions.indexOf(column))); };
    EXPECT_EQ(cell(2, "Composer").text, "Dvořák, Antonín");
    EXPECT_EQ(cell(2, "Title").text, "Slavonic Dances, Op. 46");
    EXPECT_EQ(cell(2, "MissingParts").text, "Violin 1");
    // Numbers are stored as number cells, not as text.
    EXPECT_EQ(cell(2, "ReferenceNum").type, FREEXL_CELL_DOUBLE);
    EXPECT_EQ(cell(2, "CompositionYear").number, 1878);
    EXPECT_EQ(cell(2, "LastDatePerformed").type, FREEXL_CELL_DATE);
    // The reader gives the date as year-month-day text.
    EXPECT_EQ(cell(2, "LastDatePerformed").text, "2024-02-29");
    // Booleans are the texts "True" and "False", which a mail merge may compare.
    EXPECT_EQ(cell(2, "Rental").type, FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(cell(2, "Rental").text, "False");
    EXPECT_EQ(cell(3, "Title").text, "\"Nimrod\" from Enigma");
    EXPECT_EQ(cell(3, "Rental").type, FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(cell(3, "Rental").text, "True");
    // A null date, and below it a null Boolean and an empty MissingParts, are left as empty cells,
    // not as empty texts.
    EXPECT_EQ(cell(3, "LastDatePerformed").type, FREEXL_CELL_NULL);
    EXPECT_EQ(cell(4, "Composer").text, "Grieg, Edvard");
    EXPECT_EQ(cell(4, "LastDatePerformed").text, "1987-06-05");
    EXPECT_EQ(cell(4, "Rental").type, FREEXL_CELL_NULL);
    EXPECT_EQ(cell(4, "MissingParts").type, FREEXL_CELL_NULL);

    // Dates show year-month-day with "-", without leading zeros in month and day.
    QProcess xlrd;
    // Reads the last title's date cell, sheet row 4, with the Python xlrd module to reach the
    // number format string, which the reader does not show, and prints the cell's type code with
    // that format.
    xlrd.start("/usr/bin/python3",
               {"-c",
                "import sys, xlrd\n"
                "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                "c = b.sheet_by_index(0).cell(4, int(sys.argv[2]))\n"
                "print(c.ctype, b.format_map[b.xf_list[c.xf_index].format_key].format_str)\n",
                file, QString::number(captions.indexOf("LastDatePerformed"))});
    // Waits up to 60 seconds for the script.
    ASSERT_TRUE(xlrd.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(xlrd.readAllStandardOutput()).trimmed(), "3 yyyy-m-d")
        << xlrd.readAllStandardError().toStdString();
}

TEST_F(MasterListExportTest, SpreadsheetExportShowsItsProgressWindowWhileItRuns)
{
    QList<QVariantList> titles;
    // 250 titles, enough for several progress steps.
    for (int i = 1; i <= 250; ++i)
        titles.append({i, "Bach", QString("Cantata %1").arg(i)});
    setup::appendRows(*dm->dbTamblorMain, "SheetMusicMain", {"ReferenceNum", "Composer", "Title"}, titles);
    const QString file = path("cantatas.xls");
    script.answerFile(true, file);

    // What the window shows each time the program is repainted during the export.
    QStringList seen;
    QTimer watch;
    // The zero-interval timer fires each time the event loop runs during the export and records
    // any visible progress window named ExportProgress as "title|label|modality|value/maximum".
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == "ExportProgress" && p->isVisible())
                seen << QString("%1|%2|%3|%4/%5")
                            .arg(p->windowTitle(), p->labelText())
                            .arg(p->windowModality() == Qt::ApplicationModal ? "modal" : "modeless")
                            .arg(p->value())
                            .arg(p->maximum());
    });
    watch.start(0);
    EXPECT_EQ(exportMasterListToSpreadsheet(*dm), file);
    watch.stop();

    // The timer fires many times per state, so repeats are dropped before the sequence is
    // compared.
    seen.removeDuplicates();
    const QString window = "Exporting cantatas.xls|Exporting cantatas.xls|modal|";
    // Only these states may appear: the window is modal, named after the file, and moves from 0 to
    // 250 in steps of 100 and then to the end.
    EXPECT_EQ(seen.join('\n').toStdString(),
              QStringList({window + "0/250", window + "100/250", window + "200/250", window + "250/250"})
                  .join('\n')
                  .toStdString());
    // No window named ExportProgress remains once the export has returned.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), "ExportProgress");
    // The 250 titles plus the caption and blank rows.
    EXPECT_EQ(sheettest::readXls(file).rows, 252u);
}

TEST_F(MasterListExportTest, SpreadsheetCancelWritesTheProposedFileInTheResultsFolder)
{
    addExportTitles();
    script.answerFile(false);
    // Unlike the text export, a cancelled spreadsheet export goes to the results folder as
    // SheetMusicListing.XLS.
    const QString expected = dm->ResultsPath + "/SheetMusicListing.XLS";
    EXPECT_EQ(exportMasterListToSpreadsheet(*dm), expected);
    EXPECT_TRUE(sheettest::readXls(expected).opened);
}

TEST_F(MasterListExportTest, SpreadsheetPastTheRowLimitIsRefusedAndWritesNothing)
{
    addExportTitles();   // three titles: five rows with the caption and blank rows
    const QString file = dm->ResultsPath + "/SheetMusicListing.XLS";

    // The second argument is the row limit: three titles need five rows, so a limit of four
    // refuses and returns an empty path.
    EXPECT_EQ(exportMasterListToSpreadsheet(*dm, 4), QString());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(script.shown().size(), 1);   // no file dialog: the refusal comes first
    EXPECT_EQ(script.shown().last().type, platform::MsgType::Error);
    // The message counts titles: a limit of 4 rows, less the caption and blank rows, leaves 2.
    EXPECT_EQ(script.lastMessage(), "The master list holds 3 titles, but a spreadsheet file holds at most 2 (below "
                                    "its caption row and blank row). Nothing was written; use Export > Master List "
                                    "> To Text for the whole list.");
    // The query is left closed after a refusal.
    EXPECT_FALSE(dm->qrySheetMusicMain->isActive());

    // The recorded dialogs are cleared so the second run starts fresh.
    script.clear();
    script.answerFile(false);
    // With a limit of five, the three titles fit exactly.
    EXPECT_EQ(exportMasterListToSpreadsheet(*dm, 5), file);   // exactly full
    EXPECT_EQ(sheettest::readXls(file).rows, 5u);
}


TEST_F(MasterListExportTest, SpreadsheetThatCannotBeWrittenIsReportedInABox)
{
    addExportTitles();
    // The accepted path lies in a folder that does not exist, so the write fails.
    script.answerFile(true, path("no-such-folder/listing.xls"));
    // A failed write returns an empty path and shows an error box naming the file.
    EXPECT_EQ(exportMasterListToSpreadsheet(*dm), QString());
    EXPECT_EQ(script.shown().last().type, platform::MsgType::Error);
    EXPECT_TRUE(script.lastMessage().startsWith("Cannot write file \"" + path("no-such-folder/listing.xls")))
        << script.lastMessage().toStdString();
    // The query is closed after the failure as well.
    EXPECT_FALSE(dm->qrySheetMusicMain->isActive());
}


TEST_F(MasterListExportTest, RealCatalogueRowsSurviveBothExports)
{
    // Rows of two real ensembles' lists: Norwegian and Swedish letters, apostrophes,
    // commas and quotes inside values, a note ending in a line break.
    struct Row {
        QString composer, title, instrumentation, genre, arranger, catalogNum, notes;
    };
    const QList<Row> real{
        {"Trad", "17. Mai Potpurri - Norge i Rødt, Hvitt og Blått", "", "Marsj", "Nils Graftås", "483", ""},
        {"Frank Churchill, Larry Morey", "Bambi's Theme", "", "Film", "Jan van Kraeydonck", "169", ""},
        {"Trad", "Ack Värmland du Skjøna", "", "", "", "727", ""},
        {"Hanna, Barbera & Curtin", "(Meet) The Flintstones", "", "Filmmusikk", "Jan van Kraeydonck", "29", ""},
        {"Jan Utbult", "Blåsbanken 3", "", "", "", "Egen hylle", ""},
        {"Bach", "Brandenburg Concerto #3 (Unabridged)", "S", "", "", "25", "No Score\n"},
        {"Corelli", "Concerto Grosso Op. 6 No. 8 \"Christmas Concerto\"", "S", "", "", "149", ""},
        {"Vaughan Williams", "Five Variants of \"Dives and Lazarus\"", "string +harp", "", "", "249", ""},
    };
    QList<QVariantList> rows;
    for (int i = 0; i < real.size(); ++i) {
        const Row& r = real[i];
        // Empty strings are stored as nulls, so both exports must print a null as an empty value
        // to match `expected`.
        auto orNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        rows.append({i + 1, r.composer, r.title, orNull(r.instrumentation), orNull(r.genre), orNull(r.arranger),
                     r.catalogNum, orNull(r.notes)});
    }
    setup::appendRows(*dm->dbTamblorMain, "SheetMusicMain",
                      {"ReferenceNum", "Composer", "Title", "GeneralInstrumentation", "Genre", "ArrangedBy",
                       "CatalogNum", "Notes"},
                      rows);

    script.answerFile(true, path("real.txt"));
    // Both exports read the same eight titles; their returned paths are not checked here.
    exportMasterListToText(*dm);
    script.answerFile(true, path("real.xls"));
    exportMasterListToSpreadsheet(*dm);

    QList<QStringList> expected;
    for (const Row& r : real)
        expected.append({r.composer, r.title, r.instrumentation, r.catalogNum, r.genre, r.arranger});
    // Sorting each list by its tab-joined values compares the rows as sets, whatever order the
    // exports write them in.
    auto sorted = [](QList<QStringList> list) {
        std::sort(list.begin(), list.end(),
                  [](const QStringList& a, const QStringList& b) { return a.join('\t') < b.join('\t'); });
        return list;
    };

    const auto text = readText(path("real.txt"));
    QList<QStringList> fromText;
    for (size_t i = 1; i < text.size(); ++i)
        fromText.append({text[i][1], text[i][2], text[i][3], text[i][5], text[i][6], text[i][8]});
    EXPECT_EQ(sorted(fromText), sorted(expected));

    const auto sheet = sheettest::readXls(path("real.xls"));
    ASSERT_TRUE(sheet.opened);
    QStringList captions;
    for (unsigned c = 0; c < sheet.columns; ++c)
        captions << sheet.at(0, c).text;
    QList<QStringList> fromSheet;
    QStringList notes;
    // Data starts at sheet row 2, below the caption and blank rows.
    for (unsigned r = 2; r < sheet.rows; ++r) {
        QStringList values;
        for (const char* column : {"Composer", "Title", "GeneralInstrumentation", "CatalogNum", "Genre", "ArrangedBy"})
            values << sheet.at(r, unsigned(captions.indexOf(column))).text;
        fromSheet.append(values);
        notes << sheet.at(r, unsigned(captions.indexOf("Notes"))).text;
    }
    EXPECT_EQ(sorted(fromSheet), sorted(expected));
    // The note's trailing line break survives in the spreadsheet cell.
    EXPECT_TRUE(notes.contains("No Score\n"));
}

} // namespace
