/*
 * Tests the window that lists borrowers with their loans. It covers how the window opens and
 * leaves the shared borrower and loan tables, every way of adding a borrower with its number and
 * stamps, saving on close, and borrowers added or deleted by a second workstation run as a child
 * process. It also covers the Clerical group's limits, marking a copy lost, emptying and importing
 * the register, cell masks and the print items. The fixture adds a returned rental and three
 * loans, builds a fresh window through open() and destroys it in TearDown. Tests queue answers on
 * the script before the action that raises a dialog or message, then compare the messages it
 * recorded.
 */
#include "LendingFixture.h"

#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBGridModel.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/GridColumn.h"
#include "dbwidgets/InputMask.h"
#include "dbwidgets/NavigatorButton.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/SharedActions.h"
#include "dbengine/Transaction.h"
#include "lending/TfrmCheckedOutBB.h"
#include "common/ReportRunAnswers.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <functional>

namespace {

// Okafor (2) holds two loans of Albinoni's concerto, the viola returned yesterday and
// the violin still out; a returned rental, "Old Rental" (number 60), is lent to Lindqvist (1).
class TfrmCheckedOutBBTest : public LendingTest {
protected:
    // Kept apart from Albinoni's 50 so the rental's title and its loan rows can be told apart.
    static constexpr int Rental = 60;

    // The dates are relative to today, so the overdue and returned states hold whatever day the
    // tests run.
    void SetUp() override
    {
        LendingTest::SetUp();
        db::Database& library = *dm->dbTamblorMain;
        const QDate today = QDate::currentDate();
        setup::appendRows(library, "SheetMusicMain", {"ReferenceNum", "Composer", "Title", "Rental", "ReturnedDate"},
                          {{Rental, "Lehár, Franz", "Old Rental", true, today.addDays(-10)}});
        // Of the three loans, only the rental's Score is both unreturned and past due, since it
        // was due two days ago. The violin is due in ten days and the viola came back yesterday.
        // The Score has no SheetMusicDetail row.
        setup::appendRows(library, "SMCheckedOut",
                          {"ReferenceNum", "Part", "Publisher", "SectionOrdering", "BorrowerNum", "BorrowedDate",
                           "DueDate", "ReturnedDate"},
                          {{Albinoni, "Viola", "Ricordi", 1, 2, today.addDays(-20), today.addDays(-5), today.addDays(-1)},
                           {Albinoni, "Violin I", "Ricordi", 10, 2, today.addDays(-20), today.addDays(10), QVariant()},
                           {Rental, "Score", "Weinberger", 1, 1, today.addDays(-30), today.addDays(-2), QVariant()}});
    }

    // The window is destroyed before the base teardown, so its closing handlers run while the data
    // module is still open.
    void TearDown() override
    {
        window.reset();
        LendingTest::TearDown();
    }

    // make_unique builds the new window before the assignment destroys any previous one. Tests
    // that open twice without a reset therefore briefly hold both.
    void open()
    {
        window = std::make_unique<TfrmCheckedOutBB>();
        window->show();
    }

    void press(dbw::DBNavigator* nav, dbw::NavButton kind) { nav->press(nav->button(kind)); }

    // Ordered by number, so .mid(2) skips the two sample borrowers, Lindqvist (1) and Okafor (2).
    QStringList borrowerRows(const QStringList& fields)
    {
        return libraryRows("select * from Borrowers order by BorrowerNum", fields);
    }

