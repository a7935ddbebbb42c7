/*
 * Tests the report criteria dialog directly and through printCustomizedListing. The direct tests
 * cover its controls, lists and initial state, value lists filled from pick-list tables, and the
 * results and criteria text built on OK; the others cover the printed listing and every path that
 * prints nothing. SetUp adds two titles with one part each and fills the composer pick list (one
 * entry empty) and the genre pick list. printCustomizedListing shows Print Options, then the
 * criteria dialog, then the print dialog, so tests queue their answers in that order. The last
 * test checks that an impossible typed date blocks OK until it is corrected.
 */
#include "reports/ReportCriteria.h"
#include "reports/ReportsFixture.h"
#include "reports/TfrmReportCriteria.h"
#include "common/Keyboard.h"

#include "dbengine/Query.h"
#include "dbwidgets/SharedActions.h"
#include "platform/ShellOpenAction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns every entry of the box in display order, so whole lists can be compared.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Finds a named child of type W and records a test failure if it is missing; the caller still gets
// the null pointer back.
template <typename W = QWidget>
W* child(QDialog& d, const QString& name)
{
    W* w = d.findChild<W*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
}

// findText returns -1 for text that isn't in the list, and setCurrentIndex(-1) clears the
// selection.
void choose(QDialog& d, const QString& list, const QString& item)
{
    auto* box = child<QComboBox>(d, list);
    box->setCurrentIndex(box->findText(item));
}

class TfrmReportCriteriaTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        workingSession().LibraryTitle = "Town Band";
        addTitles({{1, "Holst, Gustav", "The Planets"}, {2, "Elgar, Edward", "Enigma Variations"}});
        addParts({{1, "Boosey", "Horn in F", 4, 0}, {2, "Novello", "Flute", 2, 0}});
        setup::appendRows(*dm->dbTamblorMain, "lkComposer", {"Composer"},
                          {{"Holst, Gustav"}, {"Bach, J. S."}, {""}, {"Elgar, Edward"}});
        setup::appendRows(*dm->dbTamblorMain, "lkGenre", {"Genre"}, {{"Suite"}, {"March"}});
    }

    // Runs raw statements against the main database; used below to drop a table that a build
    // depends on.
    void sql(const QStringList& lines)
    {
        db::Query q;
        q.setDatabase(dm->dbTamblorMain);
        q.setSql(lines);
        q.execute();
    }

    // Answers the next criteria dialog: `fill` sets it up, then OK (or Cancel).
    void answerCriteria(const std::function<void(QDialog&)>& fill, bool ok = true)
    {
        // Returns d.result(), which the OK or Cancel click has just set.
        script.answerDialog([fill, ok](QDialog& d) {
            fill(d);
            child<QAbstractButton>(d, ok ? "OKBtn" : "CancelBtn")->click();
            return d.result();
        });
    }

    // The field name has to be chosen first, because that is what fills the value list the next
    // line picks from.
    static void holstOnly(QDialog& d)
    {
        child<QAbstractButton>(d, "ckbFoundBy")->click();
        choose(d, "cbFindFieldNames1", "Composer");
        choose(d, "cbFindFieldValue1", "Holst, Gustav");
    }

    // Runs the whole flow: Print Options, criteria, building the results, then the print dialog.
    bool print() { return printCustomizedListing(*dm, workingSession().LibraryTitle, {}); }

    QString pdf() const { return dm->ResultsPath + "/rptListing.pdf"; }
};

