#include "LendingFixture.h"

#include "common/LoansThroughService.h"
#include "data/OpenLoans.h"
#include "dbengine/Error.h"
#include "dbengine/Transaction.h"
#include "lending/BorrowerService.h"

#include <QThread>
#include <functional>
#include <iostream>

namespace {

// Two workstations of one library: one lends or requests Albinoni's violin part for
// Okafor (2) while the other deletes Okafor, the concerto or its violin row.
class LendDeleteWorkstationsTest : public LendingTest {
protected:
    static constexpr int Okafor = 2;

    void SetUp() override
    {
        LendingTest::SetUp();
        dm->tbBorrowers->open();
        dm->tbSheetMusicMain->open();
        dm->tbSheetMusicDetail->open();
        dm->tbSMCheckedOut->open();
        dm->tbSMPartsRequested->open();
        ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", Albinoni));
    }

    // The violin row as the lending windows read it: current in the part list.
    LoanPart violin()
    {
        EXPECT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", Albinoni));
        EXPECT_TRUE(dm->tbSheetMusicDetail->locate("Part", "Violin I"));
        return LoanService(*dm).currentPart();
    }

    void runElsewhere(const QString& test, const QString& row, const QByteArray& ready = {})
    {
        child = startChildTest("OtherWorkstation.DISABLED_" + test,
                               {{"TAMBLOR_LIBRARY_FOLDER", programFolder}, {"TAMBLOR_ROW", row}}, ready);
        if (ready.isEmpty()) finishElsewhere();
    }

    void finishElsewhere()
    {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
    }

    QString stored() { return count("SMCheckedOut") + "|" + count("SMPartsRequested"); }
    QString count(const QString& table) { return libraryRows("select count(*) as N from " + table, {"N"}).join(""); }

    std::unique_ptr<QProcess> child;
};

// The data module's table of `row` ("borrower", "title", "part"), on Okafor, the
// concerto or its violin row.
db::Table& tableAt(TdmTamblorMain& dm, const QString& row)
{
    if (row == "borrower") {
        EXPECT_TRUE(dm.tbBorrowers->locate("LastName", "Okafor"));
        return *dm.tbBorrowers;
    }
    EXPECT_TRUE(dm.tbSheetMusicMain->locate("ReferenceNum", 50));
    if (row == "title") return *dm.tbSheetMusicMain;
    EXPECT_TRUE(dm.tbSheetMusicDetail->locate("Part", "Violin I"));
    return *dm.tbSheetMusicDetail;
}

void openTables(TdmTamblorMain& dm)
{
    for (db::Table* t : {dm.tbBorrowers, dm.tbSheetMusicMain, dm.tbSheetMusicDetail, dm.tbSMCheckedOut,
                         dm.tbSMPartsRequested})
        t->open();
}

} // namespace

// The librarian here chose Okafor and the violin (or the whole concerto) before the
// other workstation deleted one of them: every command that would name it reads it
// again as it writes, refuses in plain words and stores nothing.
TEST_F(LendDeleteWorkstationsTest, ALendOrRequestOfARowDeletedElsewhereStoresNothing)
{
    using Command = std::pair<const char*, std::function<void(LoanService&, const LoanPart&)>>;
    const Command lendOne{"lend one part", [](LoanService& s, const LoanPart& p) { s.lendPart(p, Okafor, 1, 14); }};
    const Command lendAll{"lend all parts", [](LoanService& s, const LoanPart& p) { s.lendAllParts(p.referenceNum, Okafor); }};
    const Command requestOne{"request one part", [](LoanService& s, const LoanPart& p) { s.requestPart(p, Okafor); }};
    const Command requestAll{"request all parts",
                             [](LoanService& s, const LoanPart& p) { s.requestAllParts(p.referenceNum, Okafor); }};
    struct Case {
        QString row;
        QList<Command> commands;
        QString refusal;
        std::function<void()> restore;
    };
    db::Database& library = *dm->dbTamblorMain;
    const QList<Case> cases{
        {"borrower", {lendOne, lendAll, requestOne, requestAll},
         "This borrower is no longer in the register. Nothing was stored.",
         [&] {
             setup::appendRows(library, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                               {{Okafor, "Okafor", "Daniel", true}});
         }},
        // The concerto's part rows stay behind it: only the title says it is gone.
        {"title", {lendOne, lendAll, requestOne, requestAll},
         "This title is no longer in the library. Nothing was stored.",
         [&] {
             setup::appendRows(library, "SheetMusicMain", {"ReferenceNum", "Composer", "Title"},
                               {{Albinoni, "Albinoni, Tomaso", "Concerto in D"}});
         }},
        {"part", {lendOne, requestOne}, "This part is no longer among its title's parts. Nothing was stored.", [] {}},
    };
    for (const Case& c : cases) {
        const LoanPart part = violin();
        runElsewhere("DeletesARow", c.row);
        for (const auto& [name, command] : c.commands) {
            SCOPED_TRACE((c.row + ", " + name).toStdString());
            LoanService service(*dm);
            try {
                command(service, part);
                ADD_FAILURE() << "stored";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), c.refusal);
            }
            EXPECT_EQ(stored(), "0|0");
        }
        c.restore();
        dm->tbBorrowers->refresh();
        dm->tbSheetMusicMain->refresh();
    }
}

