/*
 * Tests for the parts-requested window on the fixture's Albinoni concerto. They request one part
 * or all parts for a borrower picked through a scripted chooser, deliver a request as a loan,
 * print the open requests, and close the window. Chooser picks and Yes/No answers are queued on
 * script before the button click. The result is read back as pipe-joined rows from
 * SMPartsRequested and the loan table, and from the state of the window's tables. The disabled
 * OtherWorkstation tests are named in onOtherWorkstation calls, so they act on the same data
 * between the steps of a test here.
 */
#include "LendingFixture.h"
#include "common/RecordedOpener.h"

#include "dbwidgets/DBNavigator.h"
#include "lending/LoanService.h"
#include "lending/TfrmCheckedOutBB.h"
#include "lending/TfrmPartsRequested.h"
#include "dbengine/Transaction.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QFontInfo>
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/FieldText.h"
#include "dbwidgets/PageControl.h"

namespace {

// The order fixes the expected strings, e.g. "Viola|Ricordi|1|2|today|||clerk|today": part,
// publisher, section ordering, borrower 2, requested today, no delivery date or copy number,
// maintained by clerk today.
const QStringList RequestFields{"Part",          "Publisher", "SectionOrdering", "BorrowerNum", "RequestedDate",
                                "DeliveredDate", "CopyNum",   "MtceBy",          "MtceDate"};

class TfrmPartsRequestedTest : public LendingTest {
protected:
    void SetUp() override
    {
        LendingTest::SetUp();
        window = std::make_unique<TfrmPartsRequested>();
    }

    void TearDown() override
    {
        window.reset();
        LendingTest::TearDown();
    }

    QStringList requestsOf(int referenceNum, const QStringList& fields)
    {
        // Ordering by SectionOrdering then Part lists an all-parts request as Viola (1), Violin I
        // (10), Cello (30).
        return libraryRows("select * from SMPartsRequested where ReferenceNum = " + QString::number(referenceNum)
                        + " order by SectionOrdering, Part",
                    fields);
    }

    // Requests every part of Albinoni's concerto for the borrower of that last name.
    void requestAll(const QString& lastName)
    {
        answerChooser(lastName);
        script.answerMessage(platform::mbYes);
        window->btnRequestAllParts->click();
        // Clears the script so a test's later checks count only the messages of its own steps.
        script.clear();
    }

