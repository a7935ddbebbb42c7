/*
 * Tests the window that lends a title's parts, checks them in and marks them lost, working against
 * the library data the lending fixture prepares. Each test queues answers on script for the
 * borrower chooser, message boxes, input boxes and dialogs before the click that asks for them,
 * then checks script.messages() and the stored rows. SetUp builds a fresh window after the base
 * fixture's SetUp, and TearDown destroys it before the base tears down. onOtherWorkstation is
 * given the full name of one of the two OtherWorkstation tests, whose changes to the shared data
 * this window must then cope with; their DISABLED_ prefix keeps gtest from running them on their
 * own.
 */
#include "LendingFixture.h"

#include "data/UnitUtilsTamblor.h"

#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/FieldText.h"
#include "dbwidgets/GridColumn.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/RecordViewPanel.h"
#include "lending/LoanService.h"
#include "lending/TfrmCheckedOutBT.h"
#include "lending/TfrmPartsRequested.h"
#include "common/ReportRunAnswers.h"
#include "dbwidgets/SharedActions.h"

#include <QAction>
#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>

namespace {

// The order of these names is the order of the "|"-joined values loansOf returns: in
// "Cello|Ricordi|30|2|2|…", Cello is the Part, Ricordi the Publisher, 30 the SectionOrdering, 2
// the CopyNum and 2 the BorrowerNum, and the empty slots are ReturnedDate and Missing.
const QStringList LoanFields{"Part",         "Publisher", "SectionOrdering", "CopyNum", "BorrowerNum",
                             "BorrowedDate", "DueDate",   "ReturnedDate",    "Missing", "MtceBy",
                             "MtceDate"};

// Presses the "Lost?" box of the window's current loan.
void pressLostBox(TfrmCheckedOutBT& window)
{
    dbw::DBGrid* grid = window.dbgrdSMCheckedOut;
    // The column is found by its field name, so the helper keeps working if the grid's columns are
    // reordered.
    const dbw::GridColumn& lost = grid->columns().at(grid->columnOf("Missing"));
    // A fatal assertion in a helper returns only from the helper, so a column with no press action
    // ends the press here and the calling test goes on to its own checks.
    ASSERT_TRUE(lost.onMousePress);
    EXPECT_TRUE(lost.onMousePress());
}

class TfrmCheckedOutBTTest : public LendingTest {
protected:
    // The window is built only after the base fixture has prepared the data, so it opens on the
    // state that fixture sets up.
    void SetUp() override
    {
        LendingTest::SetUp();
        window = std::make_unique<TfrmCheckedOutBT>();
    }

    // The window goes first, while everything the base fixture set up still exists.
    void TearDown() override
    {
        window.reset();
        LendingTest::TearDown();
    }

    // Moves the part table's current row, which is the part the single-part commands lend.
    void goToPart(const QString& part) { ASSERT_TRUE(dm->tbSheetMusicDetail->locate("Part", part)); }

    void pressLost() { pressLostBox(*window); }

    // Lends "Violin I" of Albinoni's concerto to Okafor, copy 1, due in 30 days.
    void lendViolin()
    {
        goToPart("Violin I");
        answerChooser("Okafor");
        window->btnCheckOutToClick();
        // Drops the messages the lend produced, so the caller's checks on script.messages() see
        // only what follows.
        script.clear();
    }

    std::unique_ptr<TfrmCheckedOutBT> window;
};

TEST_F(TfrmCheckedOutBTTest, LendsOnePartToTheChosenBorrower)
{
    // The window opens on Albinoni's title, which every loan below is checked against.
    EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger(), Albinoni);
    goToPart("Cello");
    answerChooser("Okafor");
    // The answers are used in the order the window asks: the Yes confirms the borrower, then copy
    // "2" and "14" days.
    script.answerMessage(platform::mbYes);
    script.answerInput(true, "2");
    script.answerInput(true, "14");
    window->btnCheckOutTo->click();