    std::unique_ptr<TfrmCheckedOutBB> window;
};

TEST_F(TfrmCheckedOutBBTest, OpensWithEveryBorrowerAndFiltersOnActive)
{
    setup::appendRows(*dm->dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                      {{3, "Brandt", "Ines", false}});
    // The chooser left its filter of active borrowers on the shared table.
    dm->tbBorrowers->setFilter("Active = True");
    dm->tbBorrowers->setFiltered(true);
    open();
    EXPECT_TRUE(window->rbShowAll->isChecked());
    EXPECT_EQ(dm->tbBorrowers->recordCount(), 3);
    // The first row by last name is Brandt, who precedes Lindqvist and Okafor. Being inactive,
    // Brandt shows only because opening dropped the chooser's filter.
    EXPECT_EQ(dm->tbBorrowers->fieldByName("LastName").asString(), "Brandt");   // by name
    window->rbShowOnlyActive->click();
    EXPECT_EQ(dm->tbBorrowers->recordCount(), 2);
    window->rbShowAll->click();
    EXPECT_EQ(dm->tbBorrowers->recordCount(), 3);

    // Closing with "Show only active" still chosen must leave every shared table closed,
    // unfiltered, detached from its master and back on the ByDate index, as other windows expect.
    window->rbShowOnlyActive->click();
    window->Exit1->trigger();
    EXPECT_FALSE(dm->tbBorrowers->isActive());
    EXPECT_FALSE(dm->tbBorrowers->filtered());
    EXPECT_FALSE(dm->tbSMCheckedOut->isActive());
    EXPECT_EQ(dm->tbSMCheckedOut->masterSource(), nullptr);
    EXPECT_EQ(dm->tbSMCheckedOut->indexName(), "ByDate");
    EXPECT_FALSE(dm->tbSheetMusicMainResult->isActive());
    EXPECT_EQ(dm->tbSheetMusicMainResult->masterSource(), nullptr);
}

TEST_F(TfrmCheckedOutBBTest, AddBorrowerTakesTheNextNumberAndEditStamps)
{
    open();
    for (dbw::DBNavigator* nav : {window->dbNavBorrowers, window->dbNavBorrowers2}) {
        SCOPED_TRACE(nav->objectName().toStdString());
        // The two navigators name their Insert buttons differently, so each is looked up by its
        // own name.
        const QString insertName = nav == window->dbNavBorrowers ? "dbNavBorrowersInsert" : "wwNavButton7";
        // Its picture is a new record, not the funnel a librarian takes for a filter.
        const QImage picture = nav->button(insertName)->icon().pixmap(16).toImage();
        // The icons are compared as rendered 16-pixel images, since the actions hold icons rather
        // than comparable values.
        EXPECT_EQ(picture, sharedActions().ImageList1.at(2).pixmap(16).toImage());
        EXPECT_NE(picture, sharedActions().ImageList1.at(0).pixmap(16).toImage());
        nav->press(nav->button(insertName));
        EXPECT_EQ(dm->tbBorrowers->state(), db::DataSetState::Insert);
        dm->tbBorrowers->fieldByName("LastName").setAsString("New " + insertName);
        press(nav, dbw::NavButton::Post);
    }
    const QString today = day(0);
    // New borrowers take 3 and 4, right after the two samples, and start active, dated today, with
    // no MtceBy.
    EXPECT_EQ(borrowerRows({"BorrowerNum", "LastName", "Active", "MtceDate", "MtceBy"}).mid(2),
              (QStringList{"3|New dbNavBorrowersInsert|True|" + today + "|", "4|New wwNavButton7|True|" + today + "|"}));

    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
    workingSession().CurrentUserName = "librarian";
    press(window->dbNavBorrowers2, dbw::NavButton::Edit);
    EXPECT_EQ(dm->tbBorrowers->state(), db::DataSetState::Edit);
    // Edit writes MtceBy and MtceDate to the library at once. The query sees them while the row is
    // still in Edit, and the Cancel that follows does not take them back.
    EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum = 2", {"MtceBy", "MtceDate"}),
              QStringList{"librarian|" + today});   // stored before any change
    press(window->dbNavBorrowers2, dbw::NavButton::Cancel);
}

// However a borrower row is begun (either navigator's Insert, the grid's Insert key,
// the Record View's Insert, the chooser's New), it takes the next number, is active
// and stamped today, and is stored as soon as the librarian moves on.
TEST_F(TfrmCheckedOutBBTest, EveryWayOfAddingABorrowerNumbersIt)
{
    const auto typeName = [this](const QString& name) { dm->tbBorrowers->fieldByName("LastName").setAsString(name); };
    // Each path only begins the row. The loop below names and stores it, except the Record View
    // path, which names the row inside its dialog.
    const QList<std::pair<QString, std::function<void()>>> paths{
        {"Insert", [&] { window->dbNavBorrowers->press(window->dbNavBorrowers->button("dbNavBorrowersInsert")); }},
        {"small Insert", [&] { window->dbNavBorrowers2->press(window->dbNavBorrowers2->button("wwNavButton7")); }},
        {"grid's Insert key",
         [&] {
             QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
             // handleGridKey returns whether the grid took the key, and Insert must be taken.
             EXPECT_TRUE(window->wwDBGrid3->handleGridKey(&insert));
         }},
        {"Record View's Insert",
         [&] {
             // The answer is queued before the corner button opens the Record View, so it runs
             // inside the modal dialog.
             script.answerDialog([&](QDialog& d) {
                 auto* nav = d.findChild<dbw::DBNavigator*>("nav");
                 nav->press(nav->button(dbw::NavButton::Insert));
                 typeName("Record View's Insert");
                 return int(QDialog::Accepted);
             });
             window->wwDBGrid3->cornerButton()->click();
         }},
    };
    open();
    for (const auto& [name, begin] : paths) {
        SCOPED_TRACE(name.toStdString());
        // Every path starts from the same row, so a new number cannot come from where the last
        // path left the cursor.
        ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Lindqvist"));
        begin();
        // A path that already stored its row inside a dialog leaves the table in Browse and skips
        // this.
        if (dm->tbBorrowers->isEditing()) {
            typeName(name);
            dm->tbBorrowers->first();   // moving on stores it
        }
    }
    // The window is destroyed so the chooser below opens on its own and numbers from the same
    // counter.
    window.reset();
    // The chooser's New, with its own window.
    script.answerDialog([&](QDialog& d) {
        auto& chooser = dynamic_cast<TfrmChooseBorrower&>(d);
        chooser.dbNavBorrowers->press(chooser.dbNavBorrowers->button("nbNew"));
        typeName("New");
        chooser.btnOK->click();
        return chooser.result();
    });
    TfrmChooseBorrower::choose(nullptr);

    const QString stamp = "|True|" + day(0);
    EXPECT_EQ(borrowerRows({"BorrowerNum", "LastName", "Active", "MtceDate"}).mid(2),
              (QStringList{"3|Insert" + stamp, "4|small Insert" + stamp, "5|grid's Insert key" + stamp,
                           "6|Record View's Insert" + stamp, "7|New" + stamp}));
    // The BorrowerNum table holds the last number handed out: 7 after five adds to the two sample
    // borrowers.
    EXPECT_EQ(libraryRows("select * from BorrowerNum", {"BorrowerNum"}), QStringList{"7"});
}

