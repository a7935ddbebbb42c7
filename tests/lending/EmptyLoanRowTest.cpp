/*
 * Checks that a loan or request row begun by hand and posted empty is refused on each saving path
 * of the by-title, by-borrower and requests windows. Each case opens its window, clears the
 * scripted messages, then begins and posts an empty row. It then expects exactly the refusal text,
 * the table still inserting and the row counts unchanged. Cancel then drops the row, and closing
 * the window must store nothing either.
 */
#include "LendingFixture.h"

#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/NavigatorButton.h"
#include "dbwidgets/PageControl.h"
#include "dbwidgets/RecordViewDialog.h"
#include "lending/TfrmCheckedOutBB.h"
#include "lending/TfrmCheckedOutBT.h"
#include "lending/TfrmPartsRequested.h"

#include <QKeyEvent>
#include <functional>

namespace {

// These are the exact texts the cases expect: the loan refusal for SMCheckedOut and the request
// refusal for SMPartsRequested.
const QString LoanRefusal = "This loan names no title or no borrower. Parts are lent with the check-out buttons of "
                            "the lending window; press Cancel to drop the row.";
const QString RequestRefusal = "This request names no title or no borrower. Parts are requested with the request "
                               "buttons of the requests window; press Cancel to drop the row.";

void press(dbw::DBNavigator* nav, dbw::NavButton kind) { nav->press(nav->button(kind)); }

// Sends the Insert key through the grid's key handler, which must report that it handled the key.
void insertKey(dbw::DBGrid* grid)
{
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    EXPECT_TRUE(grid->handleGridKey(&insert));
}

// Okafor (2) has the concerto's violin out and has asked for its viola.
class EmptyLoanRowTest : public LendingTest {
protected:
    void SetUp() override
    {
        LendingTest::SetUp();
        const QDate today = QDate::currentDate();
        // One loan and one request already exist, so rows() starts at 1|1 and a stored empty row
        // would raise a count.
        setup::appendRows(*dm->dbTamblorMain, "SMCheckedOut",
                          {"ReferenceNum", "Part", "Publisher", "BorrowerNum", "BorrowedDate", "DueDate"},
                          {{Albinoni, "Violin I", "Ricordi", 2, today, today.addDays(14)}});
        setup::appendRows(*dm->dbTamblorMain, "SMPartsRequested",
                          {"ReferenceNum", "Part", "Publisher", "BorrowerNum", "RequestedDate"},
                          {{Albinoni, "Viola", "Ricordi", 2, today}});
    }

    // Joins the row counts of the loan and request tables, as in 1|1.
    QString rows() { return count("SMCheckedOut") + "|" + count("SMPartsRequested"); }
    QString count(const QString& table) { return libraryRows("select count(*) as N from " + table, {"N"}).join(""); }
};

} // namespace

// A loan or request row begun by hand and saved without what makes it one (a title
// and a borrower) is refused with a message on every path that saves it, in every
// window; the row stays for Cancel, which drops it, and nothing is stored.
TEST_F(EmptyLoanRowTest, ALoanOrRequestWithoutTitleOrBorrowerIsNotStored)
{
    struct Case {
        const char* path;
        std::function<std::unique_ptr<QDialog>()> open;
        std::function<void(QDialog&)> saveEmptyRow;
        db::Table* table;
        QString refusal;
    };
    const auto byTitle = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmCheckedOutBT>()); };
    // Okafor is made current and the page control is moved to index 1 before the row is begun.
    const auto byBorrower = [this] {
        auto w = std::make_unique<TfrmCheckedOutBB>();
        w->show();
        EXPECT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
        w->PageControl1->setCurrentIndex(1);
        return std::unique_ptr<QDialog>(std::move(w));
    };
    const auto requests = [] { return std::unique_ptr<QDialog>(std::make_unique<TfrmPartsRequested>()); };
    const auto bt = [](QDialog& w) -> TfrmCheckedOutBT& { return dynamic_cast<TfrmCheckedOutBT&>(w); };
    const auto pr = [](QDialog& w) -> TfrmPartsRequested& { return dynamic_cast<TfrmPartsRequested&>(w); };
    // Must be queued before execute, which runs the record view modally: the answer presses Insert
    // in its navigator and closes it accepted, which stands for OK.
    const auto recordViewInsert = [this] {
        script.answerDialog([](QDialog& d) {
            press(d.findChild<dbw::DBNavigator*>("nav"), dbw::NavButton::Insert);
            return int(QDialog::Accepted);
        });
    };
    const QList<Case> cases{
        {"by title: navigator's Insert, Post", byTitle,
         [&](QDialog& w) {
             press(bt(w).dbNavSMCheckedOut, dbw::NavButton::Insert);
             press(bt(w).dbNavSMCheckedOut, dbw::NavButton::Post);
         },
         dm->tbSMCheckedOut, LoanRefusal},
        {"by title: grid's Insert key, Post", byTitle,
         [&](QDialog& w) {
             insertKey(bt(w).dbgrdSMCheckedOut);
             press(bt(w).dbNavSMCheckedOut, dbw::NavButton::Post);
         },
         dm->tbSMCheckedOut, LoanRefusal},
        {"by title: Record View's Insert, OK", byTitle,
         [&](QDialog& w) {
             recordViewInsert();
             bt(w).rvdlgSMCheckedOut->execute();
         },
         dm->tbSMCheckedOut, LoanRefusal},
        {"by borrower: navigator's Insert, Post", byBorrower,
         [&](QDialog& w) {
             auto& bb = dynamic_cast<TfrmCheckedOutBB&>(w);
             press(bb.dbNavSMCheckedOut, dbw::NavButton::Insert);
             press(bb.dbNavSMCheckedOut, dbw::NavButton::Post);
         },
         dm->tbSMCheckedOut, LoanRefusal},
        {"requests: navigator's Insert, Post", requests,
         [&](QDialog& w) {
             press(pr(w).dbNavSMCheckedOut, dbw::NavButton::Insert);
             press(pr(w).dbNavSMCheckedOut, dbw::NavButton::Post);
         },
         dm->tbSMPartsRequested, RequestRefusal},
        {"requests: grid's Insert key, Post", requests,
         [&](QDialog& w) {
             insertKey(pr(w).wwDBGrid2);
             press(pr(w).dbNavSMCheckedOut, dbw::NavButton::Post);
         },
         dm->tbSMPartsRequested, RequestRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::unique_ptr<QDialog> window = c.open();
        // Cleared after opening, so only the messages from the save are counted.
        script.clear();
        c.saveEmptyRow(*window);
        EXPECT_EQ(script.messages(), QStringList{c.refusal});
        // The table is still inserting: the refused row stays for the user to complete or cancel.
        EXPECT_EQ(c.table->state(), db::DataSetState::Insert);
        EXPECT_EQ(rows(), "1|1");
        c.table->cancel();
        window.reset();
        // Closing the window after Cancel stores nothing either.
        EXPECT_EQ(rows(), "1|1");
    }
}