    EXPECT_EQ(script.messages(),
              QStringList{"You are lending the Cello part from Concerto in D to Daniel Okafor. Correct?"});
    // The chosen borrower is remembered in the session; Okafor is borrower 2, as the loan row
    // below also shows.
    EXPECT_EQ(workingSession().ChosenBorrowerNum, 2);
    // Borrowed today and due 14 days later; the empty ReturnedDate and Missing slots mark a new
    // loan, and MtceBy and MtceDate are stamped with the clerk and today.
    EXPECT_EQ(loansOf(Albinoni, LoanFields),
              QStringList{"Cello|Ricordi|30|2|2|" + day(0) + "|" + day(14) + "||" + "|clerk|" + day(0)});
    // The loan list of the title shows the new loan as its current row, with its borrower.
    EXPECT_EQ(dm->tbSMCheckedOut->recordCount(), 1);
    EXPECT_EQ(dm->tbSMCheckedOut->fieldByName("Part").asString(), "Cello");
    EXPECT_EQ(dm->tbBorrowersResult->fieldByName("LastName").asString(), "Okafor");
}

// A borrower added in the chooser is named under "Checked out to:" at once, not
// only after the window is opened again.
TEST_F(TfrmCheckedOutBTTest, ABorrowerAddedInTheChooserIsNamedForTheLoan)
{
    goToPart("Cello");
    // Runs inside the open chooser: it posts a new borrower and presses OK, so the borrower the
    // window then names must be one it did not know when it opened.
    script.answerDialog([this](QDialog& d) {
        auto& chooser = dynamic_cast<TfrmChooseBorrower&>(d);
        db::Table& borrowers = *dm->tbBorrowers;
        borrowers.append();
        borrowers.fieldByName("BorrowerNum").setValue(NextBorrowerNum());
        borrowers.fieldByName("FirstName").setValue("Anna");
        borrowers.fieldByName("LastName").setValue("Berg");
        borrowers.fieldByName("Active").setValue(true);
        borrowers.post();
        chooser.btnOK->click();
        return chooser.result();
    });
    script.answerMessage(platform::mbYes);
    script.answerInput(true, "1");
    script.answerInput(true, "14");
    window->btnCheckOutTo->click();

    ASSERT_EQ(dm->tbSMCheckedOut->recordCount(), 1);
    EXPECT_EQ(dm->tbBorrowersResult->fieldByName("LastName").asString(), "Berg");
    EXPECT_EQ(dm->tbBorrowersResult->fieldByName("FirstName").asString(), "Anna");
}

// Each case gives the copy and days answers, each as whether OK was pressed and the text typed,
// together with the copy number, due offset and messages expected.
TEST_F(TfrmCheckedOutBTTest, InputBoxesGiveTheirDefaultsOnCancelAndOnBadNumbers)
{
    struct Case {
        std::pair<bool, QString> copy, days;
        QString copyNum;
        int dueIn;
        QStringList messages;
    };
    const QString invalidDays = "Invalid number of days. Defaulting to 30.";
    // Traced: Cancel on both gives copy "1" and 30 days; "abc" gives copy "0" and 30 days with a
    // message for each; " 7 " is read as 7 and "0" days makes it due today; "-2" days is taken as
    // it is; 99999999999 is too large to be read and gives copy "0", and 9999999 days also falls
    // back to 30, each with its message.
    const QList<Case> cases{
        {{false, {}}, {false, {}}, "1", 30, {}},
        {{true, "abc"}, {true, "abc"}, "0", 30, {"Invalid number", invalidDays}},
        {{true, " 7 "}, {true, "0"}, "7", 0, {}},
        {{true, "3"}, {true, "-2"}, "3", -2, {}},
        {{true, "99999999999"}, {true, "9999999"}, "0", 30, {"Invalid number", invalidDays}},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy.second.toStdString() + " / " + c.days.second.toStdString());
        script.clear();
        answerChooser("Okafor");
        script.answerMessage(platform::mbYes);
        script.answerInput(c.copy.first, c.copy.second);
        script.answerInput(c.days.first, c.days.second);
        window->btnCheckOutToClick();
        // The first message is the confirmation question, so only what comes after it is compared.
        EXPECT_EQ(script.messages().mid(1), c.messages);
        // Every case adds a loan and the window's current row is the new one, so the count grows
        // by one each pass and the fields read below belong to this case's loan.
        ASSERT_EQ(dm->tbSMCheckedOut->recordCount(), ++made);
        EXPECT_EQ(dm->tbSMCheckedOut->fieldByName("CopyNum").asString(), c.copyNum);
        EXPECT_EQ(dm->tbSMCheckedOut->fieldByName("DueDate").asDate(), QDate::currentDate().addDays(c.dueIn));
    }
}

