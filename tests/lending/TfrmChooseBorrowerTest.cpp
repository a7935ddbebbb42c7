/*
 * Tests for the borrower chooser dialog, run on the lending fixture's borrowers plus one inactive
 * borrower, Adler, number 7. Each test drives the dialog through its radio buttons, navigator,
 * grid, keys and buttons. It then checks the chosen borrower kept in the working session and the
 * Borrowers rows stored in the library database. SetUp appends Adler before the dialog is built,
 * and TearDown destroys the dialog before the fixture's own teardown, the reverse order.
 */
#include "LendingFixture.h"

#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"

#include <QKeyEvent>
#include <functional>

namespace {

class TfrmChooseBorrowerTest : public LendingTest {
protected:
    void SetUp() override
    {
        LendingTest::SetUp();
        // Appended before the chooser exists, so its first listing already includes Adler; being
        // inactive, he is counted only under "Show all" (2 rows versus 3).
        setup::appendRows(*dm->dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                          {{7, "Adler", "Ruth", false}});
        chooser = std::make_unique<TfrmChooseBorrower>();
    }

    void TearDown() override
    {
        chooser.reset();
        LendingTest::TearDown();
    }

    db::Table& borrowers() { return *dm->tbBorrowers; }
    // Presses the navigator's New button, which appends a borrower row ready for typing.
    void pressNew() { chooser->dbNavBorrowers->press(chooser->dbNavBorrowers->button("nbNew")); }
    QStringList chosen() const
    {
        const WorkingSession& s = workingSession();
        // The number is turned into text so that one comparison checks number and both names; a
        // session with nobody chosen reads {"-1", "", ""}.
        return {QString::number(s.ChosenBorrowerNum), s.ChosenBorrowerLastName, s.ChosenBorrowerFirstName};
    }

    std::unique_ptr<TfrmChooseBorrower> chooser;
};

TEST_F(TfrmChooseBorrowerTest, ListsActiveBorrowersUntilShowAllAndLeavesTheTableUnfiltered)
{
    EXPECT_TRUE(chooser->rbShowOnlyActive->isChecked());
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 2);
    chooser->rbShowAll->click();
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(borrowers().fieldByName("LastName").asString(), "Adler");   // listed by name
    // Going back to active-only moves the current row off Adler, so OK below chooses Lindqvist,
    // the first active borrower by name.
    chooser->rbShowOnlyActive->click();
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 2);

    chooser->btnOK->click();
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    EXPECT_EQ(chosen(), (QStringList{"1", "Lindqvist", "Maja"}));
    // After OK the borrower table is closed and carries no filter, whichever radio button was last
    // used.
    EXPECT_FALSE(borrowers().isActive());
    EXPECT_FALSE(borrowers().filtered());
}

TEST_F(TfrmChooseBorrowerTest, NewBorrowersTakeTheNextNumbersAndTheLastIsChosenOnceSaved)
{
    pressNew();
    borrowers().fieldByName("LastName").setValue("Berg");
    pressNew();   // the first one is saved with what was typed
    // The first new borrower took 3, so the second takes 4, although Adler already holds 7.
    EXPECT_EQ(borrowers().fieldByName("BorrowerNum").asInteger(), 4);
    borrowers().fieldByName("LastName").setValue("Cole");
    borrowers().fieldByName("FirstName").setValue("Ada");
    chooser->btnOK->click();

    EXPECT_EQ(chosen(), (QStringList{"4", "Cole", "Ada"}));
    // The bounds skip the fixture's borrowers 1 and 2 and Adler's 7, leaving only the two new
    // rows; Active and MtceDate were never typed, yet they are stored as True and today.
    EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum > 2 and BorrowerNum < 7 order by BorrowerNum",
                   {"BorrowerNum", "LastName", "Active", "MtceDate"}),
              (QStringList{"3|Berg|True|" + day(0), "4|Cole|True|" + day(0)}));
}

TEST_F(TfrmChooseBorrowerTest, CancelKeepsTheEarlierChoiceAndSavesATypedBorrower)
{
    WorkingSession& s = workingSession();
    s.ChosenBorrowerNum = 2;
    s.ChosenBorrowerLastName = "Okafor";
    s.ChosenBorrowerFirstName = "Daniel";
    pressNew();
    borrowers().fieldByName("LastName").setValue("Berg");
    // Button2 is Cancel: the dialog is rejected, the session keeps Okafor, and the typed Berg is
    // still stored as number 3.
    chooser->Button2->click();
    EXPECT_EQ(chooser->result(), QDialog::Rejected);
    EXPECT_EQ(chosen(), (QStringList{"2", "Okafor", "Daniel"}));
    EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum = 3", {"LastName"}), QStringList{"Berg"});
    EXPECT_FALSE(borrowers().isActive());
}

