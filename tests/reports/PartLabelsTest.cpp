/*
 * Tests for BuildPartLabelsResult, which fills the labels result table with printable part labels
 * for one title from its SheetMusicDetail rows. Each check empties the part table, appends rows in
 * the column order of addSectionedParts, builds the labels for a title and reads the table back
 * through labelRows as "part|copy|publisher|catalogue number" strings. The expected lists show the
 * order: first one row per part at its full copy count, then the lower copy numbers part by part.
 * Further tests cover the saved statement, a pass that throws partway, and a table whose file
 * disappears while it is still filtered.
 */
#include "reports/PartLabels.h"
#include "reports/ReportsFixture.h"

#include "dbengine/Error.h"
#include "platform/Dialogs.h"

#include <QFile>

namespace {

class PartLabelsTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        // The base setup runs before any rows are added, so the fixture is ready before addTitles
        // uses it.
        ReportsFixture::SetUp();
        addTitles({{1, "Elgar, Edward", "Enigma Variations"}, {2, "Holst, Gustav", "The Planets"}});
    }

    // reference, publisher, part, copies, missing, section ordering
    void addSectionedParts(const QList<QVariantList>& parts)
    {
        // Each QVariantList is matched by position to these six columns, so a case row must keep
        // the order given in the comment above.
        setup::appendRows(*dm->dbTamblorMain, "SheetMusicDetail",
                          {"ReferenceNum", "Publisher", "Part", "NumOfCopies", "NumOfCopiesMissing", "SectionOrdering"},
                          parts);
    }

    // The labels result in stored order, one "part|copy|publisher|catalogue number" per row.
    QStringList labelRows()
    {
        db::Table& labels = *dm->tbSheetMusicDetailLabelsResult;
        // The table is opened only when it isn't already active, but it is closed at the end
        // either way.
        if (!labels.isActive())
            labels.open();
        QStringList rows;
        // A part whose copy count is NULL reads back as an empty copy field, as in
        // "Celesta||Boosey|C-1".
        for (labels.first(); !labels.eof(); labels.next())
            rows << QStringList{labels.fieldByName("Part").asString(), labels.fieldByName("CopyNum").asString(),
                                labels.fieldByName("Publisher").asString(), labels.fieldByName("CatalogNum").asString()}
                        .join('|');
        labels.close();
        return rows;
    }
};