TEST_F(TfrmCheckedOutBTTest, RefusedLendsMakeNoLoan)
{
    // No borrower chosen yet in the run, a number that names nobody, and a No.
    struct Case {
        const char* what;
        int chosen;
        bool chooseOkafor;
        int answer;
        QStringList messages;
    };
    // A borrower number of -1 leaves none chosen and 99 names nobody; in both, an empty chooser
    // answer chooses no one.
    const QList<Case> cases{
        {"none chosen", -1, false, platform::mbYes, {"Action cancelled."}},
        {"no such borrower", 99, false, platform::mbYes, {"Action cancelled."}},
        {"answered No", -1, true, platform::mbNo,
         {"You are lending ALL PARTS from Concerto in D to Daniel Okafor. Correct?", "Action cancelled."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool all : {false, true}) {
            script.clear();
            // Set before every click, because a lend that does go through leaves its borrower as
            // the session's choice.
            workingSession().ChosenBorrowerNum = c.chosen;
            answerChooser(c.chooseOkafor ? "Okafor" : "");
            script.answerMessage(c.answer);
            all ? window->btnCheckOutAllPartsToClick() : window->btnCheckOutToClick();
            EXPECT_EQ(script.messages().last(), "Action cancelled.");
            // The whole message list is compared only for the all-parts lend; for one part only
            // the final "Action cancelled." is checked.
            if (all) EXPECT_EQ(script.messages(), c.messages);
            // Each refusal, for one part or for all, must leave the title with no loan at all.
            EXPECT_TRUE(loansOf(Albinoni, {"Part"}).isEmpty());
        }
    }
}

TEST_F(TfrmCheckedOutBTTest, LendsAllPartsOfATitleInOneGo)
{
    answerChooser("Lindqvist");
    script.answerMessage(platform::mbYes);
    // No copy or days are asked for here: every part gets the same due date, one month ahead.
    window->btnCheckOutAllPartsTo->click();

    const QString due = LoanService::monthAhead(QDate::currentDate()).toString(Qt::ISODate);
    EXPECT_EQ(loansOf(Albinoni, {"Part", "SectionOrdering", "CopyNum", "BorrowerNum", "BorrowedDate", "DueDate", "MtceBy"}),
              (QStringList{"Viola|1|1|1|" + day(0) + "|" + due + "|clerk",
                           "Violin I|10|4|1|" + day(0) + "|" + due + "|clerk",
                           "Cello|30|2|1|" + day(0) + "|" + due + "|clerk"}));
    EXPECT_EQ(script.messages(), QStringList{"You are lending ALL PARTS from Concerto in D to Maja Lindqvist. Correct?"});
}

TEST(LoanServiceTest, AMonthAheadKeepsTheDayOrTakesTheMonthsLastDay)
{
    // A month after Jan 31 is Feb 28 in 2027 but Feb 29 in the leap year 2028; Dec 15 moves into
    // the next year, and Mar 31 falls back to Apr 30.
    const QList<std::pair<QDate, QDate>> cases{{{2027, 1, 31}, {2027, 2, 28}},
                                               {{2028, 1, 31}, {2028, 2, 29}},
                                               {{2026, 12, 15}, {2027, 1, 15}},
                                               {{2027, 3, 31}, {2027, 4, 30}}};
    for (const auto& [from, to] : cases) EXPECT_EQ(LoanService::monthAhead(from), to) << from.toString().toStdString();
}

TEST_F(TfrmCheckedOutBTTest, ChecksAPartInOnceAndTheFilterDecidesWhetherItStays)
{
    lendViolin();
    // A check-in stamps today's date and the clerk, and asks nothing.
    window->btnCheckPartIn->click();
    EXPECT_EQ(loansOf(Albinoni, {"ReturnedDate", "MtceBy"}), QStringList{day(0) + "|clerk"});
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(dm->tbSMCheckedOut->recordCount(), 0);   // under "Current" it leaves the list
    // Switching to All shows returned loans again, so the one just checked in can be checked in a
    // second time.
    window->rbAll->click();
    EXPECT_EQ(dm->tbSMCheckedOut->recordCount(), 1);

    // A loan returned earlier keeps its first date, and the librarian is told it.
    dm->tbSMCheckedOut->edit();
    // An earlier return date is written straight into the loan, so the second check-in meets a
    // loan that is already back.
    dm->tbSMCheckedOut->fieldByName("ReturnedDate").setAsDate(QDate(2026, 1, 5));
    dm->tbSMCheckedOut->post();
    window->btnCheckPartIn->click();
    EXPECT_EQ(loansOf(Albinoni, {"ReturnedDate"}), QStringList{"2026-01-05"});
    // The date is formatted with fieldText, the same way the window formats it, so the expected
    // text does not depend on the date format in use.
    EXPECT_EQ(script.messages(), QStringList{"This part was already checked in on "
                                             + dbw::fieldText(db::FieldType::Date, QDate(2026, 1, 5)) + "."});
}

TEST_F(TfrmCheckedOutBTTest, MarkLostStoresTheMarkAndThePartsCountsTogether)
{
    lendViolin();
    const QString question = "You want to mark the Violin I from Concerto in D that was lent to Daniel Okafor as lost. Correct?";
    // Reads the stored part row directly, not through the window's tables; reference number 50 is
    // Albinoni's title, as the report checks below also show.
    const QString partSql = "select * from SheetMusicDetail where ReferenceNum = 50 and Part = 'Violin I'";
    const QStringList counts{"NumOfCopies", "NumOfCopiesMissing"};

    // A No leaves the loan unmarked and the counts at four owned and none missing.
    script.answerMessage(platform::mbNo);
    pressLost();
    EXPECT_EQ(script.messages(), QStringList{question});
    EXPECT_EQ(loansOf(Albinoni, {"Missing"}), QStringList{""});
    EXPECT_EQ(libraryRows(partSql, counts), QStringList{"4|0"});

    script.clear();
    script.answerMessage(platform::mbYes);
    // A Yes moves one copy from owned to missing: 4|0 becomes 3|1.
    pressLost();
    EXPECT_EQ(script.messages(), QStringList{question});
    // Stored at once, together: nothing is left pending for a Cancel to undo half of.
    EXPECT_EQ(dm->tbSMCheckedOut->state(), db::DataSetState::Browse);
    EXPECT_EQ(loansOf(Albinoni, {"Missing"}), QStringList{"True"});
    EXPECT_EQ(libraryRows(partSql, counts), QStringList{"3|1"});
    // The window's own part row shows the new count too, not only the stored one.
    EXPECT_EQ(dm->tbSheetMusicDetail->fieldByName("NumOfCopies").asInteger(), 3);

    // Pressing on a box that shows lost asks nothing and counts nothing.
    script.clear();
    // The loan now reads as lost, so the press neither asks again nor counts another copy.
    pressLost();
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(libraryRows(partSql, counts), QStringList{"3|1"});
}

// Both workstations show the loan as not lost and both librarians answer Yes: the
// copy is counted once, and the second is told why nothing more was counted.
TEST_F(TfrmCheckedOutBTTest, ALoanMarkedLostOnAnotherWorkstationIsCountedOnce)
{
    lendViolin();
    // The other workstation marks the same loan lost first, so the stored counts are already 3|1
    // before this window acts.
    onOtherWorkstation("OtherWorkstation.DISABLED_MarksTheViolinLost");
    const QString partSql = "select * from SheetMusicDetail where ReferenceNum = 50 and Part = 'Violin I'";
    ASSERT_EQ(libraryRows(partSql, {"NumOfCopies", "NumOfCopiesMissing"}), QStringList{"3|1"});

    ASSERT_FALSE(dm->tbSMCheckedOut->fieldByName("Missing").asBoolean());   // as this window last read it
    script.answerMessage(platform::mbYes);
    pressLost();
    EXPECT_EQ(script.messages(),
              (QStringList{"You want to mark the Violin I from Concerto in D that was lent to Daniel Okafor as lost. Correct?",
                           "This part was already marked lost on another workstation."}));
    EXPECT_EQ(libraryRows(partSql, {"NumOfCopies", "NumOfCopiesMissing"}), QStringList{"3|1"});
    // The other workstation's stamp stays, so this window did not write the loan again.
    EXPECT_EQ(loansOf(Albinoni, {"Missing", "MtceBy"}), QStringList{"True|other"});
    // The window shows what is stored: the loan lost, the part three copies and one missing.
    EXPECT_EQ(dm->tbSMCheckedOut->state(), db::DataSetState::Browse);
    // After refusing, the window rereads the loan and the part, so it matches the stored row.
    EXPECT_TRUE(dm->tbSMCheckedOut->fieldByName("Missing").asBoolean());
    EXPECT_EQ(dm->tbSheetMusicDetail->fieldByName("NumOfCopies").asInteger(), 3);
    EXPECT_EQ(dm->tbSheetMusicDetail->fieldByName("NumOfCopiesMissing").asInteger(), 1);
}

// A loan this window still shows as out, returned meanwhile on another workstation,
// keeps the date it was returned on there.
TEST_F(TfrmCheckedOutBTTest, ALoanReturnedElsewhereKeepsItsDate)
{
    lendViolin();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    // Writes the return date to the stored row only; this window still holds the loan with no
    // date.
    storeDateElsewhere("SMCheckedOut", "Violin I", "ReturnedDate", yesterday);
    ASSERT_TRUE(dm->tbSMCheckedOut->fieldByName("ReturnedDate").isNull());   // as this window last read it
    // Check-in must read the stored row, see it already returned, and keep yesterday's date rather
    // than stamping today's.
    window->btnCheckPartInClick();
    EXPECT_EQ(script.messages(), QStringList{"This part was already checked in on "
                                             + dbw::fieldText(db::FieldType::Date, yesterday) + "."});
    EXPECT_EQ(loansOf(Albinoni, {"ReturnedDate"}), QStringList{yesterday.toString(Qt::ISODate)});
    EXPECT_EQ(dm->tbSMCheckedOut->state(), db::DataSetState::Browse);
}

// This workstation lists two loans, the violin's current; the other checks the cello
// in. A click on the cello's row says in plain words what happened and lists the
// loans as they now are, the violin's still current.
TEST_F(TfrmCheckedOutBTTest, AClickOnALoanReturnedElsewhereSaysSoAndListsTheLoansAsTheyAre)
{
    for (const char* part : {"Cello", "Violin I"}) {
        goToPart(part);
        answerChooser("Okafor");
        window->btnCheckOutToClick();
    }
    script.clear();
    // The window is sized, shown and put on the loans page, and events are processed, so the grid
    // has laid-out rows and visualRect gives the real place of a cell.
    window->resize(1448, 908);
    window->show();
    window->PageControl1->setCurrentWidget(window->tsCheckedOut);
    QApplication::processEvents();
    dbw::DBGrid* grid = window->dbgrdSMCheckedOut;
    // Row 1 is the cello and the current row is 0, the violin, so the click below moves to a row
    // that is no longer current.
    ASSERT_EQ(grid->model()->rowCount(), 2);
    ASSERT_EQ(grid->value(1, "Part").toString(), "Cello");
    ASSERT_EQ(grid->currentRow(), 0);
    onOtherWorkstation("OtherWorkstation.DISABLED_ChecksTheCelloIn");

    // Clicks the middle of the cello's due date cell, not the Lost box, so the click only selects
    // the row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, grid->columnOf("DueDate"))).center());
    EXPECT_EQ(script.messages(), QStringList{"This row was changed or removed at another workstation. "
                                             "The list now shows the rows as they are."});
    // Under the Current filter the returned cello is gone, and both the grid and the loan table
    // keep the violin as the current row.
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->value(0, "Part").toString(), "Violin I");
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(dm->tbSMCheckedOut->fieldByName("Part").asString(), "Violin I");
}