// What is typed into a borrower, new or listed, is stored when the window closes,
// whichever filter is chosen ("Show all" is the opening choice).
TEST_F(TfrmCheckedOutBBTest, ClosingSavesTheBorrowerBeingTypedWhateverTheFilter)
{
    for (const bool onlyActive : {false, true}) {
        SCOPED_TRACE(onlyActive ? "Show only active" : "Show all");
        const QString name = onlyActive ? "Quist" : "Brandt";
        const QString city = onlyActive ? "Leeds" : "York";
        open();
        if (onlyActive) window->rbShowOnlyActive->click();
        window->dbNavBorrowers->press(window->dbNavBorrowers->button("dbNavBorrowersInsert"));
        // The number is read right after Insert, since the row is found by it once the window has
        // closed.
        const int number = dm->tbBorrowers->fieldByName("BorrowerNum").asInteger();
        // The name exists only in the grid's cell editor when Exit fires, so closing must carry it
        // into the row and post it.
        typeInCell(window->wwDBGrid3, "LastName", name);
        window->Exit1->trigger();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum = " + QString::number(number), {"LastName"}),
                  QStringList{name});

        // This replaces the hidden first window, which is destroyed only after the new one is
        // built.
        open();
        if (onlyActive) window->rbShowOnlyActive->click();
        ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
        press(window->dbNavBorrowers, dbw::NavButton::Edit);
        typeInCell(window->wwDBGrid3, "City", city);
        window->Exit1->trigger();
        EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum = 2", {"City"}), QStringList{city});
        window.reset();
    }
}

// Another workstation adds a borrower who sorts before the last one listed here. The
// librarian clicks the last borrower listed, presses Edit (which stores the stamp and
// edits again) and types an address: it is stored on that borrower, the list holds every
// borrower and Last reaches the last one.
TEST_F(TfrmCheckedOutBBTest, EditAfterAnotherWorkstationAddedABorrowerStaysOnTheChosenBorrower)
{
    open();
    dbw::DBGrid* grid = window->wwDBGrid3;
    QAbstractItemModel* rows = grid->model();
    ASSERT_EQ(rows->rowCount(), 2);
    // Rendering the viewport fixes the list as shown before the child process adds Mendes.
    grid->viewport()->grab();   // the borrowers as shown
    onOtherWorkstation("OtherWorkstation.DISABLED_AddsBorrowerMendes");

    const int lastName = grid->columnOf("LastName");
    // The model has not been reread yet, so the last listed row is still Okafor at index 1.
    const QModelIndex lastListed = rows->index(rows->rowCount() - 1, lastName);
    ASSERT_EQ(lastListed.data().toString(), "Okafor");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(lastListed).center());
    // Edit rereads the register, and Mendes sorts between Lindqvist and Okafor. Okafor therefore
    // moves to row 2, and the current index and selection must follow him.
    press(window->dbNavBorrowers, dbw::NavButton::Edit);
    EXPECT_EQ(dm->tbBorrowers->fieldByName("LastName").asString(), "Okafor");
    EXPECT_EQ(rows->rowCount(), 3);
    ASSERT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->selectionModel()->selectedRows().value(0).row(), 2);
    // The grid's row 2 and the table's current record must agree field by field, or the edit would
    // land on another borrower.
    for (const char* field : {"LastName", "FirstName", "BorrowerNum"})
        EXPECT_EQ(rows->index(2, grid->columnOf(field)).data(dbw::DBGridModel::ValueRole),
                  dm->tbBorrowers->fieldByName(field).value()) << field;

    typeInCell(grid, "Address1", "1 Mill Lane");
    press(window->dbNavBorrowers, dbw::NavButton::Post);
    // Only Okafor carries MtceBy "clerk", the stamp his Edit stored. Mendes, added elsewhere,
    // carries none.
    EXPECT_EQ(libraryRows("select * from Borrowers order by LastName", {"LastName", "Address1", "MtceBy"}),
              (QStringList{"Lindqvist||", "Mendes||", "Okafor|1 Mill Lane|clerk"}));

    press(window->dbNavBorrowers, dbw::NavButton::First);
    press(window->dbNavBorrowers, dbw::NavButton::Last);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(rows->index(2, lastName).data().toString(), "Okafor");
}