TEST_F(TfrmReportCriteriaTest, OpensWithItsControlsListsAndInitialState)
{
    TfrmReportCriteria d(*dm, "Town Band");
    EXPECT_EQ(d.windowTitle(), "Report Criteria");
    EXPECT_EQ(TOKBottomDlg().windowTitle(), "Dialog");
    EXPECT_EQ(child<QGroupBox>(d, "GroupBox1")->title(), "Select a report type...");
    EXPECT_TRUE(child<QPushButton>(d, "OKBtn")->isDefault());
    EXPECT_EQ(child<QPushButton>(d, "HelpBtn")->text(), "&Help");
    EXPECT_TRUE(child<QCheckBox>(d, "ckbSortedBy")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "ckbFoundBy")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "cbLastPlayed")->isChecked());
    // There are four sort rows and three find rows, and each starts with the full field list and
    // nothing selected.
    for (int n = 1; n <= 4; ++n) {
        auto* sort = child<QComboBox>(d, QString("cbSortFieldNames%1").arg(n));
        EXPECT_EQ(items(sort), criteriaSortFields());
        EXPECT_EQ(sort->currentIndex(), -1);
    }
    for (int n = 1; n <= 3; ++n) {
        auto* find = child<QComboBox>(d, QString("cbFindFieldNames%1").arg(n));
        EXPECT_EQ(items(find), criteriaFindFields());
        EXPECT_EQ(find->currentIndex(), -1);
        EXPECT_EQ(child<QComboBox>(d, QString("cbFindFieldValue%1").arg(n))->currentText(), "");
    }
    auto* instrument = child<QComboBox>(d, "cbPartInstrument");
    EXPECT_EQ(instrument->count(), 30);
    EXPECT_EQ(instrument->itemText(0), "Bagpipe");
    EXPECT_EQ(instrument->itemText(9), "French horn");
    EXPECT_EQ(instrument->itemText(29), "Voice");
    EXPECT_EQ(instrument->currentText(), "");
    EXPECT_TRUE(instrument->isEditable());
    EXPECT_EQ(child<QLineEdit>(d, "edPartGrouping")->text(), "");

    // The date match and the date show only while "Last date performed is" is ticked.
    auto* match = child<QGroupBox>(d, "rgDateMatchType");
    auto* date = child<QDateEdit>(d, "dtpLastPlayed");
    EXPECT_TRUE(match->isHidden() && date->isHidden());
    EXPECT_TRUE(child<QRadioButton>(d, "rbAfter")->isChecked());
    // Until a date is typed, the edit holds 1899-12-30.
    EXPECT_EQ(date->date(), QDate(1899, 12, 30));
    child<QAbstractButton>(d, "cbLastPlayed")->click();
    EXPECT_FALSE(match->isHidden() || date->isHidden());
    EXPECT_TRUE(d.criteria().lastPlayed);
    // The date typed is the date the criteria take.
    d.show();
    QApplication::setActiveWindow(&d);
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(date, "15 Mar 2025");
    EXPECT_EQ(d.criteria().lastPlayedDate, QDate(2025, 3, 15));
    child<QAbstractButton>(d, "cbLastPlayed")->click();
    EXPECT_TRUE(match->isHidden() && date->isHidden());
    EXPECT_FALSE(d.criteria().lastPlayed);

    // Help opens the help file at its contents.
    const QString helpFile = path("Help/TamblorHelp.hlp");
    QDir().mkpath(path("Help"));
    QFile(helpFile).open(QIODevice::WriteOnly);
    sharedActions().HelpContents1->setTarget(helpFile);
    child<QAbstractButton>(d, "HelpBtn")->click();
    sharedActions().HelpContents1->setTarget({});
    EXPECT_EQ(opened, QStringList{helpFile});
    // Help leaves the dialog open with no result and no message.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(TfrmReportCriteriaTest, ValueListsComeFromThePickListOfTheRowsField)
{
    TfrmReportCriteria d(*dm, "Town Band");
    auto* values2 = child<QComboBox>(d, "cbFindFieldValue2");
    choose(d, "cbFindFieldNames2", "Composer");
    // In the list's index order; a row without a name offers nothing.
    EXPECT_EQ(items(values2), (QStringList{"Bach, J. S.", "Elgar, Edward", "Holst, Gustav"}));
    // Only row 2 was filled; after filling, the composer table is left open and positioned at its
    // end.
    EXPECT_EQ(items(child<QComboBox>(d, "cbFindFieldValue1")), QStringList{});
    EXPECT_TRUE(dm->tblkComposer->isActive());
    EXPECT_TRUE(dm->tblkComposer->eof());

    // A field without a pick list keeps what is there, typed text included.
    values2->setEditText("Holst");
    choose(d, "cbFindFieldNames2", "Title");
    EXPECT_EQ(items(values2).size(), 3);
    EXPECT_EQ(values2->currentText(), "Holst");

    // Genre has a pick list, so it replaces the list and clears the typed "Holst".
    choose(d, "cbFindFieldNames2", "Genre");
    EXPECT_EQ(items(values2), (QStringList{"March", "Suite"}));
    EXPECT_EQ(values2->currentText(), "");
}

TEST_F(TfrmReportCriteriaTest, OkWritesTheResultsAndTheCriteriaText)
{
    TfrmReportCriteria d(*dm, "Town Band");
    holstOnly(d);
    choose(d, "cbSortFieldNames1", "Title");
    child<QComboBox>(d, "cbPartInstrument")->setEditText("Horn");
    // OK builds the results immediately: both custom statements are saved, and the main result
    // keeps only the Holst title.
    child<QAbstractButton>(d, "OKBtn")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.resultsBuilt());
    // The find condition and the typed instrument text make up CriteriaText; the Title sort adds
    // nothing to it.
    EXPECT_EQ(d.CriteriaText, "Composer = Holst, Gustav Containing the Horn");
    EXPECT_TRUE(QFileInfo::exists(dm->ResultsPath + "/SheetMusicMasterCustom.sql"));
    EXPECT_TRUE(QFileInfo::exists(dm->ResultsPath + "/SheetMusicDetailCustom.sql"));
    dm->tbSheetMusicMainResult->open();
    EXPECT_EQ(dm->tbSheetMusicMainResult->recordCount(), 1);
    // RptTitle is "Custom Report on " plus the library title, " Contents Where ", and then
    // CriteriaText.
    EXPECT_EQ(dm->tbSheetMusicMainResult->fieldByName("RptTitle").asString(),
              "Custom Report on Town Band Contents Where Composer = Holst, Gustav Containing the Horn");
}