TEST_F(OtherWorkstation, DISABLED_ChecksTheCelloIn)
{
    // A window of its own, on the same shared data the main test is using.
    TfrmCheckedOutBT window;
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", Albinoni));
    ASSERT_TRUE(dm->tbSMCheckedOut->locate("Part", "Cello"));
    window.btnCheckPartIn->click();
    // Only the cello may read as returned; the violin lent in the main test stays out.
    EXPECT_EQ(libraryRows("select * from SMCheckedOut where ReturnedDate is not null", {"Part"}),
              QStringList{"Cello"});
}

TEST_F(OtherWorkstation, DISABLED_MarksTheViolinLost)
{
    TfrmCheckedOutBT window;
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", Albinoni));
    ASSERT_TRUE(dm->tbSMCheckedOut->locate("Part", "Violin I"));
    script.answerMessage(platform::mbYes);
    pressLostBox(window);
    // Only the confirmation question is shown, so this window marked the loan lost without being
    // told of any earlier mark.
    EXPECT_EQ(script.messages().size(), 1);
}

TEST_F(TfrmCheckedOutBTTest, LostCopiesCountFromEmptyCountsAndHaveNoLowerBound)
{
    // The viola's counts are empty: one copy owned, none missing, then below zero.
    for (const QString& expected : {"0|1", "-1|2"}) {
        // Each pass lends another viola and marks that loan lost, so the second pass counts a
        // second loss against the same part row.
        goToPart("Viola");
        answerChooser("Okafor");
        window->btnCheckOutToClick();
        script.answerMessage(platform::mbYes);
        pressLost();
        // Empty counts are read as one copy owned and none missing, so the first loss gives 0|1
        // and the second goes below zero to -1|2.
        EXPECT_EQ(libraryRows("select * from SheetMusicDetail where ReferenceNum = 50 and Part = 'Viola'",
                       {"NumOfCopies", "NumOfCopiesMissing"}),
                  QStringList{expected});
    }
}

