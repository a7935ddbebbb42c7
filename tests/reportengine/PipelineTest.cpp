#include "reportengine/MemoryDataSource.h"
#include "reportengine/Pipeline.h"
#include "reportengine/ReportError.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

QStringList walk(Pipeline& p, const QString& field)
{
    QStringList out;
    p.selectRange();
    for (p.setPosition(0); !p.eof(); p.setPosition(p.currentPosition() + 1))
        out << p.value(field).toString();
    return out;
}

} // namespace

TEST(PipelineTest, DetailYieldsMasterRowsInStoredOrderDownAChainOfThree)
{
    MemoryDataSource titles({"ReferenceNum"}, {{1}, {2}, {3}});
    // Runs of a key need not be contiguous; the stored order holds within a key.
    MemoryDataSource loans({"ReferenceNum", "BorrowerNum", "Part"},
                           {{1, 5, "Flute"}, {2, 7, "Oboe"}, {1, 7, "Horn"}, {3, QVariant(), "Harp"}});
    MemoryDataSource borrowers({"BorrowerNum", "Name"}, {{5, "Adams"}, {7, "Baker"}, {7, "Baker again"}});
    Pipeline plTitles("plTitles", &titles);
    Pipeline plLoans("plLoans", &loans);
    Pipeline plBorrowers("plBorrowers", &borrowers);
    plLoans.setMaster(&plTitles, "ReferenceNum", "ReferenceNum");
    plBorrowers.setMaster(&plLoans, "BorrowerNum", "BorrowerNum");
    for (Pipeline* p : {&plTitles, &plLoans, &plBorrowers})
        p->open();

    plTitles.selectRange();
    EXPECT_EQ(plTitles.rowCount(), 3);
    EXPECT_EQ(walk(plLoans, "Part"), QStringList({"Flute", "Horn"}));
    plLoans.setPosition(1);
    EXPECT_EQ(walk(plBorrowers, "Name"), QStringList({"Baker", "Baker again"}));
    plTitles.setPosition(2);
    plLoans.selectRange();
    EXPECT_TRUE(plLoans.isNull("BorrowerNum"));
    EXPECT_EQ(walk(plBorrowers, "Name"), QStringList());  // a null key links to nothing
    plTitles.setPosition(3);  // past the end: no current row
    EXPECT_EQ(walk(plLoans, "Part"), QStringList());
}

// Keys meet as text: a detail key that reads as the same number in another form
// ("007", "7.0", "+7") is another key, and only the plainest form links.
TEST(PipelineTest, OnlyTheSameKeyTextLinksWhereSeveralReadAsOneNumber)
{
    MemoryDataSource titles({"ReferenceNum"}, {{"7"}});
    MemoryDataSource parts({"ReferenceNum", "Part"},
                           {{"007", "Flute"}, {"7", "Oboe"}, {"+7", "Horn"}, {"7.0", "Harp"}, {" 7", "Tuba"}});
    Pipeline plTitles("plTitles", &titles);
    Pipeline plParts("plParts", &parts);
    plParts.setMaster(&plTitles, "ReferenceNum", "ReferenceNum");
    plTitles.open();
    plParts.open();
    plTitles.selectRange();
    EXPECT_EQ(walk(plParts, "Part"), QStringList({"Oboe"}));
}

TEST(PipelineTest, PipelinesOnOneSourceKeepTheirOwnPositions)
{
    MemoryDataSource loans({"BorrowerNum", "DueDate"},
                           {{5, QDate(2024, 1, 1)}, {7, QVariant(QMetaType(QMetaType::QDate))}});
    Pipeline a("plSMCheckedOutResult", &loans);
    Pipeline b("plSMCheckedOutResult2", &loans);
    a.open();
    b.open();
    a.selectRange();
    b.selectRange();
    b.setPosition(1);
    EXPECT_EQ(a.value("BorrowerNum"), QVariant(5));
    EXPECT_EQ(a.value("DueDate").typeId(), QMetaType::QDate);
    EXPECT_EQ(b.value("borrowernum"), QVariant(7));  // names are case-insensitive
    EXPECT_TRUE(b.isNull("DueDate"));
    EXPECT_FALSE(a.isNull("DueDate"));

    b.setCloseDataSource(false);
    b.close();
    EXPECT_TRUE(loans.isOpen());
    a.close();
    EXPECT_FALSE(loans.isOpen());
}

TEST(PipelineTest, UnknownFieldThrowsWithItsName)
{
    MemoryDataSource source({"Title"}, {{"A"}});
    Pipeline p("plTitles", &source);
    p.open();
    p.selectRange();
    try {
        p.value("Composer");
        FAIL() << "no exception";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.message(), "Field \"Composer\" not found in pipeline plTitles");
    }
}

namespace {

// Records what the pipeline said it would read next.
class RecordingSource : public MemoryDataSource {
public:
    using MemoryDataSource::MemoryDataSource;
    void prefetch(const std::vector<std::pair<int, int>>& runs) const override { asked.push_back(runs); }
    mutable std::vector<std::vector<std::pair<int, int>>> asked;
};

} // namespace

// Masters in another order than their details (titles by composer, parts by
// reference): the detail rows of many masters ahead are announced in one go, and
// each master still reads exactly its own rows.
TEST(PipelineTest, ADetailAnnouncesTheRowsOfTheMastersAheadInBlocks)
{
    MemoryDataSource titles({"ReferenceNum"});
    RecordingSource parts({"ReferenceNum", "Part"});
    const int n = 600;
    for (int ref = 1; ref <= n; ++ref) {
        titles.append({n + 1 - ref});
        parts.append({ref, QString("Flute %1").arg(ref)});
        parts.append({ref, QString("Oboe %1").arg(ref)});
    }
    titles.append({QVariant()});   // links to nothing
    Pipeline plTitles("plTitles", &titles);
    Pipeline plParts("plParts", &parts);
    plParts.setMaster(&plTitles, "ReferenceNum", "ReferenceNum");
    plTitles.open();
    plParts.open();
    for (int pass = 1; pass <= 2; ++pass) {
        plTitles.selectRange();
        for (plTitles.setPosition(0); !plTitles.eof(); plTitles.setPosition(plTitles.currentPosition() + 1)) {
            const int ref = plTitles.value("ReferenceNum").toInt();
            const QStringList want =
                ref ? QStringList{QString("Flute %1").arg(ref), QString("Oboe %1").arg(ref)} : QStringList();
            ASSERT_EQ(walk(plParts, "Part"), want) << "pass " << pass << ", title " << ref;
        }
    }
    // 601 masters, 256 looked ahead at a time: three announcements a pass.
    ASSERT_EQ(parts.asked.size(), 6u);
    EXPECT_EQ(parts.asked[0].size(), 256u);
    EXPECT_EQ(parts.asked[0].front(), std::make_pair(2 * (n - 1), 2));   // the first master's parts
    EXPECT_EQ(parts.asked[2].size(), size_t(n - 512));
    EXPECT_EQ(parts.asked[3], parts.asked[0]);                            // the second pass starts afresh
}
