/*
 * Writes two catalogue listings and a loan report as rich text, converts the files to PDF in the
 * word processor, and checks each result against the pages the report itself generates. SetUp adds
 * one title on top of the sample catalogue: it has the rental flag, every contributor, a rental
 * date and very long notes, and two of its parts are lent to different borrowers. The single test
 * builds the listing results and the loan results before saving anything, because saved() calls
 * generate on each report. It then checks the RTF for frame faults and compares the PDF's words
 * and ruled lines with the generated pages.
 */
#include "reports/LoanReportCommands.h"
#include "reports/LoanReports.h"
#include "reports/ReportsFixture.h"

#include "reportengine/RtfWriter.h"
#include "reportengine/WordProcessorCheck.h"
#include "setup/SampleCatalogue.h"

#include <QDate>
#include <QFile>

namespace {

// The sample catalogue with a title of long notes and every contributor, lent
// out part by part; its reports saved as rich text are what LibreOffice shows.
class ReportsInWordProcessorTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        setup::fillSampleCatalogue(*dm->dbTamblorMain);
        QString notes;
        // Forty repeated phrases make the notes run far past a single line, so the notes text has
        // to wrap across lines and possibly onto another page.
        for (int i = 0; i < 40; ++i)
            notes += QString("Bowings marked in pencil by the leader, phrase %1, ").arg(i);
        notes += "all parts checked and stamped; ha";
        addTitles({{100, "Tchaikovsky, Pyotr Ilyich", "Symphony No. 6 in B minor “Pathétique”", true, "Arranger A",
                    "Editor E", "Transcriber T", "Reviser R", notes, QDate(2024, 3, 1)}});
        addParts({{100, "Jurgenson", "Violin I", 12, 1, 40}, {100, "Jurgenson", "Flute", 2, 0, 10}});
        setup::appendRows(*dm->dbTamblorMain, "SMCheckedOut",
                          {"ReferenceNum", "Part", "Publisher", "BorrowerNum", "BorrowedDate", "DueDate", "CopyNum",
                           "SectionOrdering"},
                          {{100, "Violin I", "Jurgenson", 1, QDate(2026, 1, 5), QDate(2026, 2, 5), 1, 40},
                           {100, "Flute", "Jurgenson", 2, QDate(2026, 1, 5), QDate(2026, 2, 5), 2, 10}});
    }

    // Saves `report`'s pages as rich text named `name`.rtf; returns the file.
    QString saved(rpt::Report& report, const QString& name)
    {
        const QString file = dm->ResultsPath + "/" + name + ".rtf";
        rpt::RtfWriter::write(report.generate(), file);
        return file;
    }
};

TEST_F(ReportsInWordProcessorTest, ListingsAndALoanReportShowEveryTextAndLineWithoutOverlapOrOverflow)
{
    buildListingResults();
    LoanReports loans(*dm);
    // Dialog answers are used in the order the dialogs open: Print Options takes item 5 first, and
    // the print dialog is answered second.
    answerPrintOptions(5);
    answerPrintDialog(false);  // builds the results, writes nothing
    loan_reports::ItemsCheckedOutforthisTitle(
        *dm, loans, {"100", "Symphony No. 6 in B minor “Pathétique”", "Tchaikovsky, Pyotr Ilyich", "City Band"});

    // Each report is paired with its base file name, which is reused for the .rtf file, the .pdf
    // file and the trace label.
    const std::pair<rpt::Report*, QString> printed[] = {{&reports->rptListing, "listing"},
                                                        {&reports->rptAbbrevListing, "abbreviated"},
                                                        {&loans.rptCheckedOutByTitle, "loans"}};
    QStringList files;
    for (const auto& [report, name] : printed)
        files << saved(*report, name);
    // All three files are converted in one call, using an office profile folder under ResultsPath;
    // a non-empty return is the error text and ends the test before any comparison.
    const QString error = rtftest::convertToPdf(files, dm->ResultsPath + "/office-profile");
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    for (const auto& [report, name] : printed) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dm->ResultsPath + "/" + name + ".rtf");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Reads the saved RTF back; an empty join means no frame faults were found.
        EXPECT_EQ(rtftest::frameFaults(rtftest::readRtf(f.readAll())).join('\n').toStdString(), "");
        // Generating again gives the reference pages that the PDF is compared against, word by
        // word and line by line.
        const rpt::PageDocument pages = report->generate();
        if (name == "listing")   // rules between titles and around each publisher
            EXPECT_GT(pages.pages.value(0).lines.size(), 3);
        EXPECT_EQ(rtftest::wordDifferences(pages, dm->ResultsPath + "/" + name + ".pdf").join('\n').toStdString(), "");
        EXPECT_EQ(rtftest::missingLines(pages, dm->ResultsPath + "/" + name + ".pdf").join('\n').toStdString(), "");
    }
}

} // namespace