TEST_F(TfrmCheckedOutBTTest, AMarkThatCannotCountTheCopyIsNotStoredEither)
{
    lendViolin();
    // Another workstation is editing the part row the lost copy belongs to.
    auto held = holdPartRow("Violin I");

    script.answerMessage(platform::mbYes);
    // The press runs inside guarded, which is expected to report a failure here because the part
    // row cannot be changed.
    EXPECT_FALSE(platform::guarded([&] { pressLost(); }));
    EXPECT_EQ(script.messages().size(), 2);   // the question, then the lock's message
    // Neither the mark nor the counts were stored, and the loan table is not left in edit with the
    // mark pending.
    EXPECT_EQ(loansOf(Albinoni, {"Missing"}), QStringList{""});
    EXPECT_EQ(dm->tbSMCheckedOut->state(), db::DataSetState::Browse);
    EXPECT_FALSE(dm->tbSMCheckedOut->fieldByName("Missing").asBoolean());
}

TEST_F(TfrmCheckedOutBTTest, TheRecordViewCannotSetLostAroundTheCommand)
{
    lendViolin();
    // With auto-edit on, a click in a data control puts the table into edit mode by itself.
    dm->dsSMCheckedOut->setAutoEdit(true);   // as a library whose settings edit automatically
    bool shown = false;
    script.answerDialog([&shown](QDialog& d) {
        // Finds the Lost checkbox in the record view opened from the grid, clicks it and accepts
        // the dialog, the path the command does not guard.
        auto* lost = qobject_cast<QCheckBox*>(dynamic_cast<dbw::RecordViewDialog&>(d).panel()->control("Missing"));
        shown = lost != nullptr;
        if (lost) lost->click();
        return int(QDialog::Accepted);
    });
    window->dbgrdSMCheckedOut->cornerButton()->click();
    EXPECT_TRUE(shown);
    // The loan stays unmarked, so accepting the record view stored no lost mark.
    EXPECT_EQ(loansOf(Albinoni, {"Missing"}), QStringList{""});
}