// Runs only in the child process that onOtherWorkstation starts. Three stored rows prove the
// window's own Insert and Post saved Mendes.
TEST_F(OtherWorkstation, DISABLED_AddsBorrowerMendes)
{
    TfrmCheckedOutBB window;
    window.show();
    window.dbNavBorrowers->press(window.dbNavBorrowers->button("dbNavBorrowersInsert"));
    dm->tbBorrowers->fieldByName("LastName").setAsString("Mendes");
    window.dbNavBorrowers->press(window.dbNavBorrowers->button(dbw::NavButton::Post));
    EXPECT_EQ(libraryRows("select * from Borrowers", {"LastName"}).size(), 3);
}

// The other workstation deletes the borrower this one shows as current. Edit here
// says so, and the borrower neither stays current nor stays listed.
TEST_F(TfrmCheckedOutBBTest, ABorrowerDeletedElsewhereDoesNotStayCurrent)
{
    setup::appendRows(*dm->dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                      {{3, "Mendes", "Ana", true}});
    open();
    dbw::DBGrid* grid = window->wwDBGrid3;
    // Mendes is made current before the child process deletes her.
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Mendes"));
    grid->viewport()->grab();   // the borrowers as shown
    onOtherWorkstation("OtherWorkstation.DISABLED_DeletesBorrowerMendes");

    // Edit finds the row gone. It reports this, stays in Browse, moves to Okafor and drops to two
    // listed rows, with the grid's current index agreeing with its current row.
    press(window->dbNavBorrowers, dbw::NavButton::Edit);
    EXPECT_EQ(script.messages(), QStringList{"Record has been deleted by another user"});
    EXPECT_EQ(dm->tbBorrowers->state(), db::DataSetState::Browse);
    EXPECT_EQ(dm->tbBorrowers->fieldByName("LastName").asString(), "Okafor");
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->value(grid->currentIndex().row(), "LastName").toString(), "Okafor");
    EXPECT_EQ(grid->currentIndex().row(), grid->currentRow());
}

TEST_F(OtherWorkstation, DISABLED_DeletesBorrowerMendes)
{
    TfrmCheckedOutBB window;
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Mendes"));
    script.answerMessage(platform::mbOK);   // "Delete record?"
    window.dbNavBorrowers->press(window.dbNavBorrowers->button(dbw::NavButton::Delete));
    EXPECT_EQ(libraryRows("select * from Borrowers", {"LastName"}).size(), 2);
}

// "Show all" lists every borrower, also after the Filter dialog narrowed the list,
// and the next window finds the register unfiltered.
TEST_F(TfrmCheckedOutBBTest, ShowAllClearsTheFilterDialogsFilter)
{
    // Brandt is inactive, so the "Br" filter leaves one row under "Show all" and none under "Show
    // only active".
    setup::appendRows(*dm->dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                      {{3, "Brandt", "Ines", false}});
    open();
    for (QRadioButton* before : {window->rbShowAll, window->rbShowOnlyActive}) {
        SCOPED_TRACE(before->text().toStdString());
        before->click();
        answerFilterContains("LastName", "Br");
        press(window->dbNavBorrowers, dbw::NavButton::Filter);
        EXPECT_EQ(window->wwDBGrid3->model()->rowCount(), before == window->rbShowAll ? 1 : 0);
        window->rbShowAll->click();
        EXPECT_EQ(window->wwDBGrid3->model()->rowCount(), 3);
    }
    answerFilterContains("LastName", "Br");
    press(window->dbNavBorrowers, dbw::NavButton::Filter);
    window->Exit1->trigger();
    // The Filter dialog's filter must be gone on close, whatever the window showed last.
    EXPECT_TRUE(dm->tbBorrowers->userFilter().isEmpty());
}

