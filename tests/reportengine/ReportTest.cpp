/*
 * Tests printing a small report to each device: PDF file, printer, on-screen preview, and the
 * error paths. `Listing` builds a source, pipeline and report with one detail line per row and a
 * "Page n of m" footer. `ScriptedDialogs` answers each modal dialog the report opens with a
 * callback that inspects and drives its widgets and returns the dialog result. The output is then
 * checked through the `pdfinfo` and `pdftotext` tools, the preview widgets, or the report's
 * fields.
 */
#include "ReportTestSupport.h"
#include "common/TempDir.h"
#include "platform/ScriptedDialogs.h"
#include "reportengine/MemoryDataSource.h"
#include "reportengine/Pipeline.h"
#include "reportengine/PreviewWindow.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

// A small listing: one line per row and "Page n of m" in the footer.
struct Listing {
    // Rows read "Title 1" to "Title n"; `detailHeight` sets how many rows fit on a page, as the
    // preview tests use it.
    explicit Listing(int rows, Length detailHeight = 5000)
    {
        for (int i = 1; i <= rows; ++i)
            source.append({QStringLiteral("Title %1").arg(i)});
        report.page.setMargins(12700, 12700, 6350, 6350);
        report.detail.height = detailHeight;
        // Bound to the pipeline's Title field, so each source row prints as one line of text.
        report.detail.addDataText("txtTitle", &pipeline, "Title", {10000, 0, 100000, 5000}).setFont("Arial", 10);
        report.pageFooter.height = 7100;
        // Right-aligned page counter; the PDF tests look for its "Page n of m" text.
        report.pageFooter.addSystemVariable("sysPage", SystemValue::PageNofM, {140000, 0, 63200, 4000})
            .setFont("Times New Roman", 9)
            .setAlign(Align::Right);
        // What the program's print-dialog-close handler does for file devices.
        report.onPrintDialogClose = [this](Report& r) {
            ++dialogCloses;
            // Only file devices take the name from the dialog; the cancel test still expects
            // `textFileName` unchanged even though this handler runs.
            if (r.deviceType != "Screen" && r.deviceType != "Printer")
                r.textFileName = r.printDialogFileName();
        };
    }

    // Declaration order matters: members are built in this order, and `pipeline` takes `&source`
    // while `report` takes `&pipeline`.
    MemoryDataSource source{{"Title"}};
    Pipeline pipeline{"plTitles", &source};
    Report report{"rptListing", &pipeline};
    int dialogCloses = 0;
};