TEST_F(TfrmCheckedOutBTTest, OverdueDueDatesShowBoldAndRed)
{
    // Days from today (none: no due date), and whether that is overdue.
    const QList<std::pair<std::optional<int>, bool>> cases{{-1, true}, {0, false}, {5, false}, {std::nullopt, true}};
    dbw::DBGrid* grid = window->dbgrdSMCheckedOut;
    const int due = grid->columnOf("DueDate");
    const int part = grid->columnOf("Part");
    lendViolin();
    for (const auto& [days, overdue] : cases) {
        // 9999 only labels the case with no due date in the trace.
        SCOPED_TRACE(days.value_or(9999));
        dbw::CellStyle style;
        QDate today;
        // If midnight passes between reading today and reading the style, the case is done again,
        // so the date set and the date it is compared with are the same day.
        do {   // set and shown on one day, even in a run that crosses midnight
            today = QDate::currentDate();
            dm->tbSMCheckedOut->edit();
            dm->tbSMCheckedOut->fieldByName("DueDate").setValue(days ? QVariant(today.addDays(*days)) : QVariant());
            dm->tbSMCheckedOut->post();
            style = grid->cellStyle(0, due);
        } while (today != QDate::currentDate());
        EXPECT_EQ(style.font.bold(), overdue);
        EXPECT_EQ(style.foreground == QColor(Qt::red), overdue);
        // Only the due date cell gets the style, never the part cell.
        EXPECT_FALSE(grid->cellStyle(0, part).font.bold());
    }
}