TEST_F(TfrmCheckedOutBBTest, LoansShowUnderTheFilterTheByTitleWindowLeft)
{
    // Without the by-title window's ReturnedDate = NULL filter, Okafor shows both loans. With it
    // on, the returned viola drops out.
    const QList<std::pair<bool, QStringList>> cases{{false, {"Viola", "Violin I"}}, {true, {"Violin I"}}};
    for (const auto& [current, parts] : cases) {
        SCOPED_TRACE(current ? "Current" : "All");
        // The filter is set on the shared loans table before the window opens, as the other window
        // would have left it.
        dm->tbSMCheckedOut->setFilter("ReturnedDate = NULL");
        dm->tbSMCheckedOut->setFiltered(current);
        open();
        ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
        QStringList shown;
        for (dm->tbSMCheckedOut->first(); !dm->tbSMCheckedOut->eof(); dm->tbSMCheckedOut->next())
            shown << dm->tbSMCheckedOut->fieldByName("Part").asString();
        shown.sort();
        EXPECT_EQ(shown, parts);
        EXPECT_EQ(window->dbedTitle->text(), "Concerto in D");
        EXPECT_EQ(window->DBEdit1->text(), "Albinoni, Tomaso");
        window.reset();
    }
}

TEST_F(TfrmCheckedOutBBTest, AReturnedRentalIsStillNamedAndItsDueDateIsOverdue)
{
    open();
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Lindqvist"));
    // The rental's title was returned ten days ago, yet the loan still names it. Its due date two
    // days back shows bold red.
    EXPECT_EQ(window->dbedTitle->text(), "Old Rental");
    EXPECT_EQ(window->DBEdit1->text(), "Lehár, Franz");
    EXPECT_EQ(window->dbedBorrowerNum->text(), "1");
    EXPECT_EQ(window->dbedFirstName->text(), "Maja");
    const dbw::CellStyle style = window->wwDBGrid2->cellStyle(0, window->wwDBGrid2->columnOf("DueDate"));
    EXPECT_TRUE(style.font.bold());
    EXPECT_EQ(style.foreground, QColor(Qt::red));
}