// Returns pdfinfo's standard output after waiting up to 30 seconds, or an empty string if nothing
// was printed.
QString pdfInfo(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test scripts how `dialogs` answers the next dialog before calling `print()`.
class ReportTest : public TempDirTest {
protected:
    platform::ScriptedDialogs dialogs;
};

// The dialog shows the preset file name and device; the script replaces the name, so only the
// chosen file should be written.
TEST_F(ReportTest, FileDeviceWritesToTheNameLeftInThePrintDialog)
{
    Listing l(2);
    l.report.deviceType = "PDFFile";
    l.report.textFileName = path("rptListing.pdf");
    const QString chosen = path("chosen.pdf");
    QString shownName, shownDevice;
    dialogs.answerDialog([&](QDialog& d) {
        auto* edit = d.findChild<QLineEdit*>("edtFileName");
        shownName = edit->text();
        shownDevice = d.findChild<QLabel*>("lblDevice")->text();
        edit->setText(chosen);
        return int(QDialog::Accepted);
    });

    l.report.print();
    EXPECT_EQ(shownName, path("rptListing.pdf"));
    EXPECT_EQ(shownDevice, "PDFFile");
    EXPECT_EQ(l.dialogCloses, 1);
    EXPECT_EQ(l.report.textFileName, chosen);
    EXPECT_EQ(l.report.writtenFileName(), chosen);
    EXPECT_FALSE(QFile::exists(path("rptListing.pdf")));
    const QString text = rpttest::pdfText(chosen);
    EXPECT_TRUE(text.contains("Title 1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Title 2"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));
}

// The name typed into a rejected dialog is discarded, and neither file may appear.
TEST_F(ReportTest, CancelledPrintDialogWritesNothing)
{
    Listing l(2);
    l.report.deviceType = "PDFFile";
    l.report.textFileName = path("rptListing.pdf");
    dialogs.answerDialog([&](QDialog& d) {
        d.findChild<QLineEdit*>("edtFileName")->setText(path("typed.pdf"));
        return int(QDialog::Rejected);
    });

    l.report.print();
    EXPECT_EQ(l.dialogCloses, 1);
    EXPECT_EQ(l.report.textFileName, path("rptListing.pdf"));
    EXPECT_TRUE(l.report.writtenFileName().isEmpty());
    EXPECT_FALSE(QFile::exists(path("rptListing.pdf")));
    EXPECT_FALSE(QFile::exists(path("typed.pdf")));
}

// Letter paper is 8.5 by 11 inches, which at 72 points an inch is 612 by 792 points; landscape
// swaps the two.
TEST_F(ReportTest, PdfPagesFollowPaperOrientationWithoutDialog)
{
    struct Case {
        Orientation orientation;
        const char* size;
    };
    for (const Case& c : {Case{Orientation::Portrait, "612 x 792 pts"}, Case{Orientation::Landscape, "792 x 612 pts"}}) {
        SCOPED_TRACE(c.size);
        Listing l(60);
        l.report.page = PageSetup::letter(c.orientation);
        l.report.deviceType = "PDFFile";
        // With no dialog, the close handler never runs, so `dialogCloses` stays 0.
        l.report.showPrintDialog = false;
        // Each orientation writes its own file, named from the enum's integer value.
        l.report.textFileName = path(QStringLiteral("out%1.pdf").arg(int(c.orientation)));
        l.report.print();
        EXPECT_EQ(l.dialogCloses, 0);
        const QString info = pdfInfo(l.report.textFileName);
        EXPECT_TRUE(info.contains(c.size)) << info.toStdString();
        // The page count from a fresh `generate()` must match both pdfinfo's "Pages:" line and the
        // last footer, "Page m of m".
        const int pages = l.report.generate().pageCount();
        EXPECT_GT(pages, 1);
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
        EXPECT_TRUE(rpttest::pdfText(l.report.textFileName).contains(QStringLiteral("Page %1 of %1").arg(pages)));
    }
}

// The printer dialog should arrive with a printer already set to manual feed and letter size. The
// script then redirects that printer to a PDF file so the output can be read back.
TEST_F(ReportTest, PrinterPrintsAfterItsDialogAndNotWhenCancelled)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        Listing l(3);
        l.report.deviceType = "Printer";
        l.report.page.paperSource = PaperSource::ManualFeed;
        const QString out = path(ok ? "printed.pdf" : "cancelled.pdf");
        dialogs.answerDialog([&](QDialog& d) {
            auto& print = dynamic_cast<QPrintDialog&>(d);
            EXPECT_EQ(print.printer()->paperSource(), QPrinter::Manual);
            EXPECT_EQ(print.printer()->pageLayout().fullRectPoints().size(), QSize(612, 792));
            print.printer()->setOutputFormat(QPrinter::PdfFormat);
            print.printer()->setOutputFileName(out);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
        l.report.print();
        EXPECT_EQ(l.dialogCloses, 1);
        EXPECT_EQ(QFile::exists(out), ok);
        if (ok)
            EXPECT_TRUE(rpttest::pdfText(out).contains("Title 3"));
    }
}

TEST_F(ReportTest, PreviewOpensMaximisedAtFullSizeAndPages)
{
    // At 120000 a row, two rows fill a page, so three rows make two pages.
    Listing l(3, 120000);  // two rows a page: two pages
    bool checked = false;
    dialogs.answerDialog([&](QDialog& d) {
        auto& preview = dynamic_cast<PreviewWindow&>(d);
        EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(preview.zoomPercent(), 100);
        auto* label = preview.findChild<QLabel*>("lblPage");
        EXPECT_EQ(label->text(), "Page 1 of 2");
        preview.findChild<QToolButton*>("btnNext")->click();
        EXPECT_EQ(preview.currentPage(), 1);
        EXPECT_EQ(label->text(), "Page 2 of 2");
        EXPECT_FALSE(preview.findChild<QToolButton*>("btnNext")->isEnabled());
        auto* outline = preview.findChild<QTreeWidget*>("tvOutline");
        EXPECT_EQ(outline->topLevelItemCount(), 2);
        // Searching from page 2 for "title 2", which is on page 1, must wrap to page index 0; the
        // search ignores case.
        EXPECT_TRUE(preview.findNext("title 2"));  // wraps round to the first page
        EXPECT_EQ(preview.currentPage(), 0);
        EXPECT_FALSE(preview.findNext("Fagott"));
        preview.setZoomPercent(50);
        QWidget* view = preview.findChild<QWidget*>("pageView");
        // Letter width is 215.9 mm, divided by 25.4 to give inches, times the DPI, halved for 50%
        // zoom; up to 2 pixels of error is allowed.
        EXPECT_NEAR(view->width(), 215.9 / 25.4 * view->logicalDpiX() / 2, 2);
        // Something other than white paper was drawn.
        const QImage image = view->grab().toImage();
        // Every second pixel row is checked for any pixel darker than lightness 128.
        bool inked = false;
        for (int yy = 0; yy < image.height() && !inked; yy += 2)
            for (int xx = 0; xx < image.width() && !inked; ++xx)
                inked = image.pixelColor(xx, yy).lightness() < 128;
        EXPECT_TRUE(inked);
        checked = true;
        return int(QDialog::Accepted);
    });
    l.report.print();
    EXPECT_TRUE(checked);
    EXPECT_EQ(l.dialogCloses, 0);
}

// Enter in the search box finds the next match, never the print dialog; each
// match is marked on its page and scrolled into view; the window shows the
// report's title.
TEST_F(ReportTest, PreviewFindsMatchByMatchWithEnterAndShowsWhereTheyAre)
{
    // Twelve rows at 20000 each reach near the page's foot, so the last match needs scrolling at
    // 200% zoom.
    Listing l(12, 20000);  // twelve rows down one page, the last near its foot
    l.report.caption = "Catalog of the City Band (Owned Music)";
    bool checked = false;
    dialogs.answerDialog([&](QDialog& d) {
        auto& preview = dynamic_cast<PreviewWindow&>(d);
        EXPECT_EQ(preview.windowTitle(), "Catalog of the City Band (Owned Music)");
        // Showing the window and processing events first gives the scroll area real viewport sizes
        // before zooming.
        preview.resize(800, 500);
        preview.show();
        QApplication::processEvents();
        preview.setZoomPercent(200);
        auto* search = preview.findChild<QLineEdit*>("edtSearch");
        auto* scroll = preview.findChild<QScrollArea*>();
        search->setFocus();
        QTest::keyClicks(search, "title 1");

        // "Title 1", "Title 10", "Title 11", "Title 12", then round to "Title 1".
        QList<QRect> areas;
        // Five Returns step through the four matches and wrap once, so `areas[4]` must equal
        // `areas[0]`.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(search, Qt::Key_Return);
            QApplication::processEvents();
            const QRect area = preview.foundArea();
            EXPECT_FALSE(area.isEmpty()) << i;
            // The scroll bar values are the visible rectangle's top-left in the page view's
            // coordinates; each match must lie fully inside it.
            const QRect shown(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(),
                              scroll->viewport()->width(), scroll->viewport()->height());
            EXPECT_TRUE(shown.contains(area)) << i;
            areas << area;
        }
        EXPECT_TRUE(preview.isVisible());
        EXPECT_LT(areas[0].top(), areas[1].top());
        EXPECT_LT(areas[2].top(), areas[3].top());
        EXPECT_GT(scroll->verticalScrollBar()->value(), 0);  // "Title 12" lies below the first screen
        EXPECT_EQ(areas[4], areas[0]);
        // Only the matching characters: "Title 1" of "Title 10" is as wide as "Title 1".
        EXPECT_NEAR(areas[1].width(), areas[0].width(), 2);
        EXPECT_EQ(areas[1].left(), areas[0].left());

        // The mark is painted under the text.
        const QImage image = preview.findChild<QWidget*>("pageView")->grab().toImage();
        int marked = 0;
        // The mark colour is sampled one pixel inside the match's top edge, and it must cover more
        // than half the width.
        for (int x = areas[4].left() + 1; x < areas[4].right(); ++x)
            marked += image.pixelColor(x, areas[4].top() + 1) == QColor(255, 230, 0);
        EXPECT_GT(marked, areas[4].width() / 2);
        // ... and over the letters it marks.
        int inked = 0;
        // Dark pixels inside the match show the text was drawn over the mark rather than hidden by
        // it.
        for (int y = areas[4].top(); y <= areas[4].bottom(); ++y)
            for (int x = areas[4].left(); x <= areas[4].right(); ++x)
                inked += image.pixelColor(x, y).lightness() < 100;
        EXPECT_GT(inked, areas[4].width()) << "the mark misses the text";

        // A failed search also clears the found area.
        EXPECT_FALSE(preview.findNext("Fagott"));
        EXPECT_TRUE(preview.foundArea().isEmpty());
        checked = true;
        return int(QDialog::Accepted);
    });
    l.report.deviceType = "Screen";
    l.report.print();
    EXPECT_TRUE(checked);
    // Screen output goes straight to the preview, so only one dialog was shown.
    ASSERT_EQ(dialogs.shown().size(), 1);   // the preview alone: no print dialog
}

// With no caption set, the window title falls back to the report's name.
TEST_F(ReportTest, PreviewWithoutACaptionShowsTheReportsName)
{
    Listing l(1);
    QString title;
    dialogs.answerDialog([&](QDialog& d) {
        title = d.windowTitle();
        return int(QDialog::Accepted);
    });
    l.report.print();
    EXPECT_EQ(title, "rptListing");
}

TEST_F(ReportTest, DeviceAndOutputFailuresAreReportErrors)
{
    Listing l(1);
    // With no dialog, both failures must surface from `print()` itself.
    l.report.showPrintDialog = false;
    l.report.deviceType = "Fax";
    try {
        l.report.print();
        FAIL() << "no exception";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), "Unknown report device \"Fax\"");
    }
    l.report.deviceType = "PDFFile";
    // A file in a folder that does not exist cannot be written, and that failure must also be a
    // `ReportError`.
    l.report.textFileName = path("missing/folder/out.pdf");
    EXPECT_THROW(l.report.print(), ReportError);
}
