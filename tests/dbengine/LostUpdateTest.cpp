#include "EngineFixture.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <functional>

using namespace db;

namespace {

// Another workstation's statement against the titles in the folder the parent
// names; run as a child process only.
using LostUpdateChild = EngineTest;

TEST_F(LostUpdateChild, DISABLED_RunsAStatement)
{
    const QString folder = qEnvironmentVariable("TAMBLOR_LOST_UPDATE_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    Database d(session, "dbnChild");
    d.setDirectory(folder);
    d.connect();
    d.execSql(qEnvironmentVariable("TAMBLOR_LOST_UPDATE_SQL"));
}

class LostUpdateTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        createTitles({{1, "Mozart", "Requiem"}, {2, "Bach", "Mass"}});
    }

    void otherWorkstationRuns(const QString& sql)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAMBLOR_LOST_UPDATE_FOLDER", path());
        env.insert("TAMBLOR_LOST_UPDATE_SQL", sql);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=LostUpdateChild.DISABLED_RunsAStatement"});
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }

    // `step` (a post, unless told) fails with `message`, leaving the data set in `state`.
    static void expectPostFails(DataSet& t, const QString& message, DataSetState state = DataSetState::Edit,
                                const std::function<void()>& step = {})
    {
        try {
            step ? step() : t.post();
            ADD_FAILURE() << "the step went through";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), message);
        }
        EXPECT_EQ(t.state(), state);
    }

    QVariant stored(const QString& field)
    {
        return openTable("Titles")->fieldByName(field).value();
    }
};

} // namespace

TEST_F(LostUpdateTest, APostOverAnotherWorkstationsChangeFailsAndKeepsTheEdit)
{
    auto t = openTable("Titles");
    t->edit();
    t->fieldByName("Title").setValue("Dies irae");
    otherWorkstationRuns("UPDATE Titles SET Title = 'Lacrimosa' WHERE ReferenceNum = 1");
    expectPostFails(*t, "Record has been changed by another user");
    EXPECT_EQ(t->fieldByName("Title").asString(), "Dies irae");
    EXPECT_EQ(stored("Title").toString(), "Lacrimosa");

    // Edited again from the row as it now is, the post goes through.
    t->cancel();
    t->edit();
    EXPECT_EQ(t->fieldByName("Title").asString(), "Lacrimosa");
    t->fieldByName("Rental").setValue(true);
    t->fieldByName("ReturnedDate").setValue(QDate(2020, 2, 29));
    t->post();
    t->edit();
    t->fieldByName("Title").setValue("Requiem");
    t->post();
    EXPECT_EQ(stored("ReturnedDate").toDate(), QDate(2020, 2, 29));
    EXPECT_TRUE(stored("Rental").toBool());

    // A change to fields this post does not write is kept beside the post's own.
    t->edit();
    t->fieldByName("Composer").setValue("W. A. Mozart");
    otherWorkstationRuns("UPDATE Titles SET Title = 'Credo' WHERE ReferenceNum = 1");
    EXPECT_NO_THROW(t->post());
    EXPECT_EQ(stored("Composer").toString(), "W. A. Mozart");
    EXPECT_EQ(stored("Title").toString(), "Credo");

}

// A row another workstation deleted has nowhere to take an edit: the edit goes and
// the cursor leaves the row for the one now in its place, whether the row went
// before the edit started or while it was typed.
TEST_F(LostUpdateTest, AnEditOfARowDeletedElsewhereLeavesTheRow)
{
    auto t = openTable("Titles", "Composer");   // Bach, Mozart
    ASSERT_TRUE(t->locate("Composer", "Bach"));
    t->edit();
    t->fieldByName("Title").setValue("Lost");
    otherWorkstationRuns("DELETE FROM Titles WHERE ReferenceNum = 2");
    expectPostFails(*t, "Record has been deleted by another user", DataSetState::Browse);
    EXPECT_EQ(t->fieldByName("Composer").asString(), "Mozart");
    EXPECT_EQ(t->recordCount(), 1);

    otherWorkstationRuns("DELETE FROM Titles WHERE ReferenceNum = 1");
    expectPostFails(*t, "Record has been deleted by another user", DataSetState::Browse, [&] { t->edit(); });
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->recordCount(), 0);
}

TEST_F(LostUpdateTest, ARowOfEveryKindOfValueReadsBackUnchangedAndPostsAgain)
{
    TableDef def;
    def.name = "Kinds";
    def.fields = {{"Id", FieldType::AutoInc},   {"Fixed", FieldType::FixedChar, 5}, {"Day", FieldType::Date},
                  {"At", FieldType::Time},      {"Stamp", FieldType::DateTime},      {"Memo", FieldType::Memo},
                  {"Ratio", FieldType::Float},  {"Text", FieldType::String, 10},     {"Flag", FieldType::Boolean}};
    def.indexes = {{{}, {"Id"}, true}};
    database->createTable(def);
    auto t = openTable("Kinds");
    t->append();
    t->fieldByName("Fixed").setValue("ab");
    t->fieldByName("Day").setValue(QDate(1999, 12, 31));
    t->fieldByName("At").setValue(QTime(23, 59, 58, 123));
    t->fieldByName("Stamp").setValue(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)));
    t->fieldByName("Memo").setValue(QString("line\nline ") + QChar(0x00E9) + QString(2000, 'x'));
    t->fieldByName("Ratio").setValue(0.1 + 0.2);
    t->fieldByName("Text").setValue("");
    t->post();
    // Every field written again: each is checked against the row as stored.
    for (int i = 0; i < 2; ++i) {
        t->edit();
        for (int f = 1; f < t->fieldCount(); ++f)
            t->field(f).setValue(t->field(f).value());
        EXPECT_NO_THROW(t->post()) << "post " << i;
    }
}
