/*
 * Runs the label commands end to end against three titles, one of them rented, with detail parts
 * for each. Each test queues answers to the dialogs the command will show and runs the command on
 * the data module. It then checks the files written or opened, the spreadsheet rows read back,
 * what a preview showed, or the messages raised.
 */
#include "reports/LabelCommands.h"
#include "reports/ReportsFixture.h"

#include "reportengine/PreviewWindow.h"
#include "reportengine/SheetReaders.h"

#include <QFileInfo>

namespace {

class LabelCommandsTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // Labels and data files print this as the group name.
        workingSession().LibraryTitle = "Riverside Community Orchestra";
        // Title 2 is a rental with a rental date; titles 1 and 3 are owned.
        addTitles({{1, "Elgar, Edward", "Enigma Variations"},
                   {2, "Holst, Gustav", "The Planets", true, {}, {}, {}, {}, {}, QDate(2026, 3, 1)},
                   {3, "Berlioz, Hector", "Symphonie fantastique", false}});
        // Title 3's only part, Harp, has a null SectionOrdering.
        setup::appendRows(*dm->dbTamblorMain, "SheetMusicDetail",
                          {"ReferenceNum", "Publisher", "Part", "NumOfCopies", "SectionOrdering"},
                          {{1, "Boosey", "Flute", 3, 1}, {1, "Boosey", "Oboe", 2, 2}, {2, "Novello", "Horn", 2, 1},
                           {3, "Novello", "Harp", 1, {}}});
    }

    QString results(const QString& name) const { return dm->ResultsPath + "/" + name; }

    // The rows of the first sheet of `file`, each row's cells joined with "|".
    static QStringList sheetRows(const QString& file)
    {
        const sheettest::XlsSheet sheet = sheettest::readXls(file);
        EXPECT_TRUE(sheet.opened) << file.toStdString();
        QStringList rows;
        for (unsigned r = 0; r < sheet.rows; ++r) {
            QStringList cells;
            for (unsigned c = 0; c < sheet.columns; ++c) {
                const sheettest::XlsCell cell = sheet.at(r, c);
                // FreeXL gives numeric cells empty text, so any cell that is neither null nor text
                // prints from its number: copy number 3 becomes "3".
                cells << (cell.text.isEmpty() && cell.type != FREEXL_CELL_NULL && cell.type != FREEXL_CELL_TEXT
                                  && cell.type != FREEXL_CELL_SST_TEXT
                              ? QString::number(cell.number)
                              : cell.text);
            }
            rows << cells.join('|');
        }
        return rows;
    }

    // Answers the next preview: records its page label and whether `text` is on a page.
    void answerPreview(const QString& text, QString& pageLabel, bool& found)
    {
        // The handler captures the caller's variables by reference, so they must outlive the
        // dialog. Any dialog other than a preview is rejected and leaves them untouched.
        script.answerDialog([text, &pageLabel, &found](QDialog& d) {
            auto* preview = qobject_cast<rpt::PreviewWindow*>(&d);
            if (!preview)
                return int(QDialog::Rejected);
            pageLabel = d.findChild<QLabel*>("lblPage")->text();
            found = preview->findNext(text);
            return int(QDialog::Accepted);
        });
    }
};

TEST_F(LabelCommandsTest, FolderLabelsCoverOwnedTitlesOnly)
{
    // Option 5 writes a PDF, and the accepted print dialog lets it be written and opened.
    answerPrintOptions(5);
    answerPrintDialog(true);
    ASSERT_TRUE(printFolderLabels(*dm));
    const QString pdf = results("rptLabelsFolders.pdf");
    EXPECT_EQ(opened, QStringList{pdf});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Enigma Variations"));
    EXPECT_TRUE(text.contains("Symphonie fantastique"));
    EXPECT_TRUE(text.contains("Riverside Community Orchestra"));
    // Title 2 is rented, so it gets no folder label.
    EXPECT_FALSE(text.contains("The Planets"));
}

