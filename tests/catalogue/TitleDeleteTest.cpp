#include "CatalogueWindowFixture.h"

#include "common/LoansThroughService.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/NavigatorButton.h"
#include "dbwidgets/RecordViewDialog.h"
#include "setup/TableRows.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Two titles with parts: "Concerto in D" (50) has its violin part out and all three
// parts requested; "Suite No. 3" (51) had its part lent and delivered, both returned.
class TitleDeleteTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
        db::Database& library = *dm->dbTamblorMain;
        setup::appendRows(library, "SheetMusicMain", {"ReferenceNum", "Composer", "Title"},
                          {{50, "Albinoni, Tomaso", "Concerto in D"}, {51, "Bach, J. S.", "Suite No. 3"}});
        setup::appendRows(library, "SheetMusicDetail", {"ReferenceNum", "Part", "Publisher", "NumOfCopies"},
                          {{50, "Violin I", "Ricordi", 4}, {50, "Viola", "Ricordi", 2}, {50, "Cello", "Ricordi", 2},
                           {51, "Trumpet", "Peters", 1}});
        withLoanService(*dm, [this](LoanService& loans) {
            loans.lendPart({50, "Violin I", "Ricordi", 1, 4}, 1, 1, 14);
            EXPECT_EQ(loans.requestAllParts(50, 2), 3);
            lendAndBringBack(loans, *dm, {51, "Trumpet", "Peters", 1, 1}, 1);
        });
    }

    QStringList titles() { return libraryRows("select * from SheetMusicMain where ReferenceNum >= 50", {"Title"}); }
    QString rowsOf(int referenceNum)
    {
        const QString where = " where ReferenceNum = " + QString::number(referenceNum);
        QStringList n;
        for (const char* table : {"SheetMusicDetail", "SMCheckedOut", "SMPartsRequested"})
            n << libraryRows(QString("select count(*) as N from ") + table + where, {"N"});
        return n.join("|");
    }
};

void pressDelete(dbw::DBNavigator* nav) { nav->press(nav->button(dbw::NavButton::Delete)); }

} // namespace

// Every Delete of a title asks, then refuses a title with parts out or requested,
// saying how many; the title stays with its loans and requests. A title with nothing
// out is deleted alone, its part and loan rows left in their tables.
TEST_F(TitleDeleteTest, ATitleWithPartsOutOrRequestedStays)
{
    TfrmMusicMain& w = open();
    const QList<std::pair<const char*, std::function<void()>>> paths{
        {"Master List", [&] { pressDelete(w.dbNavSheetMusicMain); }},
        {"Instrumentation", [&] { pressDelete(w.dbNavSheetMusicMain2); }},
        {"Rental Management", [&] { pressDelete(w.dbNavSMMainRental); }},
        {"Title Listing", [&] {
             script.answerDialog([](QDialog& d) {
                 pressDelete(d.findChild<dbw::DBNavigator*>("nav"));
                 return int(QDialog::Rejected);
             });
             w.rvdlgSheetMusicMain->execute();
         }},
    };
    ASSERT_EQ(rowsOf(50), "3|1|3");
    for (const auto& [name, deleteTitle] : paths) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", 50));
        script.clear();
        script.answerMessage(platform::mbOK);   // "Delete record?"
        deleteTitle();
        EXPECT_EQ(script.messages(),
                  (QStringList{"Delete record?", "This title cannot be deleted while parts are out or requested: "
                                                 "1 part checked out and not returned, 3 parts requested and not delivered."}));
        EXPECT_EQ(titles(), (QStringList{"Concerto in D", "Suite No. 3"}));
        EXPECT_EQ(rowsOf(50), "3|1|3");
        EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("ReferenceNum").asInteger(), 50);
    }

    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", 51));
    script.clear();
    script.answerMessage(platform::mbOK);
    pressDelete(w.dbNavSheetMusicMain);
    EXPECT_EQ(script.messages(), QStringList{"Delete record?"});
    EXPECT_EQ(titles(), QStringList{"Concerto in D"});
    EXPECT_EQ(rowsOf(51), "1|2|1");
}

// A part row is refused the same way on every path that deletes it (the parts
// navigator, its Record View): the violin of the concerto is out and requested,
// the viola only requested. The suite's trumpet, lent and brought back, is deleted.
TEST_F(TitleDeleteTest, APartRowWithCopiesOutOrRequestedStays)
{
    TfrmMusicMain& w = open();
    const QList<std::pair<const char*, std::function<void()>>> paths{
        {"parts navigator", [&] { pressDelete(w.dbNavSheetMusicDetail); }},
        {"Instrumentation Listing", [&] {
             script.answerDialog([](QDialog& d) {
                 pressDelete(d.findChild<dbw::DBNavigator*>("nav"));
                 return int(QDialog::Rejected);
             });
             w.rvdlgSheetMusicDetail->execute();
         }},
    };
    const QString partsSql = "select * from SheetMusicDetail where ReferenceNum = 50 order by Part";
    const QStringList parts{"Cello", "Viola", "Violin I"};
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", 50));
    for (const auto& [name, deletePart] : paths) {
        for (const auto& [part, refusal] :
             {std::pair{"Violin I", "1 part checked out and not returned, 1 part requested and not delivered."},
              std::pair{"Viola", "1 part requested and not delivered."}}) {
            SCOPED_TRACE(std::string(name) + ", " + part);
            ASSERT_TRUE(dm->tbSheetMusicDetail->locate("Part", part));
            script.clear();
            script.answerMessage(platform::mbOK);   // "Delete record?"
            deletePart();
            EXPECT_EQ(script.messages(),
                      (QStringList{"Delete record?",
                                   QString("This part cannot be deleted while parts are out or requested: ") + refusal}));
            EXPECT_EQ(libraryRows(partsSql, {"Part"}), parts);
            EXPECT_EQ(dm->tbSheetMusicDetail->fieldByName("Part").asString(), part);
        }
    }
    EXPECT_EQ(rowsOf(50), "3|1|3");

    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", 51));
    script.clear();
    script.answerMessage(platform::mbOK);
    pressDelete(w.dbNavSheetMusicDetail);
    EXPECT_EQ(script.messages(), QStringList{"Delete record?"});
    EXPECT_EQ(rowsOf(51), "0|2|1");
}