TEST_F(PartLabelsTest, OneLabelPerCopyInStatementThenAddedOrder)
{
    // A null QVariant, used where a case leaves a cell without a value.
    const QVariant none;
    struct Case {
        const char* name;
        QList<QVariantList> parts;   // of title 1 unless the row says otherwise
        QStringList labels;
    };
    // Worked case: two unpublished Flute rows with 2 and 3 copies give the statement rows Flute|2
    // and Flute|3, then copy 1 for the first row and copies 1 and 2 for the second. Boosey sorts
    // before Novello even though Cello has the lower section ordering. Rows with no section
    // ordering or no part name get no label.
    const QList<Case> cases{
        {"statement rows first, then the added copies part by part",
         {{1, "Boosey", "Flute", 3, 0, 1}, {1, "Boosey", "Oboe", 2, 0, 2}},
         {"Flute|3|Boosey|C-1", "Oboe|2|Boosey|C-1", "Flute|1|Boosey|C-1", "Flute|2|Boosey|C-1",
          "Oboe|1|Boosey|C-1"}},
        {"publisher before section in the statement",
         {{1, "Novello", "Cello", 1, 0, 1}, {1, "Boosey", "Viola", 1, 0, 2}},
         {"Viola|1|Boosey|C-1", "Cello|1|Novello|C-1"}},
        {"no copies and copies unknown give one label each",
         {{1, "Boosey", "Harp", 0, 0, 1}, {1, "Boosey", "Celesta", none, 0, 2}},
         {"Harp|0|Boosey|C-1", "Celesta||Boosey|C-1"}},
        {"missing copies are still labelled", {{1, "Boosey", "Horn in F", 2, 2, 1}},
         {"Horn in F|2|Boosey|C-1", "Horn in F|1|Boosey|C-1"}},
        {"no section ordering or no part name: no label",
         {{1, "Boosey", "Tuba", 3, 0, none}, {1, "Boosey", none, 2, 0, 1}, {1, "Boosey", "Timpani", 1, 0, 3}},
         {"Timpani|1|Boosey|C-1"}},
        {"a part without publisher keeps an empty publisher", {{1, none, "Violin I", 2, 0, 1}},
         {"Violin I|2||C-1", "Violin I|1||C-1"}},
        {"a part with an empty publisher text likewise", {{1, QString(""), "Viola", 2, 0, 1}},
         {"Viola|2||C-1", "Viola|1||C-1"}},
        {"one part twice without publisher: a full set for each row",
         {{1, none, "Flute", 2, 0, 1}, {1, none, "Flute", 3, 0, 2}},
         {"Flute|2||C-1", "Flute|3||C-1", "Flute|1||C-1", "Flute|1||C-1", "Flute|2||C-1"}},
        {"apostrophes reach the filter quoted", {{1, "O'Neil & Sons", "Players' Score", 2, 0, 1}},
         {"Players' Score|2|O'Neil & Sons|C-1", "Players' Score|1|O'Neil & Sons|C-1"}},
        {"parts of other titles stay out", {{2, "Boosey", "Flute", 2, 0, 1}, {1, "Boosey", "Piccolo", 1, 0, 1}},
         {"Piccolo|1|Boosey|C-1"}},
        {"a title without labelled parts gives an empty result", {{2, "Boosey", "Flute", 2, 0, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the parts first keeps rows from earlier cases out of this one. ASSERT stops the
        // loop if the delete fails.
        ASSERT_NO_THROW(dm->RunSql(*dm->qrySheetMusicDetail, {"DELETE FROM SheetMusicDetail"}));
        addSectionedParts(c.parts);
        // The build always uses title 1, so rows given to title 2 check that other titles are left
        // out.
        BuildPartLabelsResult(*dm, 1);
        EXPECT_EQ(labelRows(), c.labels);
    }
}

TEST_F(PartLabelsTest, SavesTheFirstStatementAndRebuildsEachTime)
{
    addSectionedParts({{1, "Boosey", "Flute", 2, 0, 1}, {2, "Boosey", "Oboe", 3, 0, 1}});
    // Building title 2 and then title 1 expects only title 1's labels, so each call replaces the
    // previous result.
    BuildPartLabelsResult(*dm, 2);
    BuildPartLabelsResult(*dm, 1);
    EXPECT_EQ(labelRows(), (QStringList{"Flute|2|Boosey|C-1", "Flute|1|Boosey|C-1"}));
    QFile saved(dm->ResultsPath + "/smdLabelsParts.sql");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    // The saved statement names title 1, the title of the latest call, so the file is rewritten on
    // each build.
    EXPECT_TRUE(text.contains(" where SheetMusicMain.ReferenceNum = 1\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("DISTINCT"));
}

TEST_F(PartLabelsTest, AFailedPassLeavesTheLabelsTableUnfiltered)
{
    addSectionedParts({{1, "Boosey", "Flute", 3, 0, 1}});
    db::Table& labels = *dm->tbSheetMusicDetailLabelsResult;
    // A read-only labels table makes the pass throw when it posts its added copies.
    labels.setReadOnly(true);
    EXPECT_ANY_THROW(BuildPartLabelsResult(*dm, 1));
    labels.setReadOnly(false);
    // After the failure the table must have no filter active and no filter text set.
    EXPECT_FALSE(labels.filtered());
    EXPECT_TRUE(labels.filter().isEmpty());
    // Only the statement row for the full count is present, because the added copies 1 and 2 were
    // never posted.
    EXPECT_EQ(labelRows(), QStringList{"Flute|3|Boosey|C-1"});
}

TEST_F(PartLabelsTest, ATableLeftFilteredIsNeverPassedOverInSilence)
{
    // The labels table's file goes away after the pass wrote its last label, so
    // that the filter can no longer be taken off; the pass itself ends well, or
    // fails at that label too.
    addSectionedParts({{1, "Boosey", "Flute", 2, 0, 1}});
    db::Table& labels = *dm->tbSheetMusicDetailLabelsResult;
    const QString gone = "Table SheetMusicDetailLabelsResult does not exist in " + dm->ResultsPath;
    struct Case {
        const char* name;
        bool passFails;
        QStringList shown;
    };
    const Case cases[] = {
        {"the pass ends well: its caller shows the failure", false, {gone}},
        {"the pass fails: the table left filtered is said, then the pass's error", true, {gone, "The disk is full"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Flute with 2 copies adds only copy 1, so this hook runs once, after that label is
        // posted. It deletes the table's file, and in the failing case it also throws.
        labels.afterPost = [&](db::DataSet&) {
            QFile::remove(dm->ResultsPath + "/SheetMusicDetailLabelsResult.dat");
            if (c.passFails)
                throw db::Error("The disk is full");
        };
        // Clearing the script means only this case's messages are compared.
        script.clear();
        // As the label commands run it.
        EXPECT_FALSE(platform::guarded([&] { BuildPartLabelsResult(*dm, 1); }));
        // The hook is cleared so it cannot fire in later cases or tests.
        labels.afterPost = {};
        // The messages are joined into std::string so that a mismatch prints as readable text.
        EXPECT_EQ(script.messages().join('\n').toStdString(), c.shown.join('\n').toStdString());
    }
}

} // namespace