    std::unique_ptr<TfrmPartsRequested> window;
};

TEST_F(TfrmPartsRequestedTest, RequestsOnePartForTheChosenBorrower)
{
    // The current sheet music detail row is the part that btnCheckOutTo requests.
    ASSERT_TRUE(dm->tbSheetMusicDetail->locate("Part", "Viola"));
    answerChooser("Okafor");
    script.answerMessage(platform::mbYes);
    window->btnCheckOutTo->click();
    EXPECT_EQ(script.messages(),
              QStringList{"You are requesting the Viola part from Concerto in D to Daniel Okafor. Correct?"});
    // An empty section ordering becomes 1; no copy number, not delivered.
    EXPECT_EQ(requestsOf(Albinoni, RequestFields), QStringList{"Viola|Ricordi|1|2|" + day(0) + "|||clerk|" + day(0)});
    EXPECT_EQ(dm->tbSMPartsRequested->recordCount(), 1);
    // The "Requested by:" table follows the current request, so it names the borrower just
    // requested for.
    EXPECT_EQ(dm->tbBorrowersResult->fieldByName("LastName").asString(), "Okafor");   // "Requested by:"
}

TEST_F(TfrmPartsRequestedTest, RequestsAllPartsOnePerPartRow)
{
    answerChooser("Lindqvist");
    script.answerMessage(platform::mbYes);
    window->btnRequestAllParts->click();
    EXPECT_EQ(script.messages(),
              QStringList{"You are requesting ALL PARTS from Concerto in D for Maja Lindqvist. Correct?"});
    const QString stamp = "|1|" + day(0) + "|||clerk|" + day(0);
    EXPECT_EQ(requestsOf(Albinoni, RequestFields),
              (QStringList{"Viola|Ricordi|1" + stamp, "Violin I|Ricordi|10" + stamp, "Cello|Ricordi|30" + stamp}));
    // The list shows the current title's requests in section order.
    EXPECT_EQ(dm->tbSMPartsRequested->recordCount(), 3);
    // The request list follows the current title: moving to the next title shows none of the three
    // requests.
    dm->tbSheetMusicMain->next();
    EXPECT_EQ(dm->tbSMPartsRequested->recordCount(), 0);
}

TEST_F(TfrmPartsRequestedTest, RefusedRequestsRecordNothing)
{
    struct Case {
        const char* name;
        // answerChooser() is given no name here, so the chooser is cancelled and this number stays
        // chosen.
        int chosen;              // the chosen number before the chooser, which is cancelled
        int answer;
        // Whether the confirmation question appears before "Action cancelled.".
        bool asked;
    };
    const QList<Case> cases{{"No", 2, platform::mbNo, true},
                            {"nobody chosen yet", -1, platform::mbYes, false},
                            {"a number that names nobody", 99, platform::mbYes, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QPushButton* button : {window->btnCheckOutTo, window->btnRequestAllParts}) {
            script.clear();
            workingSession().ChosenBorrowerNum = c.chosen;
            answerChooser();
            script.answerMessage(c.answer);
            button->click();
            EXPECT_EQ(script.messages().size(), c.asked ? 2 : 1);
            EXPECT_EQ(script.messages().last(), "Action cancelled.");
        }
    }
    // After all six refused presses, no request is stored for the concerto.
    EXPECT_TRUE(requestsOf(Albinoni, {"Part"}).isEmpty());
}

TEST_F(TfrmPartsRequestedTest, PartDeliveredLendsToTheRequesterOnce)
{
    requestAll("Okafor");
    workingSession().ChosenBorrowerNum = 1;   // whoever was picked last does not matter
    workingSession().CurrentUserName = "librarian";
    ASSERT_TRUE(dm->tbSMPartsRequested->locate("Part", "Cello"));
    // The request belongs to Okafor, so the loan goes to borrower 2, whoever the session last
    // chose; the delivering user becomes MtceBy.
    window->btnCheckPartIn->click();
    EXPECT_EQ(script.messages(), QStringList{});
    EXPECT_EQ(requestsOf(Albinoni, {"Part", "DeliveredDate", "MtceBy"}),
              (QStringList{"Viola||clerk", "Violin I||clerk", "Cello|" + day(0) + "|librarian"}));
    const QStringList loanFields{"Part", "Publisher", "SectionOrdering", "CopyNum", "BorrowerNum", "BorrowedDate",
                                 "DueDate", "ReturnedDate", "Missing", "MtceBy", "MtceDate"};
    // Borrowed today and due on LoanService::monthAhead of today; no copy number, no return date,
    // not missing.
    const QString loan = "Cello|Ricordi|30||2|" + day(0) + "|"
                         + LoanService::monthAhead(QDate::currentDate()).toString(Qt::ISODate) + "|||librarian|"
                         + day(0);
    EXPECT_EQ(loansOf(Albinoni, loanFields), QStringList{loan});
    // The loan table is closed again once the delivery is done.
    EXPECT_FALSE(dm->tbSMCheckedOut->isActive());

    // A second press finds the request delivered and adds nothing.
    window->btnCheckPartIn->click();
    EXPECT_EQ(loansOf(Albinoni, loanFields), QStringList{loan});

    // The loan shows in the by-borrower window.
    window.reset();
    // The by-borrower window is opened only after this window is gone; locating Okafor lists his
    // single loan, the Cello.
    TfrmCheckedOutBB byBorrower;
    ASSERT_TRUE(dm->tbBorrowers->locate("LastName", "Okafor"));
    EXPECT_EQ(dm->tbSMCheckedOut->recordCount(), 1);
    EXPECT_EQ(dm->tbSMCheckedOut->fieldByName("Part").asString(), "Cello");
}

// A request this window still shows as open, delivered meanwhile on another
// workstation, is not delivered again, and the librarian is told when it was.
TEST_F(TfrmPartsRequestedTest, ARequestDeliveredElsewhereIsNotLentAgain)
{
    requestAll("Okafor");
    ASSERT_TRUE(dm->tbSMPartsRequested->locate("Part", "Cello"));
    // The other workstation delivers the same Cello request, while this window's row still shows
    // it open.
    onOtherWorkstation("OtherWorkstation.DISABLED_DeliversTheCelloRequest");
    const QStringList delivered = requestsOf(Albinoni, {"Part", "DeliveredDate"});
    ASSERT_EQ(delivered.size(), 3);
    // The last row is Cello by section order; section(‘|’, 1) takes its delivery date from
    // "Cello|date".
    const QString deliveredOn = delivered.last().section('|', 1);
    ASSERT_FALSE(deliveredOn.isEmpty());
    ASSERT_TRUE(dm->tbSMPartsRequested->fieldByName("DeliveredDate").isNull());   // as this window last read it

    window->btnCheckPartIn->click();
    EXPECT_EQ(script.messages(),
              QStringList{"This part was already delivered on "
                          + dbw::fieldText(db::FieldType::Date, QDate::fromString(deliveredOn, Qt::ISODate)) + "."});
    // Nothing is written: the stored dates stay as delivered elsewhere, the only loan is the other
    // workstation's, and this window's row now shows the date.
    EXPECT_EQ(requestsOf(Albinoni, {"Part", "DeliveredDate"}), delivered);
    EXPECT_EQ(loansOf(Albinoni, {"Part", "MtceBy"}), QStringList{"Cello|other"});
    EXPECT_EQ(dm->tbSMPartsRequested->state(), db::DataSetState::Browse);
    EXPECT_FALSE(dm->tbSMPartsRequested->fieldByName("DeliveredDate").isNull());
}

TEST_F(OtherWorkstation, DISABLED_DeliversTheCelloRequest)
{
    TfrmPartsRequested window;
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", Albinoni));
    ASSERT_TRUE(dm->tbSMPartsRequested->locate("Part", "Cello"));
    window.btnCheckPartIn->click();
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(OtherWorkstation, DISABLED_RequestsAllPartsForLindqvist)
{
    TfrmPartsRequested window;
    // requestAllParts returns 3, one request per part row, for borrower 1.
    EXPECT_EQ(LoanService(*dm).requestAllParts(Albinoni, 1), 3);
}

// This workstation requests every part of the concerto for Okafor with its Master
// List page shown; the other then requests them for Lindqvist. The Requested List,
// opened only now, lists all six requests, and the row it highlights is the request
// the "Requested by:" panel names and Part Delivered delivers.
TEST_F(TfrmPartsRequestedTest, ARequestListOpenedAfterTheOtherWorkstationsRequestsShowsTheRowItActsOn)
{
    // Sized and shown so that the grids lay out and the current row can be read from the view.
    window->resize(1448, 908);
    window->show();
    requestAll("Okafor");
    ASSERT_TRUE(dm->tbSMPartsRequested->locate("Part", "Cello"));
    QApplication::processEvents();
    onOtherWorkstation("OtherWorkstation.DISABLED_RequestsAllPartsForLindqvist");

    // The Requested List page is shown only after the other workstation's requests exist.
    window->PageControl1->setCurrentWidget(window->tsCheckedOut);
    QApplication::processEvents();
    dbw::DBGrid* grid = window->wwDBGrid2;
    ASSERT_EQ(grid->model()->rowCount(), 6);
    QStringList listed;
    for (int row = 0; row < 6; ++row)
        listed << grid->value(row, "Part").toString() + "|" + grid->value(row, "BorrowerNum").toString();
    // Each part's two requests sit together in section order, Okafor's (2) before Lindqvist's (1).
    EXPECT_EQ(listed, (QStringList{"Viola|2", "Viola|1", "Violin I|2", "Violin I|1", "Cello|2", "Cello|1"}));
    // The view's current index and the grid's own current row must agree and sit on the located
    // Cello request of Okafor, the fifth row.
    const int row = grid->currentIndex().row();
    ASSERT_EQ(row, grid->currentRow());
    EXPECT_EQ(listed.value(row), "Cello|2");
    EXPECT_EQ(dm->tbBorrowersResult->fieldByName("LastName").asString(), "Okafor");

    window->btnCheckPartIn->click();
    // Delivery lends the Cello to borrower 2, so the highlighted row is the one acted on.
    EXPECT_EQ(loansOf(Albinoni, {"Part", "BorrowerNum"}), QStringList{"Cello|2"});
}

TEST_F(TfrmPartsRequestedTest, ADeliveryWhoseLoanCannotBeStoredLeavesTheRequestOpen)
{
    requestAll("Okafor");
    // Another workstation is writing to the loan table.
    auto held = holdPartRow("Violin I");
    // A second connection reserves the loan table in its own transaction, so this window cannot
    // write the loan while the transaction lasts.
    db::Transaction theirs(*held->database, {"SMCheckedOut"});
    theirs.reserve("SMCheckedOut");

    ASSERT_TRUE(dm->tbSMPartsRequested->locate("Part", "Cello"));
    // The handler is called inside guarded, which returns false when an error escapes it and shows
    // that error.
    EXPECT_FALSE(platform::guarded([&] { window->btnCheckPartInClick(); }));
    // All three requests stay undelivered in the database and in the window, and the request table
    // is back in Browse.
    EXPECT_EQ(requestsOf(Albinoni, {"DeliveredDate"}), (QStringList{"", "", ""}));
    EXPECT_TRUE(dm->tbSMPartsRequested->fieldByName("DeliveredDate").isNull());
    EXPECT_EQ(dm->tbSMPartsRequested->state(), db::DataSetState::Browse);
}

TEST_F(TfrmPartsRequestedTest, PartDeliveredNeedsARequestWithABorrower)
{
    // With no request listed, pressing Part Delivered shows no message.
    window->btnCheckPartIn->click();   // no request shows
    // A request stored with no BorrowerNum; refresh makes the window's table list it.
    setup::appendRows(*dm->dbTamblorMain, "SMPartsRequested", {"ReferenceNum", "Part", "Publisher", "RequestedDate"},
                      {{Albinoni, "Viola", "Ricordi", QDate::currentDate()}});
    dm->tbSMPartsRequested->refresh();
    ASSERT_EQ(dm->tbSMPartsRequested->recordCount(), 1);
    EXPECT_TRUE(dm->tbBorrowersResult->isEmpty());   // "Requested by:" names nobody
    window->btnCheckPartIn->click();
    // Without a borrower, the press shows nothing, stores no delivery date and makes no loan.
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(requestsOf(Albinoni, {"DeliveredDate"}), QStringList{""});
    EXPECT_TRUE(loansOf(Albinoni, {"Part"}).isEmpty());
    EXPECT_EQ(dm->tbSMPartsRequested->state(), db::DataSetState::Browse);
}

TEST_F(TfrmPartsRequestedTest, PrintListsTheOpenRequestsAndLeavesTheWindowsResults)
{
    requestAll("Okafor");
    ASSERT_TRUE(dm->tbSMPartsRequested->locate("Part", "Cello"));
    window->btnCheckPartIn->click();
    // The window's borrower copy is read before printing, so it can be compared with the same file
    // afterwards.
    QFile shown(dm->ResultsPath + "/BorrowersResult.dat");
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    const QByteArray before = shown.readAll();
    shown.close();

    // Collects the paths the finished report is opened with.
    RecordedOpener opener;
    script.answerDialog([](QDialog& d) {   // Print Options: "Rich Text File"
        d.findChild<QAbstractButton*>("rbPrintOption4")->click();
        d.findChild<QAbstractButton*>("OKBtn")->click();
        return d.result();
    });
    script.answerDialog([](QDialog&) { return QDialog::Accepted; });   // the print dialog
    window->ItemsCheckedOutforthisTitle1->trigger();
    EXPECT_EQ(script.messages(), QStringList{});
    const QString rtf = dm->ResultsPath + "/rptRequestedByTitle.rtf";
    EXPECT_EQ(opener.opened, QStringList{rtf});
    QFile report(rtf);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    // The report carries the title heading, the requester's first name and a part still open.
    for (const char* printed : {"Parts Requested for Concerto in D by Albinoni, Tomaso", "Daniel", "Violin I"})
        EXPECT_TRUE(text.contains(printed)) << printed;
    EXPECT_FALSE(text.contains("Cello"));   // delivered

    // The borrower copy the window shows is neither rewritten nor closed.
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_EQ(shown.readAll(), before);
    EXPECT_TRUE(dm->tbBorrowersResult->isActive());
    // The borrower copy stays linked to the request data source and still names Okafor.
    EXPECT_EQ(dm->tbBorrowersResult->masterSource(), dm->dsSMPartsRequested);
    EXPECT_EQ(dm->tbBorrowersResult->fieldByName("LastName").asString(), "Okafor");
}

TEST_F(TfrmPartsRequestedTest, ClosingClearsTheLinks)
{
    // Exit closes the request and borrower copies, unlinks them, resets the request index to
    // BySection and closes the main table.
    window->Exit1->trigger();
    for (db::Table* t : {dm->tbSMPartsRequested, dm->tbBorrowersResult}) {
        EXPECT_FALSE(t->isActive());
        EXPECT_EQ(t->masterSource(), nullptr);
    }
    EXPECT_EQ(dm->tbSMPartsRequested->indexName(), "BySection");
    EXPECT_FALSE(dm->tbSheetMusicMain->isActive());
}

} // namespace

// Each editable grid's cell editor must show text at the same pixel size as its grid.
TEST_F(TfrmPartsRequestedTest, CellEditorsUseTheirGridsFont)
{
    requestAll("Lindqvist");
    window->resize(1448, 908);
    window->show();
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    int editable = 0;
    for (dbw::DBGrid* grid : window->findChildren<dbw::DBGrid*>()) {
        if (grid->isReadOnly())
            continue;
        SCOPED_TRACE(grid->objectName().toStdString());
        ++editable;
        // Shows the page that holds the grid, so that it can take focus.
        window->PageControl1->setCurrentWidget(window->PageControl1->widget(window->PageControl1->indexOf(
            qobject_cast<QWidget*>(grid->parent()))));
        grid->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // Focusing a grid by Tab opens its cell editor on the current cell.
        ASSERT_NE(grid->cellEditor(), nullptr);
        EXPECT_EQ(QFontInfo(grid->cellEditor()->font()).pixelSize(), QFontInfo(grid->font()).pixelSize());
    }
    // Makes sure at least one editable grid was checked.
    EXPECT_GT(editable, 0);
}