// Emptying the register keeps the requests of its borrowers: delivering one then
// lends to nobody, so Part Delivered refuses in plain words and leaves it open.
TEST_F(LendDeleteWorkstationsTest, ARequestOfABorrowerNoLongerInTheRegisterIsNotDelivered)
{
    LoanService service(*dm);
    ASSERT_EQ(service.requestPart(violin(), Okafor), 1);
    ASSERT_TRUE(BorrowerService(*dm).emptyBorrowers());
    dm->tbSMPartsRequested->first();
    try {
        service.deliverRequest();
        ADD_FAILURE() << "delivered";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "This borrower is no longer in the register. Nothing was stored.");
    }
    EXPECT_EQ(stored(), "0|1");
    EXPECT_EQ(libraryRows("select * from SMPartsRequested", {"DeliveredDate"}), QStringList{""});
}

TEST_F(OtherWorkstation, DISABLED_DeletesARow)
{
    openTables(*dm);
    tableAt(*dm, qEnvironmentVariable("TAMBLOR_ROW")).deleteRecord();
}

// The other workstation is lending the violin to Okafor, not yet committed, when this
// one deletes Okafor, the concerto or the violin row: the delete waits for the lend
// and counts it in its own transaction, so the row stays with the loan it lent.
TEST_F(LendDeleteWorkstationsTest, ADeleteCountsALendStillBeingMadeElsewhere)
{
    dm->dbTamblorSession->setLockRetryCount(100);
    int lent = 0;
    for (const auto& [row, what] : {std::pair{"part", "part"}, std::pair{"title", "title"},
                                    std::pair{"borrower", "borrower"}}) {
        SCOPED_TRACE(row);
        db::Table& table = tableAt(*dm, row);
        runElsewhere("LendsTheViolinSlowly", row, "LENDING");
        ++lent;
        try {
            table.deleteRecord();
            ADD_FAILURE() << "deleted";
        } catch (const OpenLoansError& e) {
            EXPECT_EQ(e.open.loans, lent);
            EXPECT_EQ(e.message(), (OpenLoans{lent, 0}.refusal(what)));
        }
        finishElsewhere();
        EXPECT_EQ(stored(), QString::number(lent) + "|0");
        EXPECT_EQ(libraryRows("select count(*) as N from Borrowers where BorrowerNum = 2", {"N"}), QStringList{"1"});
        EXPECT_EQ(libraryRows("select count(*) as N from SheetMusicMain where ReferenceNum = 50", {"N"}), QStringList{"1"});
        EXPECT_EQ(libraryRows("select count(*) as N from SheetMusicDetail where ReferenceNum = 50 and Part = 'Violin I'",
                              {"N"}),
                  QStringList{"1"});
    }
}

TEST_F(OtherWorkstation, DISABLED_LendsTheViolinSlowly)
{
    openTables(*dm);
    tableAt(*dm, "part");
    LoanService loans(*dm);
    const LoanPart violin = loans.currentPart();
    // An outer transaction holds the lend uncommitted while the other deletes.
    db::Transaction lending(*dm->dbTamblorMain, {"SMCheckedOut", "Borrowers", "SheetMusicMain", "SheetMusicDetail"});
    loans.lendPart(violin, 2, 1, 14);
    std::cout << "LENDING" << std::endl;
    QThread::msleep(1500);
    lending.commit();
}