TEST_F(LabelCommandsTest, CancelledPrintOptionsBuildAndPrintNothing)
{
    workingSession().ReportDeviceType = "PDFFile";
    workingSession().ReportFileExt = ".pdf";
    // Clicking Cancel sets the dialog's result, which the handler hands back as its answer.
    script.answerDialog([](QDialog& d) {
        d.findChild<QAbstractButton*>("CancelBtn")->click();
        return d.result();
    });
    EXPECT_FALSE(printFolderLabels(*dm));
    // Not even the result table is built once the options are cancelled.
    EXPECT_FALSE(QFileInfo::exists(results("SheetMusicMainResult.dat")));
    EXPECT_FALSE(QFileInfo::exists(results("rptLabelsFolders.pdf")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(LabelCommandsTest, DataFilesReadBackAndKeepTheSpreadsheetDevice)
{
    workingSession().ReportDeviceType = "PDFFile";
    workingSession().ReportFileExt = ".pdf";
    answerPrintDialog(true);
    ASSERT_TRUE(writeTitlesDataFile(*dm));
    // The data file switches the session to the Excel device and extension, and they stay after
    // the command.
    EXPECT_EQ(workingSession().ReportDeviceType, "ExcelFile");
    EXPECT_EQ(workingSession().ReportFileExt, ".xls");
    const QString titles = results("rptTitles4MailMerge.xls");
    // Titles come sorted by composer, so Berlioz precedes Elgar. The rented title 2 is left out.
    EXPECT_EQ(sheetRows(titles),
              (QStringList{"Group Name|Composer|Title|Catalog #",
                           "Riverside Community Orchestra|Berlioz, Hector|Symphonie fantastique|C-3",
                           "Riverside Community Orchestra|Elgar, Edward|Enigma Variations|C-1"}));

    answerPrintDialog(true);
    ASSERT_TRUE(writePartLabelsDataFile(*dm, 1));
    const QString parts = results("rptLabels4MailMerge.xls");
    const QString group = "Riverside Community Orchestra|Enigma Variations|";
    // One row per copy: Flute's three copies and Oboe's two give five rows, in the order shown.
    EXPECT_EQ(sheetRows(parts), (QStringList{"Group Name|Title|Part|Copy #|Catalog #|Publisher",
                                             group + "Flute|3|C-1|Boosey", group + "Oboe|2|C-1|Boosey",
                                             group + "Flute|1|C-1|Boosey", group + "Flute|2|C-1|Boosey",
                                             group + "Oboe|1|C-1|Boosey"}));
    EXPECT_EQ(opened, (QStringList{titles, parts}));
}

TEST_F(LabelCommandsTest, PartLabelsPreviewWhateverTheRentalStateAndOpenNoFile)
{
    QString pageLabel;
    bool found = false;
    answerPreview("Horn", pageLabel, found);
    // Title 2 is the rented one, yet its part labels are still previewed.
    ASSERT_TRUE(previewPartLabels(*dm, 2));
    EXPECT_EQ(pageLabel, "Page 1 of 1");
    EXPECT_TRUE(found);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(LabelCommandsTest, PartLabelsOfATitleWithoutLabelledPartsShowTheNoDataMessage)
{
    QString pageLabel;
    // Starts true, so the final check holds only if a preview was answered and did not find
    // "Harp".
    bool found = true;
    answerPreview("Harp", pageLabel, found);
    previewPartLabels(*dm, 3);
    EXPECT_EQ(script.messages(), QStringList{"No data found for this report."});
    EXPECT_FALSE(found);
}

TEST_F(LabelCommandsTest, NoCurrentTitleEndsWithAnErrorAndSendsNoSql)
{
    const QString none = "There is no current title to print.";
    // A null value, blank text, non-numeric text and a fraction are each refused.
    const QList<std::pair<QVariant, QString>> cases{
        {QVariant(), none},
        {QString("  "), none},
        {QString("1 OR 1=1"), "\"1 OR 1=1\" is not a valid reference number for the current title."},
        {2.5, "\"2.5\" is not a valid reference number for the current title."},
    };
    for (const auto& [value, message] : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        script.clear();
        EXPECT_FALSE(previewPartLabels(*dm, value));
        EXPECT_FALSE(writePartLabelsDataFile(*dm, value));
        // Both commands raise the same message, so each case records it twice, each time as an
        // error box.
        EXPECT_EQ(script.messages(), (QStringList{message, message}));
        for (const auto& box : script.shown())
            EXPECT_EQ(box.type, platform::MsgType::Error);
    }
    // No query text file means no statement was saved for any case.
    EXPECT_FALSE(QFileInfo::exists(results("smdLabelsParts.sql")));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