TEST_F(TfrmCheckedOutBBTest, ClericalUsersCannotChangeLoans)
{
    // The group name is compared case by case: only "Clerical" is restricted, not "clerical".
    const QList<std::pair<QString, bool>> cases{{"Clerical", true}, {"clerical", false}, {"Administrators", false}};
    for (const auto& [group, restricted] : cases) {
        SCOPED_TRACE(group.toStdString());
        workingSession().CurrentGroupName = group;
        open();
        ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
        for (dbw::NavButton kind : {dbw::NavButton::Edit, dbw::NavButton::Insert, dbw::NavButton::Delete})
            EXPECT_EQ(window->dbNavSMCheckedOut->button(kind)->isEnabled(), !restricted);
        EXPECT_EQ(window->wwDBGrid2->isReadOnly(), restricted);
        // Clerical users may still edit borrowers. Only the loans are locked.
        EXPECT_TRUE(window->dbNavBorrowers->button(dbw::NavButton::Edit)->isEnabled());
        // The loan's Record View offers no way round: its buttons are off, and a
        // press on Delete removes nothing.
        script.answerDialog([restricted](QDialog& d) {
            auto* nav = d.findChild<dbw::DBNavigator*>("nav");
            for (dbw::NavButton kind : {dbw::NavButton::Insert, dbw::NavButton::Edit, dbw::NavButton::Delete})
                EXPECT_EQ(nav->button(kind)->isEnabled(), !restricted);
            nav->press(nav->button(dbw::NavButton::Delete));
            return int(QDialog::Rejected);
        });
        // Only unrestricted users get the delete confirmation. Cancelling it keeps both of
        // Okafor's loans.
        if (!restricted) script.answerMessage(platform::mbCancel);   // "Delete record?"
        window->wwDBGrid2->cornerButton()->click();
        EXPECT_EQ(dm->tbSMCheckedOut->recordCount(), 2);
        // Nor do the grid's keys.
        QKeyEvent remove(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        if (!restricted) script.answerMessage(platform::mbCancel);
        window->wwDBGrid2->handleGridKey(&remove);
        EXPECT_EQ(dm->tbSMCheckedOut->recordCount(), 2);
        // The "Lost?" box asks only those who may change loans.
        script.clear();
        // The Lost? question is answered No. A restricted user is never asked, so the queued
        // answer stays unused.
        script.answerMessage(platform::mbNo);
        const dbw::GridColumn& lost = window->wwDBGrid2->columns().at(window->wwDBGrid2->columnOf("Missing"));
        // The handler reports the press as handled for both kinds of user.
        EXPECT_TRUE(lost.onMousePress());
        EXPECT_EQ(script.messages().size(), restricted ? 0 : 1);
        window.reset();
    }
}

TEST_F(TfrmCheckedOutBBTest, MarkLostNamesTheBorrowerAndReportsASaveThatFails)
{
    open();
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
    ASSERT_TRUE(dm->tbSMCheckedOut->locate("Part", "Violin I"));
    // The grid's columns are made again when the loans are read again: keep the handler, not the column.
    const std::function<bool()> pressLost =
        window->wwDBGrid2->columns().at(window->wwDBGrid2->columnOf("Missing")).onMousePress;

    // Another workstation is editing the part row the lost copy belongs to.
    auto held = holdPartRow("Violin I");
    script.answerMessage(platform::mbYes);
    pressLost();
    EXPECT_EQ(script.messages(),
              (QStringList{"You want to mark the Violin I from Concerto in D that was lent to Daniel Okafor as lost. Correct?",
                           "Unable to save record."}));
    // The refused save leaves the loan's Missing field empty.
    EXPECT_EQ(libraryRows("select * from SMCheckedOut where Part = 'Violin I'", {"Missing"}), QStringList{""});
    // Destroying the held row cancels its edit and disconnects, releasing the lock.
    held.reset();

    script.clear();
    script.answerMessage(platform::mbYes);
    pressLost();
    EXPECT_EQ(libraryRows("select * from SMCheckedOut where Part = 'Violin I'", {"Missing"}), QStringList{"True"});
    // Marking the copy lost moves it from the part's copies to its missing count: 4 and 0 become 3
    // and 1.
    EXPECT_EQ(libraryRows("select * from SheetMusicDetail where ReferenceNum = 50 and Part = 'Violin I'", {"NumOfCopies", "NumOfCopiesMissing"}),
              QStringList{"3|1"});
}

TEST_F(TfrmCheckedOutBBTest, EmptyAsksFirstAndKeepsTheLoans)
{
    open();
    script.answerMessage(platform::mbNo);
    window->BorrowerList1->trigger();
    EXPECT_EQ(script.messages(), QStringList{"Are you sure you want to empty Borrowers.dat?"});
    EXPECT_EQ(dm->tbBorrowers->recordCount(), 2);

    // Yes empties the register and leaves the table closed.
    script.answerMessage(platform::mbYes);
    window->BorrowerList1->trigger();
    EXPECT_FALSE(dm->tbBorrowers->isActive());
    EXPECT_TRUE(borrowerRows({"BorrowerNum"}).isEmpty());
    // The three loans keep their BorrowerNum values of 1, 2 and 2, though no borrower row is left.
    EXPECT_EQ(libraryRows("select * from SMCheckedOut order by BorrowerNum", {"BorrowerNum"}), (QStringList{"1", "2", "2"}));
    window->Exit1->trigger();
    EXPECT_FALSE(dm->tbBorrowers->isActive());
}

// A navigator offers nothing that cannot work: with the register emptied (and left
// closed) no borrower can be added, and with no borrower shown no loan.
TEST_F(TfrmCheckedOutBBTest, NavigatorsOnAClosedOrEmptyRegisterOfferNoInsert)
{
    auto loanButtonsOn = [this] {
        QList<bool> on;
        for (dbw::NavButton kind : {dbw::NavButton::Insert, dbw::NavButton::Edit})
            on << window->dbNavSMCheckedOut->button(kind)->isEnabled();
        return on;
    };
    setup::appendRows(*dm->dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "Active"}, {{3, "Brandt", false}});
    open();
    EXPECT_EQ(loanButtonsOn(), (QList<bool>{true, true}));
    // A filter matching nobody leaves no current borrower, so loans cannot be inserted or edited.
    // "Show all" brings both back.
    answerFilterContains("LastName", "Nobody");
    press(window->dbNavBorrowers, dbw::NavButton::Filter);
    EXPECT_EQ(loanButtonsOn(), (QList<bool>{false, false}));
    window->rbShowAll->click();
    EXPECT_EQ(loanButtonsOn(), (QList<bool>{true, true}));

    script.answerMessage(platform::mbYes);
    window->BorrowerList1->trigger();
    EXPECT_FALSE(window->dbNavBorrowers->button("dbNavBorrowersInsert")->isEnabled());
    EXPECT_FALSE(window->dbNavBorrowers2->button("wwNavButton7")->isEnabled());
    EXPECT_EQ(loanButtonsOn(), (QList<bool>{false, false}));
    script.clear();
    // Pressing the disabled buttons must raise no message and must not start a loan row.
    window->dbNavBorrowers->press(window->dbNavBorrowers->button("dbNavBorrowersInsert"));
    press(window->dbNavSMCheckedOut, dbw::NavButton::Insert);
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();
    EXPECT_FALSE(dm->tbSMCheckedOut->isEditing());
}