TEST_F(TfrmCheckedOutBTTest, EditStampsAtOnceAndPostStampsAChange)
{
    lendViolin();
    db::Table& loans = *dm->tbSMCheckedOut;
    workingSession().CurrentUserName = "librarian";
    // Pressing Edit stores the stamp at once, before any field changes, with the user in the
    // session at that moment.
    window->dbNavSMCheckedOut->press(window->dbNavSMCheckedOut->button(dbw::NavButton::Edit));
    EXPECT_EQ(loans.state(), db::DataSetState::Edit);
    EXPECT_EQ(loansOf(Albinoni, {"MtceBy"}), QStringList{"librarian"});   // stored before any change

    workingSession().CurrentUserName = "assistant";
    loans.fieldByName("CopyNum").setAsInteger(5);
    // The post stamps again with whoever is the user then, together with the changed copy number.
    window->dbNavSMCheckedOut->press(window->dbNavSMCheckedOut->button(dbw::NavButton::Post));
    EXPECT_EQ(loansOf(Albinoni, {"CopyNum", "MtceBy"}), QStringList{"5|assistant"});
}

TEST_F(TfrmCheckedOutBTTest, ClosingLeavesTheLoanFilterForTheNextWindow)
{
    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "All" : "Current");
        (all ? window->rbAll : window->rbCurrent)->click();
        // Closing must close the loan table but leave the "Current" filter text on it, with
        // filtering on only if Current was chosen, the BySection index and no master, ready for
        // the next window.
        window->Exit1->trigger();
        EXPECT_FALSE(dm->tbSMCheckedOut->isActive());
        EXPECT_EQ(dm->tbSMCheckedOut->filter(), "ReturnedDate = NULL");
        EXPECT_EQ(dm->tbSMCheckedOut->filtered(), !all);
        EXPECT_EQ(dm->tbSMCheckedOut->indexName(), "BySection");
        EXPECT_EQ(dm->tbSMCheckedOut->masterSource(), nullptr);
        EXPECT_FALSE(dm->tbBorrowersResult->isActive());
        // The closed window is replaced with a fresh one for the next pass.
        window = std::make_unique<TfrmCheckedOutBT>();
    }
}

