/*
 * Checks that deleting a borrower who still has parts out or requested is refused on each delete
 * path of the lending window and the borrower chooser, while a borrower with only returned loans
 * is deleted. The fixture adds two borrowers and makes their loans through the loan service. Each
 * path answers the confirmation with OK through the scripted message box, and the test compares
 * the recorded messages and the table contents afterwards.
 */
#include "LendingFixture.h"

#include "common/LoansThroughService.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/NavigatorButton.h"
#include "lending/TfrmCheckedOutBB.h"
#include "lending/TfrmChooseBorrower.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <functional>

namespace {

// Nakamura (3) has all three parts of Albinoni's concerto out and asked for the cello
// again; Varga (4) had a part lent and one delivered, both returned.
class BorrowerDeleteTest : public LendingTest {
protected:
    void SetUp() override
    {
        LendingTest::SetUp();
        setup::appendRows(*dm->dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                          {{3, "Nakamura", "Aiko", true}, {4, "Varga", "Zsofia", true}});
        // These counts are the ones the refusal message must repeat: 3 parts out and 1 requested
        // for borrower 3.
        withLoanService(*dm, [this](LoanService& loans) {
            EXPECT_EQ(loans.lendAllParts(Albinoni, 3), 3);
            EXPECT_EQ(loans.requestPart({Albinoni, "Cello", "Ricordi", 30, 2}, 3), 1);
            lendAndBringBack(loans, *dm, {Albinoni, "Viola", "Ricordi", 1, 1}, 4);
        });
    }

    void TearDown() override
    {
        // Dropped before the base teardown, so the window does not outlive what that teardown
        // removes.
        window.reset();
        LendingTest::TearDown();
    }

    QStringList borrowers() { return libraryRows("select * from Borrowers order by BorrowerNum", {"LastName"}); }
    // Returns the counts of checked-out and requested rows for one borrower, as strings in that
    // order.
    QStringList rowsOf(int borrowerNum)
    {
        const QString where = " where BorrowerNum = " + QString::number(borrowerNum);
        return {libraryRows("select count(*) as N from SMCheckedOut" + where, {"N"}).join(""),
                libraryRows("select count(*) as N from SMPartsRequested" + where, {"N"}).join("")};
    }

    std::unique_ptr<TfrmCheckedOutBB> window;
};

// Presses the Delete button of the given navigator.
void press(dbw::DBNavigator* nav) { nav->press(nav->button(dbw::NavButton::Delete)); }

} // namespace

// Every way to delete a borrower asks, then refuses one who has parts out or
// requested, saying how many; the borrower and the loans stay. One with nothing
// out is deleted as before.
TEST_F(BorrowerDeleteTest, ABorrowerWithPartsOutOrRequestedStays)
{
    window = std::make_unique<TfrmCheckedOutBB>();
    window->show();
    const auto ctrlDelete = [](dbw::DBGrid* grid) {
        QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_TRUE(grid->handleGridKey(&remove));
    };
    const auto atNakamura = [this] { ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Nakamura")); };
    const QList<std::pair<const char*, std::function<void()>>> paths{
        {"navigator", [&] { atNakamura(); press(window->dbNavBorrowers); }},
        {"detail page navigator", [&] { atNakamura(); press(window->dbNavBorrowers2); }},
        {"grid's Ctrl+Delete", [&] { atNakamura(); ctrlDelete(window->wwDBGrid3); }},
        {"Record View", [&] {
             atNakamura();
             // Queued before the click because the dialog runs modally: the answer presses Delete
             // in the dialog's own navigator and then closes it rejected.
             script.answerDialog([](QDialog& d) {
                 press(d.findChild<dbw::DBNavigator*>("nav"));
                 return int(QDialog::Rejected);
             });
             window->wwDBGrid3->cornerButton()->click();
         }},
        {"chooser's Ctrl+Delete", [&] {
             // The chooser path runs without the lending window, so the cursor check after each
             // path is skipped for it.
             window.reset();
             script.answerDialog([&](QDialog& d) {
                 auto& chooser = dynamic_cast<TfrmChooseBorrower&>(d);
                 atNakamura();
                 ctrlDelete(chooser.wwDBGrid1);
                 EXPECT_EQ(dm->tbBorrowers->fieldByName("LastName").asString(), "Nakamura");
                 chooser.Button2->click();
                 return chooser.result();
             });
             // choose runs the chooser modally; the queued answer moves to Nakamura inside it,
             // deletes, checks that the cursor stayed on her, then closes the chooser with
             // Button2.
             TfrmChooseBorrower::choose(nullptr);
         }},
    };
    const QStringList all{"Lindqvist", "Okafor", "Nakamura", "Varga"};
    ASSERT_EQ(borrowers(), all);
    ASSERT_EQ(rowsOf(3), (QStringList{"3", "1"}));
    for (const auto& [name, deleteBorrower] : paths) {
        SCOPED_TRACE(name);
        // Cleared per path, so each path is judged only on its own two messages.
        script.clear();
        script.answerMessage(platform::mbOK);   // "Delete record?"
        deleteBorrower();
        EXPECT_EQ(script.messages(),
                  (QStringList{"Delete record?", "This borrower cannot be deleted while parts are out or requested: "
                                                 "3 parts checked out and not returned, 1 part requested and not delivered."}));
        EXPECT_EQ(borrowers(), all);
        EXPECT_EQ(rowsOf(3), (QStringList{"3", "1"}));
        if (window) EXPECT_EQ(dm->tbBorrowers->fieldByName("LastName").asString(), "Nakamura");
    }

    window = std::make_unique<TfrmCheckedOutBB>();
    window->show();
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Varga"));
    script.clear();
    script.answerMessage(platform::mbOK);
    // Varga's loans are all returned, so only the confirmation shows and her row goes.
    press(window->dbNavBorrowers);
    EXPECT_EQ(script.messages(), QStringList{"Delete record?"});
    EXPECT_EQ(borrowers(), (QStringList{"Lindqvist", "Okafor", "Nakamura"}));
    EXPECT_EQ(rowsOf(4), (QStringList{"2", "1"}));   // the returned loans and the delivered request stay
}