TEST_F(TfrmChooseBorrowerTest, ADoubleClickChoosesTheRowAndCloses)
{
    ASSERT_TRUE(borrowers().locate("LastName", "Okafor"));
    // A double click on the grid acts as OK on the row that locate made current.
    chooser->wwDBGrid1->onDoubleClick();
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    EXPECT_EQ(chosen(), (QStringList{"2", "Okafor", "Daniel"}));
}

// Cancel, Esc (also in a cell being typed into) and the close box always leave: a
// borrower being typed is saved, or, when it cannot be, dropped after the engine's
// message. OK alone refuses to choose a borrower that cannot be saved.
TEST_F(TfrmChooseBorrowerTest, CancelEscAndTheCloseBoxAlwaysLeave)
{
    // Each way of leaving is a lambda on the dialog, so the same checks run for every way.
    const std::pair<const char*, std::function<void(TfrmChooseBorrower&)>> ways[] = {
        {"Cancel", [](TfrmChooseBorrower& c) { c.Button2->click(); }},
        {"Esc in the cell", [](TfrmChooseBorrower& c) { QTest::keyClick(c.wwDBGrid1->cellEditor(), Qt::Key_Escape); }},
        {"Esc on the grid", [](TfrmChooseBorrower& c) { QTest::keyClick(c.wwDBGrid1, Qt::Key_Escape); }},
        {"the close box", [](TfrmChooseBorrower& c) { c.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        // When a round is not saveable, the typed row is given number 1, which Lindqvist already
        // holds, so posting it fails.
        for (const bool saveable : {true, false}) {
            SCOPED_TRACE(std::string(way) + (saveable ? ", saveable" : ", number taken"));
            script.clear();
            // A fresh, shown dialog each round, with an empty message script, keeps one round's
            // result, visibility and message count out of the next.
            chooser.reset();
            chooser = std::make_unique<TfrmChooseBorrower>();
            chooser->show();
            pressNew();
            const int number = borrowers().fieldByName("BorrowerNum").asInteger();
            if (!saveable) borrowers().fieldByName("BorrowerNum").setValue(1);   // Lindqvist's
            // The name carries the number so each stored row can be found; for example, the Cancel
            // rounds store Typed3 as 3, then type Typed4, which is not stored, and the next
            // saveable round stores Typed4 as 4.
            const QString name = QString("Typed%1").arg(number);
            typeInCell(chooser->wwDBGrid1, "LastName", name);
            if (!saveable) {
                // OK on a row that cannot be saved shows one message and leaves the dialog open.
                chooser->btnOK->click();
                EXPECT_TRUE(chooser->isVisible());
                EXPECT_EQ(script.messages().size(), 1);
            }
            leave(*chooser);
            EXPECT_FALSE(chooser->isVisible());
            EXPECT_EQ(chooser->result(), QDialog::Rejected);
            EXPECT_EQ(chosen(), (QStringList{"-1", "", ""}));
            EXPECT_FALSE(borrowers().isActive());
            EXPECT_EQ(libraryRows("select * from Borrowers where LastName = '" + name + "'", {"BorrowerNum"}),
                      saveable ? QStringList{QString::number(number)} : QStringList{});
            // A round that is not saveable ends with two messages: OK's refusal and the one shown
            // while leaving drops the row.
            EXPECT_EQ(script.messages().size(), saveable ? 0 : 2);
        }
    }
}

// "Show all" lists every borrower, also after the Filter dialog narrowed the list.
TEST_F(TfrmChooseBorrowerTest, ShowAllClearsTheFilterDialogsFilter)
{
    // Scripts the Filter dialog's answer as LastName containing "Ok", which leaves only Okafor
    // listed.
    answerFilterContains("LastName", "Ok");
    chooser->dbNavBorrowers->press(chooser->dbNavBorrowers->button(dbw::NavButton::Filter));
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 1);
    chooser->rbShowAll->click();
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 3);
    chooser->Button2->click();
    // Cancelling afterwards leaves no filter from the Filter dialog on the table.
    EXPECT_TRUE(borrowers().userFilter().isEmpty());
}

TEST_F(TfrmChooseBorrowerTest, TheGridTakesNoKeyboardInsert)
{
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    // handleGridKey returns false for Insert, and the table stays in Browse with no row added.
    EXPECT_FALSE(chooser->wwDBGrid1->handleGridKey(&insert));
    EXPECT_EQ(borrowers().state(), db::DataSetState::Browse);
}

} // namespace