// A list narrowed through its Filter dialog shows every row again in the next
// window: the lending and request windows leave no filter on titles or parts.
TEST_F(TfrmCheckedOutBTTest, FiltersSetInTheListsEndWithTheWindow)
{
    // The fixture's window is destroyed first, so each window made below is the only one open.
    window.reset();
    struct Lists {
        std::unique_ptr<QDialog> form;
        dbw::DBNavigator* titles;
        dbw::DBNavigator* parts;
        QAction* exit;
    };
    // Both windows are owned through a QDialog pointer; each factory takes its navigators and exit
    // action before moving the window in, and those pointers stay valid because only the owning
    // pointer moves, not the window.
    const std::function<Lists()> windows[] = {
        [] {
            auto w = std::make_unique<TfrmCheckedOutBT>();
            Lists l{nullptr, w->wwDBNavigator1, w->dbNavSheetMusicDetail, w->Exit1};
            l.form = std::move(w);
            return l;
        },
        [] {
            auto w = std::make_unique<TfrmPartsRequested>();
            Lists l{nullptr, w->wwDBNavigator1, w->dbNavSheetMusicDetail, w->Exit1};
            l.form = std::move(w);
            return l;
        }};
    for (const auto& make : windows) {
        Lists w = make();
        SCOPED_TRACE(w.form->metaObject()->className());
        // The filter dialogs are answered in the order they open: titles containing "Concerto in
        // D", then parts containing "Violin".
        answerFilterContains("Title", "Concerto in D");
        w.titles->press(w.titles->button(dbw::NavButton::Filter));
        answerFilterContains("Part", "Violin");
        w.parts->press(w.parts->button(dbw::NavButton::Filter));
        EXPECT_EQ(dm->tbSheetMusicMain->recordCount(), 1);
        w.exit->trigger();
        // After the window closes, neither the title list nor the part list keeps a user filter.
        EXPECT_TRUE(dm->tbSheetMusicMain->userFilter().isEmpty());
        EXPECT_TRUE(dm->tbSheetMusicDetail->userFilter().isEmpty());
    }
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();
}

TEST_F(TfrmCheckedOutBTTest, PrintItemsReportTheCurrentTitleAndLeaveTheBorrowerPanel)
{
    QLabel banner("City Band");
    // The banner supplies the band name in the report titles and must be cleared before the local
    // label is destroyed.
    sharedActions().lblBanner = &banner;
    lendViolin();
    // The number of borrowers shown before printing, which each report must leave the same.
    const int shownBorrowers = dm->tbBorrowersResult->recordCount();
    ASSERT_TRUE(dm->tbBorrowersResult->isActive());

    const struct {
        QAction* item;
        QString sqlFile;
        QString reportTitle;
    } cases[] = {
        {window->ItemsCheckedOutforthisTitle1, "CheckedOutBTMaster.sql",
         "Parts Checked Out of City Band for Concerto in D by Albinoni, Tomaso"},
        {window->ItemsOverdueforthisTitle1, "OverdueBTMain.sql",
         "Parts Overdue for Concerto in D by Albinoni, Tomaso from City Band"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqlFile.toStdString());
        report_answers::answerPrintOptions(script, 5);
        report_answers::answerPrintDialog(script, false);
        c.item->trigger();
        QFile sql(dm->ResultsPath + "/" + c.sqlFile);
        ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
        // The query written for the report selects only the current title.
        EXPECT_TRUE(QString::fromUtf8(sql.readAll()).contains("ReferenceNum = 50"));
        EXPECT_EQ(report_answers::resultRows(dm->dbTamblorMainResults, "SheetMusicMainResult", {"ReferenceNum", "RptTitle"}),
                  QStringList{"50|" + c.reportTitle});
        // Printing must not close or change the borrower panel the window shows.
        EXPECT_TRUE(dm->tbBorrowersResult->isActive());
        EXPECT_EQ(dm->tbBorrowersResult->recordCount(), shownBorrowers);
    }
    EXPECT_EQ(report_answers::resultRows(dm->dbTamblorMainResults, "SMCheckedOutResult", {"Part", "BorrowerNum"}), QStringList{});   // due in 30 days
    // sharedActions() is still there after this test, so it must not keep pointing at the local
    // banner.
    sharedActions().lblBanner = nullptr;
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();
}

} // namespace