TEST_F(TfrmCheckedOutBBTest, EmptyingABorrowerListInUseElsewhereSaysSoAndDeletesNobody)
{
    open();
    auto held = holdPartRow("Viola");
    // The other connection reserves Borrowers in its own transaction. holdPartRow also set the
    // lock retries here to one, so the empty fails at once.
    db::Transaction theirs(*held->database, {"Borrowers"});
    theirs.reserve("Borrowers");
    script.answerMessage(platform::mbYes);
    window->BorrowerList1->trigger();
    EXPECT_EQ(script.messages().last(), "Unable to empty table Borrowers");
    EXPECT_FALSE(dm->tbBorrowers->isActive());
    // The register is left closed, yet both borrowers are still stored.
    EXPECT_EQ(borrowerRows({"BorrowerNum"}), (QStringList{"1", "2"}));
}

TEST_F(TfrmCheckedOutBBTest, ClosingSavesALoanStillBeingEdited)
{
    open();
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
    ASSERT_TRUE(dm->tbSMCheckedOut->locate("Part", "Violin I"));
    press(window->dbNavSMCheckedOut, dbw::NavButton::Edit);
    dm->tbSMCheckedOut->fieldByName("CopyNum").setAsInteger(3);
    window->Exit1->trigger();
    EXPECT_EQ(libraryRows("select * from SMCheckedOut where Part = 'Violin I'", {"CopyNum", "MtceBy"}),
              QStringList{"3|clerk"});
}

