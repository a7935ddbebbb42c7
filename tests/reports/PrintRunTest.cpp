/*
 * Tests for the print-options dialog and the report runs that use it. Choosing an option stores a
 * device name and file extension in the working session. runListing and runReport then build
 * results and print them to that device, and a written file is handed to the shell to open. The
 * fixture's script answers each dialog and collects the messages shown, and opened records each
 * file passed to the shell. The checks cover cancelling, replacing a file, a typed file name,
 * export options, files that cannot be opened, build and print failures, and empty results.
 */
#include "reports/ReportRun.h"
#include "reports/TdlgRptFormat.h"
#include "reports/ReportsFixture.h"

#include "dbwidgets/FormHelpers.h"
#include "reportengine/Device.h"

#include <QApplication>
#include <QFileInfo>
#include <QLayout>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>

namespace {

class PrintRunTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addTitles({{1, "Elgar, Edward", "Enigma Variations"}, {2, "Holst, Gustav", "The Planets"}});
        addParts({{1, "Novello", "Flute", 2, 0}, {2, "Boosey", "Horn in F", 4, 1}});
    }

    bool runListing()
    {
        // Wraps the shared run with the listing report and its result table. The builder lambda
        // rebuilds the listing results and returns true, so the run goes on to print.
        return ::runListing(reports->rptListing, dm->ResultsPath, *dm->tbSheetMusicMainResult, {},
                            [this] { buildListingResults(); return true; });
    }

    QString listingPdf() const { return dm->ResultsPath + "/rptListing.pdf"; }
};

TEST_F(PrintRunTest, DeviceTableRowsInOrderFromPreview)
{
    const QStringList captions{"Preview", "Directly to Printer", "Quattro Spread Sheet", "Excel Spread Sheet",
                               "Rich Text File", "PDF File"};
    const QStringList devices{"Screen", "Printer", "QuattroFile", "ExcelFile", "RTFFile", "PDFFile"};
    const QStringList exts{".rtm", ".rtm", ".wb1", ".xls", ".rtf", ".pdf"};
    // Option i is clicked and must set devices[i] and exts[i]. For example, i = 2 gives
    // "QuattroFile" and ".wb1".
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        bool preselected = false;
        QStringList shownCaptions;
        script.answerDialog([&](QDialog& d) {
            for (int k = 0; k < 6; ++k)
                shownCaptions << d.findChild<QRadioButton*>(QString("rbPrintOption%1").arg(k))->text();
            // Every use opens on "Preview", whatever was chosen before.
            preselected = d.findChild<QRadioButton*>("rbPrintOption0")->isChecked();
            // Clicking an option, then OK, makes d.result() the accepted result that the answer
            // returns.
            d.findChild<QAbstractButton*>(QString("rbPrintOption%1").arg(i))->click();
            d.findChild<QAbstractButton*>("OKBtn")->click();
            return d.result();
        });
        EXPECT_TRUE(ChoosePrintOptions());
        EXPECT_EQ(shownCaptions, captions);
        EXPECT_TRUE(preselected);
        EXPECT_EQ(workingSession().ReportDeviceType, devices[i]);
        EXPECT_EQ(workingSession().ReportFileExt, exts[i]);
    }
    EXPECT_EQ(script.shown().last().caption, "Print Options");
}

// Three ways of closing without OK, each after the PDF option was clicked, must leave the earlier
// RTF choice in place.
TEST_F(PrintRunTest, CancelEscapeAndCloseBoxLeaveTheDeviceFields)
{
    workingSession().ReportDeviceType = "RTFFile";
    workingSession().ReportFileExt = ".rtf";
    const std::function<void(QDialog&)> ways[] = {
        [](QDialog& d) { d.findChild<QAbstractButton*>("CancelBtn")->click(); },
        [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](QDialog& d) { d.show(); d.close(); },
    };
    for (const auto& way : ways) {
        script.answerDialog([&](QDialog& d) {
            d.findChild<QAbstractButton*>("rbPrintOption5")->click();
            way(d);
            return d.result();
        });
        EXPECT_FALSE(ChoosePrintOptions());
        EXPECT_EQ(workingSession().ReportDeviceType, "RTFFile");
        EXPECT_EQ(workingSession().ReportFileExt, ".rtf");
    }
    // A cancelled command builds nothing.
    script.answerDialog([](QDialog&) { return QDialog::Rejected; });
    // The dialog comes before the build, so rejecting it leaves no SheetMusicMainResult file.
    EXPECT_FALSE(runListing());
    EXPECT_FALSE(QFileInfo::exists(dm->ResultsPath + "/SheetMusicMainResult.dat"));
}

