/*
 * Tests the Labels items of the window's menu over the library's current title. The part-labels
 * data file must hold only rows of the current title, in multiples of four. The folder labels, the
 * titles data file and the part-labels preview are each run with their dialogs answered in queue
 * order. Without a current title both part-label items end in errors and write or open nothing.
 */
#include "CatalogueWindowFixture.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "reportengine/PreviewWindow.h"

#include <QAbstractButton>
#include <QFileInfo>

namespace {

// The label items of the window's menu, run over a library's current title.
class TfrmMusicMainLabelsTest : public CatalogueWindowTest {};

TEST_F(TfrmMusicMainLabelsTest, PartLabelsDataFileIsOfTheCurrentTitle)
{
    openLibrary();
    open();
    const int ref = dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger();
    ASSERT_GT(ref, 0);
    // Only the print dialog is answered here; the data-file item is expected to hand exactly one
    // file, the results spreadsheet, to the opener.
    script.answerDialog([](QDialog&) { return QDialog::Accepted; });   // the print dialog
    trigger("hisTitleAllPartsUnformatted1");
    const QString file = dm->ResultsPath + "/rptLabels4MailMerge.xls";
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_EQ(workingSession().ReportDeviceType, "ExcelFile");

    db::Table& labels = *dm->tbSheetMusicDetailLabelsResult;
    labels.open();
    int rows = 0;
    // Walks every row of the result table, each of which must carry the current title's number;
    // the row counter advances with next() so it counts every row visited.
    for (labels.first(); !labels.eof(); labels.next(), ++rows)
        EXPECT_EQ(labels.fieldByName("ReferenceNum").asInteger(), ref);
    labels.close();
    EXPECT_GT(rows, 0);
    EXPECT_EQ(rows % 4, 0);   // every sample part has four copies
}

TEST_F(TfrmMusicMainLabelsTest, TheOtherItemsReachTheirCommands)
{
    openLibrary();
    open();
    // Folder labels: Print Options with PDF, then the print dialog.
    script.answerDialog([](QDialog& d) {
        d.findChild<QAbstractButton*>("rbPrintOption5")->click();
        d.findChild<QAbstractButton*>("OKBtn")->click();
        return d.result();
    });
    script.answerDialog([](QDialog&) { return QDialog::Accepted; });
    trigger("AllMusic1");
    // The titles' data file: the print dialog only.
    script.answerDialog([](QDialog&) { return QDialog::Accepted; });
    trigger("AllMusicTitlesOnly1column1");
    EXPECT_EQ(opened, (QStringList{dm->ResultsPath + "/rptLabelsFolders.pdf", dm->ResultsPath + "/rptTitles4MailMerge.xls"}));

    // Part labels: the preview, which opens no file.
    bool previewed = false;
    script.answerDialog([&previewed](QDialog& d) {
        previewed = qobject_cast<rpt::PreviewWindow*>(&d) != nullptr;
        return QDialog::Accepted;
    });
    trigger("hisTitleAllParts1");
    EXPECT_TRUE(previewed);
    // The preview adds nothing to opened, so it still holds the two files from the folder labels
    // and the titles data file.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(TfrmMusicMainLabelsTest, WithoutACurrentTitlePartLabelsEndWithAnError)
{
    openLibrary(false);
    open();
    trigger("hisTitleAllParts1");
    trigger("hisTitleAllPartsUnformatted1");
    ASSERT_EQ(script.messages().size(), 2);
    // Both items show a box and each must be an error, with no SQL file left in the results folder
    // and nothing handed to the opener.
    for (const auto& box : script.shown())
        EXPECT_EQ(box.type, platform::MsgType::Error);
    EXPECT_FALSE(QFileInfo::exists(dm->ResultsPath + "/smdLabelsParts.sql"));
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