TEST_F(TfrmCheckedOutBBTest, ImportsTheBorrowerListFromTheProposedFile)
{
    const QString folder = programFolder + "/Databases/ASCIIData";
    ASSERT_TRUE(QDir().mkpath(folder));
    // WriteOnly truncates the file, so each case replaces the previous text entirely.
    auto write = [&](const QByteArray& text) {
        QFile file(folder + "/Borrowers.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    open();
    const QString file = folder + "/Borrowers.txt";
    const QString table = dm->DatabasePath + "/Borrowers";
    // A bad line stores nothing, says where it is and that the file was not imported;
    // only a value of the wrong type is taken for a mistyped date.
    const QString failed = "Import process could not be completed for table " + table;
    // Both bad files have a valid first line. Nothing is stored, so a failure rolls back the lines
    // before it. A value of the wrong type earns the hint about dates, while a duplicate key asks
    // for an administrator.
    const QList<std::pair<QByteArray, QString>> refused{
        {"7,\"Brandt\",\"Ines\",,,,,,,,,,,,,True\nnine,\"Roux\",,,,,,,,,,,,,,\n",
         failed + ". There is an error in your data.  Please make sure all dates are valid.\n"
                  "Cannot import Borrowers.txt into table Borrowers: invalid value 'nine' for field BorrowerNum on line 2"},
        {"7,\"Brandt\",\"Ines\",,,,,,,,,,,,,True\n2,\"Roux\",,,,,,,,,,,,,,\n",
         failed + ". Please contact a system administrator.\nCannot import Borrowers.txt into table Borrowers: "
                  "a key that another row already holds (Borrowers.BorrowerNum) on line 2"},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text.toStdString());
        write(text);
        script.clear();
        // Cancelling the file dialog keeps the proposed Borrowers.txt.
        script.answerFile(false);
        // No: the file has no title line.
        script.answerMessage(platform::mbNo);
        window->BorrowerListfromTextFile1->trigger();
        EXPECT_EQ(script.messages(), (QStringList{"Does your text file include column titles?", message,
                                                  file + " was not imported to Borrowers. Nothing was stored."}));
        EXPECT_EQ(borrowerRows({"BorrowerNum"}), (QStringList{"1", "2"}));
    }

    // Cancel in the file dialog keeps the proposed file; a title line is skipped.
    script.clear();
    // With Yes, the title line is skipped and only Brandt, number 7, is stored, making three
    // borrowers.
    write("Num,Last,First\n7,\"Brandt\",\"Ines\",,,,,,,,,,,,,True\n");
    script.answerFile(false);
    script.answerMessage(platform::mbYes);
    window->BorrowerListfromTextFile1->trigger();
    EXPECT_EQ(script.messages().last(), file + " imported to Borrowers");
    EXPECT_EQ(borrowerRows({"BorrowerNum", "LastName", "FirstName", "Active"}).last(), "7|Brandt|Ines|True");
    EXPECT_EQ(dm->tbBorrowers->recordCount(), 3);

    // A file that is not there is reported, and the register is as it was.
    script.clear();
    // A missing file yields the same three messages. Only the second, the error, differs.
    script.answerFile(true, folder + "/missing.txt");
    script.answerMessage(platform::mbNo);
    window->BorrowerListfromTextFile1->trigger();
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_TRUE(script.messages()[1].contains("Please contact a system administrator."));
    EXPECT_EQ(script.messages()[2], folder + "/missing.txt was not imported to Borrowers. Nothing was stored.");
    EXPECT_EQ(dm->tbBorrowers->recordCount(), 3);
}

TEST_F(TfrmCheckedOutBBTest, ZipAndPhoneCellsTakeOnlyWhatTheirFieldsHold)
{
    open();
    struct Case {
        const char* field;
        const char* text;
        bool accepted;
    };
    // A Zip takes five digits or five plus four. A phone takes digits and dashes in either length;
    // parentheses and letters are refused.
    const QList<Case> cases{{"Zip", "12345", true},          {"Zip", "12345-6789", true}, {"Zip", "1234", false},
                            {"Zip", "12345-67", false},      {"HomePhone", "555-123-4567", true},
                            {"OfficePhone", "123-4567", true}, {"OtherPhone", "(555) 123-4567", false},
                            {"HomePhone", "555-12a-4567", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        const dbw::GridColumn& column = window->wwDBGrid3->columns().at(window->wwDBGrid3->columnOf(c.field));
        EXPECT_EQ(dbw::InputMask(column.mask).accepts(c.text), c.accepted);
    }
}

TEST_F(TfrmCheckedOutBBTest, PrintItemsReportTheBorrowersAndLeaveTheTitleShown)
{
    // The library title appears in every report title, as RptTitle shows.
    workingSession().LibraryTitle = "City Band";
    open();
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
    ASSERT_EQ(window->dbedTitle->text(), "Concerto in D");
    // The rental has no part row left, so no report lists its loan; its borrower
    // still heads the lists of all borrowers, as that list asks only for a loan.
    const struct {
        QAction* item;
        QString sqlFile;
        QStringList borrowers;
        QStringList loans;
    } cases[] = {
        {window->ItemsCheckedOutforthisBorrower1, "CheckedOutThisBorrower.sql",
         {"2|Parts Checked Out by Daniel Okafor from City Band"}, {"Violin I|2"}},
        {window->AllItemsCheckedOut1, "AllItemsCheckedoutBB.sql",
         {"1|Parts Checked Out by All Active Borrowers from City Band",
          "2|Parts Checked Out by All Active Borrowers from City Band"},
         {"Violin I|2"}},
        {window->AllItemsOverdue1, "AllItemsOverdueBB.sql", {"1|Parts Overdue by All Active Borrowers from City Band"},
         {}},
    };
    // Each item writes its SQL file to the results folder and fills the borrower and loan result
    // tables. It must leave the results title table open and the window still showing the
    // concerto.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqlFile.toStdString());
        report_answers::answerPrintOptions(script, 5);
        report_answers::answerPrintDialog(script, false);
        c.item->trigger();
        // The SQL file written for the report is checked by name in the results folder.
        EXPECT_TRUE(QFile::exists(dm->ResultsPath + "/" + c.sqlFile));
        EXPECT_EQ(report_answers::resultRows(dm->dbTamblorMainResults, "BorrowersResult", {"BorrowerNum", "RptTitle"}),
                  c.borrowers);
        EXPECT_EQ(report_answers::resultRows(dm->dbTamblorMainResults, "SMCheckedOutResult", {"Part", "BorrowerNum"}),
                  c.loans);
        EXPECT_TRUE(dm->tbSheetMusicMainResult->isActive());
        EXPECT_EQ(window->dbedTitle->text(), "Concerto in D");
    }
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();

    // Cancel in Print Options builds nothing.
    QFile::remove(dm->ResultsPath + "/AllItemsOverdueBB.sql");
    script.answerDialog([](QDialog&) { return QDialog::Rejected; });
    window->AllItemsOverdue1->trigger();
    EXPECT_FALSE(QFile::exists(dm->ResultsPath + "/AllItemsOverdueBB.sql"));
}

} // namespace