TEST_F(TfrmReportCriteriaTest, ListingPrintsTheChosenTitlesUnderTheirTitle)
{
    answerPrintOptions(5);
    answerCriteria(&holstOnly);
    answerPrintDialog(true);
    ASSERT_TRUE(print());
    EXPECT_EQ(opened, QStringList{pdf()});
    const QString text = pdfText(pdf());
    EXPECT_TRUE(text.contains("Custom Report on Town Band Contents Where Composer = Holst, Gustav"));
    EXPECT_TRUE(text.contains("The Planets"));
    EXPECT_FALSE(text.contains("Enigma Variations"));
}

TEST_F(TfrmReportCriteriaTest, CancelNoRowsAndAFailedBuildPrintNothing)
{
    // Cancel in Print Options: the criteria are never asked for.
    script.answerDialog([](QDialog&) { return QDialog::Rejected; });
    EXPECT_FALSE(print());
    // Only one dialog was shown, so the criteria dialog never opened.
    EXPECT_EQ(script.shown().size(), 1);

    // Cancel in the criteria: nothing built or printed.
    answerPrintOptions(5);
    answerCriteria(&holstOnly, false);
    EXPECT_FALSE(print());
    EXPECT_FALSE(QFileInfo::exists(dm->ResultsPath + "/SheetMusicMainResult.dat"));
    EXPECT_FALSE(QFileInfo::exists(pdf()));

    // A selection without rows.
    answerPrintOptions(5);
    answerCriteria([](QDialog& d) {
        holstOnly(d);
        // Typed after choosing Holst, this value matches no composer, so the build returns no
        // rows.
        child<QComboBox>(d, "cbFindFieldValue1")->setEditText("Nobody");
    });
    EXPECT_FALSE(print());
    EXPECT_EQ(script.lastMessage(), "No records found");
    EXPECT_FALSE(QFileInfo::exists(pdf()));

    // Results of an earlier run are there, then a build fails: its error is
    // shown and the older results are not printed.
    answerPrintOptions(5);
    answerCriteria(&holstOnly);
    answerPrintDialog(true);
    ASSERT_TRUE(print());
    // The first run's PDF is deleted so the later existence check shows whether the failing run
    // printed anything.
    ASSERT_TRUE(QFile::remove(pdf()));
    // Without lkParts, a build that uses part grouping fails.
    sql({"DROP TABLE lkParts"});
    script.clear();
    answerPrintOptions(5);
    answerCriteria([](QDialog& d) { child<QLineEdit>(d, "edPartGrouping")->setText("Brass"); });
    EXPECT_FALSE(print());
    // Exactly one message is shown, and it is the build error naming the table.
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].contains("lkParts", Qt::CaseInsensitive)) << script.messages()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf()));
    // opened still holds only the first run's PDF.
    EXPECT_EQ(opened.size(), 1);
}

} // namespace

// Runs outside the anonymous namespace but uses the same fixture.
TEST_F(TfrmReportCriteriaTest, AnUnreadableLastPlayedDateIsRefusedAndOkWaitsUntilItIsMended)
{
    TfrmReportCriteria d(*dm, "Town Band");
    d.show();
    QApplication::setActiveWindow(&d);
    child<QAbstractButton>(d, "cbLastPlayed")->click();
    auto* date = child<QDateEdit>(d, "dtpLastPlayed");
    date->setFocus(Qt::TabFocusReason);
    // 31 Feb doesn't exist, so the text can't become a date.
    typeOnKeyboard(date, "31 Feb 2024");
    // Neither a click on OK nor Enter (OK is the default button) takes it.
    QTest::mouseClick(child<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    QTest::keyClick(date, Qt::Key_Return);
    // Each rejected attempt shows the same message once, so two attempts give two identical
    // entries.
    EXPECT_EQ(script.messages(),
              QStringList(2, "\"31 Feb 2024\" is not a valid date. Type the day, month and year, for example 15 Mar 2025."));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.resultsBuilt());
    // Focus goes back to the date edit with the typed text unchanged, ready to be corrected.
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(date->findChild<QLineEdit*>()->text(), "31 Feb 2024");

    // Ctrl+A selects all of the text so the new date replaces it instead of being appended.
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    typeOnKeyboard(date, "29 Feb 2024");
    QTest::mouseClick(child<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(date->date(), QDate(2024, 2, 29));
}