TEST_F(PrintRunTest, PdfListingWrittenReplacedAndOpened)
{
    answerPrintOptions(5);
    answerPrintDialog(true);
    ASSERT_TRUE(runListing());
    ASSERT_TRUE(QFileInfo::exists(listingPdf()));
    EXPECT_EQ(opened, QStringList{listingPdf()});
    QString text = pdfText(listingPdf());
    EXPECT_TRUE(text.contains("Complete Listing"));
    EXPECT_TRUE(text.contains("Enigma Variations"));
    EXPECT_FALSE(text.contains("Symphonie fantastique"));

    // A second run reads the rebuilt results and replaces the file.
    addTitles({{3, "Berlioz, Hector", "Symphonie fantastique"}});
    answerPrintOptions(5);
    answerPrintDialog(true);
    ASSERT_TRUE(runListing());
    // Each successful run opens the file again, so the same path is listed twice.
    EXPECT_EQ(opened, (QStringList{listingPdf(), listingPdf()}));
    text = pdfText(listingPdf());
    EXPECT_TRUE(text.contains("Symphonie fantastique"));
}

TEST_F(PrintRunTest, ExportOptionsOfTheRunReachTheFileDevices)
{
    // The options are restored before the ASSERT, so a failed run cannot leave the changed PDF
    // title for later tests.
    const rpt::FileDeviceOptions before = ExtraOptions1();
    ExtraOptions1().pdfTitle = "Library catalogue";
    answerPrintOptions(5);
    answerPrintDialog(true);
    const bool printed = runListing();
    ExtraOptions1() = before;
    ASSERT_TRUE(printed);
    QProcess info;
    // Reads the title stored in the PDF with the pdfinfo tool, waiting up to 30 seconds.
    info.start("pdfinfo", {listingPdf()});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Title:\\s+Library catalogue")));
}

TEST_F(PrintRunTest, TypedFileNameIsWrittenAndOpened)
{
    const QString typed = dm->ResultsPath + "/my listing.rtf";
    answerPrintOptions(4);
    // A typed name replaces the default rptListing.rtf and is kept as the report's textFileName.
    answerPrintDialog(true, typed);
    ASSERT_TRUE(runListing());
    EXPECT_TRUE(QFileInfo::exists(typed));
    EXPECT_FALSE(QFileInfo::exists(dm->ResultsPath + "/rptListing.rtf"));
    EXPECT_EQ(reports->rptListing.textFileName, typed);
    EXPECT_EQ(opened, QStringList{typed});
}

TEST_F(PrintRunTest, NoStaleFileIsOpened)
{
    QFile stale(listingPdf());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // "older report" is 12 bytes, so an unchanged size of 12 below shows that the cancelled run
    // did not write over the file.
    stale.write("older report");
    stale.close();

    // A cancelled print dialog writes nothing and opens nothing.
    answerPrintOptions(5);
    answerPrintDialog(false);
    runListing();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QFileInfo(listingPdf()).size(), 12);

    // Preview and printer never open a file.
    workingSession().ReportFileExt = ".pdf";
    // Screen and Printer open nothing even when the session extension is ".pdf".
    for (const char* device : {"Screen", "Printer"}) {
        workingSession().ReportDeviceType = device;
        OpenReportFile(listingPdf());
    }
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PrintRunTest, AFileNothingCanOpenIsLeftWithoutAMessage)
{
    QStringList asked;
    // The shell handler reports that nothing could open the file. The run still succeeds and shows
    // no message.
    platform::setShellOpenHandler([&](const QString& target) {
        asked << target;
        return false;
    });
    answerPrintOptions(4);
    answerPrintDialog(true);
    script.clear();
    EXPECT_TRUE(runListing());
    const QString rtf = dm->ResultsPath + "/rptListing.rtf";
    EXPECT_TRUE(QFileInfo::exists(rtf));
    EXPECT_EQ(asked, QStringList{rtf});
    EXPECT_EQ(script.messages().join('\n').toStdString(), "");
}

TEST_F(PrintRunTest, FailuresShowTheirErrorAndOpenNothing)
{
    answerPrintOptions(5);
    // A file name inside a folder that doesn't exist makes printing fail, and the message names
    // the file.
    answerPrintDialog(true, dm->ResultsPath + "/no such folder/x.pdf");
    EXPECT_FALSE(runListing());
    EXPECT_TRUE(script.lastMessage().contains("x.pdf")) << script.lastMessage().toStdString();
    EXPECT_TRUE(opened.isEmpty());

    // A failing build shows its error and ends the command before printing.
    answerPrintOptions(5);
    // No print-dialog answer is queued here, because the build error ends the command before
    // printing.
    EXPECT_FALSE(::runListing(reports->rptListing, dm->ResultsPath, *dm->tbSheetMusicMainResult, {}, [this] {
        dm->BuildResult(*dm->qrySheetMusicMain, {"select NoSuchField from SheetMusicMain"}, "SheetMusicMainResult",
                        {}, dm->tbSheetMusicMainResult);
        return true;
    }));
    EXPECT_TRUE(script.lastMessage().contains("NoSuchField", Qt::CaseInsensitive)) << script.lastMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(listingPdf()));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PrintRunTest, EmptyResultOfAListingSaysNoRecordsFound)
{
    answerPrintOptions(5);
    // A statement that matches no rows makes the listing return false with "No records found" and
    // write no PDF.
    EXPECT_FALSE(::runListing(reports->rptListing, dm->ResultsPath, *dm->tbSheetMusicMainResult, {}, [this] {
        dm->BuildResult(*dm->qrySheetMusicMain, {"select *, 'x' as RptTitle from SheetMusicMain where ReferenceNum < 0"},
                        "SheetMusicMainResult", {}, dm->tbSheetMusicMainResult);
        return true;
    }));
    EXPECT_EQ(script.lastMessage(), "No records found");
    EXPECT_FALSE(QFileInfo::exists(listingPdf()));
}

TEST_F(PrintRunTest, LabelRunWithoutRowsShowsTheNoDataMessage)
{
    answerPrintOptions(5);
    answerPrintDialog(true);
    // Unlike the listing, the labels run returns true when it has no rows, but it still shows the
    // no-data message.
    EXPECT_TRUE(::runReport(reports->rptLabelsFolders, dm->ResultsPath, [this] {
        dm->BuildResult(*dm->qrySheetMusicMain, {"select * from SheetMusicMain where ReferenceNum < 0"},
                        "SheetMusicMainResult", {}, dm->tbSheetMusicMainResult);
    }));
    EXPECT_TRUE(script.messages().contains("No data found for this report."));
}

} // namespace

// A window manager cuts a caption its title bar has no room for ("Print ... tions").
TEST_F(PrintRunTest, PrintOptionsIsWideEnoughForItsWholeCaptionAndKeepsItsOptionsAsDesigned)
{
    TdlgRptFormat plain;
    // Activating the layout before showing gives the option group's designed height, which is
    // compared after the window is shown.
    plain.layout()->activate();
    const int optionsHeight = plain.findChild<QWidget*>("rgPrintOptions")->height();
    plain.show();
    QApplication::processEvents();
    // The dialog must be at least as wide as the platform needs to show the caption in full.
    EXPECT_GE(plain.width(), platform::captionRoom("Print Options"));
    EXPECT_EQ(plain.findChild<QWidget*>("rgPrintOptions")->height(), optionsHeight);
}
