#include "EngineFixture.h"

#include "dbengine/DataSource.h"
#include "dbengine/Query.h"

#include <QSignalSpy>

using namespace db;

using DataSetTest = EngineTest;

namespace {

const QList<std::tuple<int, QString, QString>> SomeTitles = {
    {1, "Mozart", "Requiem"}, {2, "Bach", "Mass in B minor"}, {3, "Mozart", "Divertimento"},
    {4, "Elgar", "Enigma"},   {5, "bach", "air"}};

} // namespace

TEST_F(DataSetTest, NavigationFollowsTheChosenOrder)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    EXPECT_EQ(column(*t, "ReferenceNum"), QStringList({"1", "2", "3", "4", "5"}));   // primary index
    t->setIndexName("ByComposer");
    EXPECT_EQ(column(*t, "Title"),
              QStringList({"Mass in B minor", "Enigma", "Divertimento", "Requiem", "air"}));
    t->setIndexName("ByTitle");   // case-insensitive index
    EXPECT_EQ(column(*t, "Title"),
              QStringList({"air", "Divertimento", "Enigma", "Mass in B minor", "Requiem"}));
    t->setRecNo(2);
    t->setIndexFieldNames("Composer;Title");   // keeps the current row
    EXPECT_EQ(t->fieldByName("Title").asString(), "Divertimento");
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_THROW(t->setIndexName("NoSuchIndex"), Error);
    EXPECT_EQ(t->indexFieldNames(), "Composer;Title");
}

TEST_F(DataSetTest, BofEofRecNoAndMoveBy)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    EXPECT_TRUE(t->bof());
    EXPECT_FALSE(t->eof());
    EXPECT_EQ(t->recordCount(), 5);
    EXPECT_EQ(t->recNo(), 1);
    t->prior();
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->moveBy(3), 3);
    EXPECT_EQ(t->recNo(), 4);
    EXPECT_EQ(t->moveBy(5), 1);
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 5);
    EXPECT_EQ(t->moveBy(-2), -2);
    EXPECT_EQ(t->recNo(), 3);
    t->last();
    EXPECT_TRUE(t->eof());
    EXPECT_EQ(t->recNo(), 5);
    t->setRecNo(2);
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 2);
    // Walking backwards from the end gives the reverse order.
    QStringList back;
    for (t->last(); !t->bof(); t->prior())
        back << t->fieldByName("ReferenceNum").asString();
    EXPECT_EQ(back, QStringList({"5", "4", "3", "2", "1"}));
}

TEST_F(DataSetTest, NullKeysSortFirstAndKeyedMovesPassThem)
{
    createTitles({{1, "B", "x"}, {2, "", "y"}, {3, "A", "z"}, {4, "", "w"}});
    auto t = openTable("Titles", "Composer");
    EXPECT_EQ(column(*t, "ReferenceNum"), QStringList({"2", "4", "3", "1"}));
    QStringList back;
    for (t->last(); !t->bof(); t->prior())
        back << t->fieldByName("ReferenceNum").asString();
    EXPECT_EQ(back, QStringList({"1", "3", "4", "2"}));
    t->locate("ReferenceNum", 4);
    EXPECT_EQ(t->recNo(), 2);
    // A row with a key counts the rows without one before it.
    for (const auto& [ref, pos] : {std::pair{3, 3}, std::pair{1, 4}}) {
        t->locate("ReferenceNum", ref);
        EXPECT_EQ(t->recNo(), pos) << ref;
    }
    auto byTwo = openTable("Titles", "Composer;Title");
    byTwo->locate("ReferenceNum", 1);
    EXPECT_EQ(byTwo->recNo(), 4);
    // The same through a case-insensitive index, over keys that are truly missing.
    for (int ref : {2, 4}) {
        t->locate("ReferenceNum", ref);
        t->edit();
        t->fieldByName("Title").setValue(QVariant());
        t->post();
    }
    auto byTitle = openTable("Titles");
    byTitle->setIndexName("ByTitle");
    EXPECT_EQ(column(*byTitle, "ReferenceNum"), QStringList({"2", "4", "1", "3"}));
    for (const auto& [ref, pos] : {std::pair{1, 3}, std::pair{3, 4}}) {
        byTitle->locate("ReferenceNum", ref);
        EXPECT_EQ(byTitle->recNo(), pos) << ref;
    }
    byTitle->locate("ReferenceNum", 1);
    byTitle->prior();
    EXPECT_EQ(byTitle->fieldByName("ReferenceNum").asInteger(), 4);
}

// Dates and times read from every form they are stored in; text of no such form is null.
TEST_F(DataSetTest, StoredDatesAndTimesReadInEveryForm)
{
    TableDef def;
    def.name = "Times";
    def.fields = {{"Id", FieldType::Integer},
                  {"Day", FieldType::Date},
                  {"Clock", FieldType::Time},
                  {"Moment", FieldType::DateTime}};
    database->createTable(def);
    const QDate day(2024, 2, 29);
    const struct {
        const char* day;
        const char* clock;
        const char* moment;
        QVariant dayWanted, clockWanted, momentWanted;
    } cases[] = {
        {"2024-02-29", "10:30", "2024-02-29 10:30:15.250", day, QTime(10, 30), QDateTime(day, QTime(10, 30, 15, 250))},
        {"2024-02-29 10:30", "10:30:15", "2024-02-29", day, QTime(10, 30, 15), QDateTime(day, QTime(0, 0))},
        {"2023-02-29", "10:30:15.007", "2024-02-29T10:30:15", {}, QTime(10, 30, 15, 7),
         QDateTime(day, QTime(10, 30, 15))},
        {"2024-2-3x", "24:00", "2024-13-01 10:00", {}, {}, {}},
        {"", "1o:30", "2024-02-29 10:3o", {}, {}, QDateTime(day, QTime(0, 0))},
    };
    int id = 0;
    for (const auto& c : cases)
        database->execSql(QString("INSERT INTO Times VALUES (%1, '%2', '%3', '%4')")
                              .arg(++id)
                              .arg(c.day, c.clock, c.moment));
    auto t = openTable("Times", "Id");
    for (const auto& c : cases) {
        EXPECT_EQ(t->fieldByName("Day").value(), c.dayWanted) << c.day;
        EXPECT_EQ(t->fieldByName("Clock").value(), c.clockWanted) << c.clock;
        EXPECT_EQ(t->fieldByName("Moment").value(), c.momentWanted) << c.moment;
        t->next();
    }
}

TEST_F(DataSetTest, ReadWindowReadsRowsWithoutMoving)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles", "Composer;Title");
    t->setRecNo(2);
    const auto rows = t->readWindow(1, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].values[2].toString(), "Enigma");
    EXPECT_EQ(rows[2].values[2].toString(), "Requiem");
    EXPECT_EQ(rows[0].bookmark, t->bookmark());
    EXPECT_EQ(t->readWindow(4, 10).size(), 1u);
    EXPECT_EQ(t->recNo(), 2);
}

TEST_F(DataSetTest, FieldValuesAreTypedAndNullable)
{
    createTitles();
    auto t = openTable("Titles");
    t->append();
    t->fieldByName("ReferenceNum").setAsString("7");
    t->fieldByName("Composer").setValue("Holst      ");
    t->fieldByName("Rental").setValue(true);
    t->fieldByName("ReturnedDate").setAsString("2024-02-29");
    t->post();
    EXPECT_EQ(t->fieldByName("ReferenceNum").value(), QVariant(7));
    EXPECT_EQ(t->fieldByName("Rental").value(), QVariant(true));
    EXPECT_EQ(t->fieldByName("ReturnedDate").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(t->fieldByName("ReturnedDate").asString(), "2024-02-29");
    EXPECT_TRUE(t->fieldByName("Title").isNull());
    EXPECT_EQ(t->fieldByName("Title").asString(), "");
    EXPECT_EQ(t->fieldByName("Composer").asString(), "Holst      ");   // variable text keeps its blanks
    t->edit();
    EXPECT_THROW(t->fieldByName("ReferenceNum").setAsString("seven"), Error);
    EXPECT_THROW(t->fieldByName("ReferenceNum").setValue(qint64(1) << 32), Error);   // 32-bit field
    EXPECT_THROW(t->fieldByName("NoSuchField"), Error);
    t->cancel();
    EXPECT_THROW(t->fieldByName("Title").setValue("x"), Error);   // not in edit mode
}

TEST_F(DataSetTest, PostWritesOnlyChangedFieldsAndCancelRestores)
{
    createTitles(SomeTitles);
    auto a = openTable("Titles");
    auto b = openTable("Titles");
    a->locate("ReferenceNum", 4);
    b->locate("ReferenceNum", 4);
    a->edit();
    a->fieldByName("Title").setValue("Enigma Variations");
    b->edit();
    b->fieldByName("Composer").setValue("E. Elgar");
    EXPECT_TRUE(b->modified());
    b->post();   // same session: no lock conflict
    a->post();
    a->refresh();
    EXPECT_EQ(a->fieldByName("Composer").asString(), "E. Elgar");
    EXPECT_EQ(a->fieldByName("Title").asString(), "Enigma Variations");

    a->edit();
    a->fieldByName("Title").setValue("changed");
    a->cancel();
    EXPECT_EQ(a->state(), DataSetState::Browse);
    EXPECT_EQ(a->fieldByName("Title").asString(), "Enigma Variations");
    a->refresh();
    EXPECT_EQ(a->fieldByName("Title").asString(), "Enigma Variations");
}

TEST_F(DataSetTest, InsertDeleteAndBookmarks)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    t->locate("ReferenceNum", 3);
    const Bookmark three = t->bookmark();
    t->insert();
    EXPECT_EQ(t->state(), DataSetState::Insert);
    t->fieldByName("ReferenceNum").setValue(6);
    t->post();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 6);
    EXPECT_EQ(t->recordCount(), 6);
    t->gotoBookmark(three);
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 3);
    t->deleteRecord();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 4);   // the next row
    EXPECT_FALSE(t->bookmarkValid(three));
    EXPECT_THROW(t->gotoBookmark(three), Error);
    t->last();
    t->deleteRecord();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 5);   // the last row went: the one before
    EXPECT_EQ(t->recordCount(), 4);
    // Deleting until Eof empties the set and ends at its end.
    for (int guard = 0; !t->eof() && guard < 10; ++guard)
        t->deleteRecord();
    EXPECT_TRUE(t->isEmpty());
    EXPECT_TRUE(t->bof());
    EXPECT_EQ(t->recordCount(), 0);
}

TEST_F(DataSetTest, AppendAddsAfterTheLastRowAndInsertBeforeTheCursor)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    t->locate("ReferenceNum", 2);
    t->append();
    EXPECT_TRUE(t->isAppending());
    EXPECT_TRUE(t->eof());
    EXPECT_FALSE(t->bof());
    t->cancel();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 5);   // the cursor went to the end
    t->locate("ReferenceNum", 2);
    t->insert();
    EXPECT_FALSE(t->isAppending());
    t->cancel();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 2);   // an insert stays where it was
    EXPECT_FALSE(t->isAppending());

    t->locate("ReferenceNum", 2);
    t->append();
    t->fieldByName("ReferenceNum").setValue(6);
    t->post();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 6);
    EXPECT_EQ(t->recNo(), 6);
    t->next();
    EXPECT_TRUE(t->eof());

    createParts();
    auto empty = openTable("Parts");
    empty->append();
    EXPECT_TRUE(empty->isAppending());
    empty->fieldByName("Part").setValue("Flute");
    empty->post();
    EXPECT_EQ(empty->recordCount(), 1);
}

TEST_F(DataSetTest, EditOnAnEmptyDataSetStartsAnInsert)
{
    createTitles();
    auto t = openTable("Titles");
    QStringList events;
    t->afterEdit = [&](DataSet&) { events << "afterEdit"; };
    t->afterInsert = [&](DataSet&) { events << "afterInsert"; };
    t->onNewRecord = [&](DataSet&) { events << "onNewRecord"; };
    EXPECT_TRUE(t->isEmpty());
    t->edit();
    EXPECT_EQ(t->state(), DataSetState::Insert);
    EXPECT_EQ(events, QStringList({"onNewRecord", "afterInsert"}));
    t->fieldByName("ReferenceNum").setValue(1);
    t->post();
    events.clear();
    t->edit();
    EXPECT_EQ(t->state(), DataSetState::Edit);
    EXPECT_EQ(events, QStringList({"afterEdit"}));
}

TEST_F(DataSetTest, AnUnchangedInsertIsDroppedByTheNextInsertAndAChangedOneIsPosted)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    t->onNewRecord = [](DataSet& ds) { ds.fieldByName("Rental").setValue(false); };   // a default, not a change
    t->insert();
    EXPECT_FALSE(t->modified());
    t->append();
    EXPECT_EQ(t->recordCount(), 5);
    t->fieldByName("ReferenceNum").setValue(9);
    t->insert();
    EXPECT_EQ(t->recordCount(), 6);
    t->cancel();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 9);
    EXPECT_FALSE(t->fieldByName("Rental").asBoolean());
}

TEST_F(DataSetTest, ScrollingOrFilteringPostsAPendingEditAndCloseDropsIt)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    t->setFilter("ReferenceNum > 0");
    t->setFiltered(true);
    const QList<std::pair<QString, std::function<void(Table&)>>> savers = {
        {"next", [](Table& x) { x.next(); }},
        {"first", [](Table& x) { x.first(); }},
        {"setFilter", [](Table& x) { x.setFilter(x.filter() == "ReferenceNum > 0" ? "ReferenceNum < 9" : "ReferenceNum > 0"); }},
        {"setFiltered", [](Table& x) { x.setFiltered(!x.filtered()); }},
        {"order", [](Table& x) { x.setIndexName(x.indexName() == "ByTitle" ? "ByComposer" : "ByTitle"); }},
        {"locate", [](Table& x) { x.locate("ReferenceNum", 1); }},
    };
    int n = 0;
    for (const auto& [what, action] : savers) {
        SCOPED_TRACE(what.toStdString());
        t->locate("ReferenceNum", 2);
        t->edit();
        const QString value = QString("saved %1").arg(++n);
        t->fieldByName("Title").setValue(value);
        action(*t);
        EXPECT_EQ(t->state(), DataSetState::Browse);
        auto check = openTable("Titles");
        check->locate("ReferenceNum", 2);
        EXPECT_EQ(check->fieldByName("Title").asString(), value);
    }
    t->locate("ReferenceNum", 2);
    t->edit();
    t->fieldByName("Title").setValue("dropped");
    t->close();
    auto check = openTable("Titles");
    check->locate("ReferenceNum", 2);
    EXPECT_NE(check->fieldByName("Title").asString(), "dropped");
}

TEST_F(DataSetTest, FilterInTheProgramsDialectSwitchesOnAndOff)
{
    createTitles(SomeTitles);
    {
        auto w = openTable("Titles");
        w->locate("ReferenceNum", 2);
        w->edit();
        w->fieldByName("ReturnedDate").setValue(QDate(2020, 1, 1));
        w->fieldByName("Rental").setValue(true);
        w->post();
    }
    auto t = openTable("Titles");
    t->setFilter("ReturnedDate = NULL");
    EXPECT_EQ(t->recordCount(), 5);   // not yet filtered
    t->setFiltered(true);
    EXPECT_EQ(column(*t, "ReferenceNum"), QStringList({"1", "3", "4", "5"}));
    t->setFilter("Rental = True");
    EXPECT_EQ(column(*t, "ReferenceNum"), QStringList({"2"}));
    t->setFilter("Rental = TRUE AND Composer = 'Bach'");
    EXPECT_EQ(t->recordCount(), 1);
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 5);
    t->setFiltered(true);
    t->setUserFilter({{"Composer", UserFilterCondition::Match::StartsWith, "Ba", true}});
    EXPECT_EQ(t->recordCount(), 1);
    t->setFiltered(false);
    EXPECT_EQ(t->recordCount(), 2);   // the user filter stays, ignoring case
    t->setUserFilter({{"Title", UserFilterCondition::Match::Contains, "'; DROP TABLE Titles; --"}});
    EXPECT_EQ(t->recordCount(), 0);
    t->setUserFilter({});
    EXPECT_EQ(t->recordCount(), 5);
}

TEST_F(DataSetTest, APostedRowOutsideTheFilterLeavesAndTheDetailFollowsTheCursor)
{
    createTitles(SomeTitles);
    createParts({{1, "Violin"}, {2, "Oboe"}, {3, "Flute"}, {4, "Horn"}, {5, "Harp"}});
    auto titles = openTable("Titles");
    titles->setFilter("ReturnedDate = NULL");
    titles->setFiltered(true);
    DataSource src(titles.get(), false);
    auto parts = openTable("Parts", "ReferenceNum;Part");
    parts->setMasterSource(&src);
    parts->setMasterFields("ReferenceNum");
    auto returnCurrent = [&] {
        titles->edit();
        titles->fieldByName("ReturnedDate").setValue(QDate(2020, 1, 1));
        titles->post();
    };
    auto shown = [&] {
        return QString("%1 of %2, %3: %4").arg(titles->recNo()).arg(titles->recordCount())
            .arg(titles->fieldByName("ReferenceNum").asString(), column(*parts, "Part").join(','));
    };

    titles->setRecNo(2);
    returnCurrent();   // the next row takes its place
    EXPECT_EQ(shown(), "2 of 4, 3: Flute");
    titles->last();
    returnCurrent();   // at the end: the row before it
    EXPECT_EQ(shown(), "3 of 3, 4: Horn");
    titles->edit();    // the next edit acts on the row shown
    titles->fieldByName("Title").setValue("Nimrod");
    titles->post();
    EXPECT_EQ(shown(), "3 of 3, 4: Horn");
    EXPECT_EQ(titles->fieldByName("Title").asString(), "Nimrod");

    titles->append();  // a new row outside the filter leaves at once
    titles->fieldByName("ReferenceNum").setValue(6);
    titles->fieldByName("ReturnedDate").setValue(QDate(2020, 1, 1));
    titles->post();
    EXPECT_EQ(shown(), "3 of 3, 4: Horn");

    parts->first();    // a detail row moved to another master leaves that master's parts
    parts->edit();
    parts->fieldByName("ReferenceNum").setValue(1);
    parts->post();
    EXPECT_TRUE(parts->isEmpty());

    for (int i = 0; i < 3; ++i)
        returnCurrent();
    EXPECT_TRUE(titles->isEmpty());
    EXPECT_TRUE(parts->isEmpty());
}

TEST_F(DataSetTest, AMoveThatPostsARowOutOfTheFilterGoesToTheRowBesideWhereItWas)
{
    createTitles(SomeTitles);
    auto titles = openTable("Titles");
    titles->setFilter("ReturnedDate = NULL");
    titles->setFiltered(true);
    struct Case {
        int from;
        int by;
        int lands;
        bool pastTheEnd;   // eof moving forward, bof moving back
    };
    for (const Case& c : {Case{2, 1, 3, false}, Case{2, -1, 1, false}, Case{2, 2, 4, false}, Case{5, 1, 4, true},
                          Case{5, -1, 4, false}, Case{1, -1, 2, true}, Case{1, 1, 2, false}}) {
        database->execSql("UPDATE Titles SET ReturnedDate = NULL");
        titles->refresh();
        titles->locate("ReferenceNum", c.from);
        titles->edit();
        titles->fieldByName("ReturnedDate").setValue(QDate(2020, 1, 1));
        titles->moveBy(c.by);   // posts first
        EXPECT_EQ(titles->fieldByName("ReferenceNum").asInteger(), c.lands) << c.from << " by " << c.by;
        EXPECT_EQ(c.by > 0 ? titles->eof() : titles->bof(), c.pastTheEnd) << c.from << " by " << c.by;
    }
}

TEST_F(DataSetTest, LocateExactOrIgnoringCase)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles", "Composer;Title");
    EXPECT_FALSE(t->locate("Composer", "BACH"));
    EXPECT_EQ(t->recNo(), 1);
    EXPECT_TRUE(t->locate("Composer", "BACH", LocateCaseInsensitive));
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 2);
    EXPECT_TRUE(t->locateNext({"Composer"}, {"BACH"}, LocateCaseInsensitive));
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 5);
    EXPECT_TRUE(t->locate({"Composer", "Title"}, {"Mozart", "Requiem"}));
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 1);
    EXPECT_TRUE(t->locate("Title", "Ench", LocateCaseInsensitive | LocatePartialKey) == false);
    EXPECT_TRUE(t->locate("Title", "enig", LocateCaseInsensitive | LocatePartialKey));
    EXPECT_TRUE(t->locate("ReturnedDate", QVariant()));
}

TEST_F(DataSetTest, RefreshKeepsTheCurrentRowAndShowsOthersChanges)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    t->locate("ReferenceNum", 3);
    {
        auto other = openTable("Titles");
        other->locate("ReferenceNum", 3);
        other->edit();
        other->fieldByName("Title").setValue("Divertimento K. 136");
        other->post();
        other->append();
        other->fieldByName("ReferenceNum").setValue(0);
        other->post();
    }
    t->refresh();
    EXPECT_EQ(t->fieldByName("ReferenceNum").asInteger(), 3);
    EXPECT_EQ(t->fieldByName("Title").asString(), "Divertimento K. 136");
    EXPECT_EQ(t->recNo(), 4);
}

TEST_F(DataSetTest, DetailShowsTheMastersRowsAndNewRowsTakeTheLink)
{
    createTitles(SomeTitles);
    createParts({{1, "Violin"}, {1, "Flute"}, {2, "Oboe"}, {9, "Orphan"}});
    auto master = openTable("Titles");
    DataSource src(master.get(), false);
    Table detail;
    detail.setDatabase(database.get());
    detail.setTableName("Parts");
    detail.setIndexName("BySection");
    detail.setMasterSource(&src);
    detail.setMasterFields("ReferenceNum");
    detail.open();
    EXPECT_EQ(column(detail, "Part"), QStringList({"Flute", "Violin"}));
    QStringList seen;   // what a receiver of the master's move finds in the detail
    QObject::connect(master.get(), &DataSet::currentChanged, &detail, [&] {
        seen << QString::number(detail.recordCount()) + ":" + detail.fieldByName("Part").asString();
    });
    master->next();
    EXPECT_EQ(seen, QStringList({"1:Oboe"}));
    EXPECT_EQ(column(detail, "Part"), QStringList({"Oboe"}));

    detail.insert();
    EXPECT_EQ(detail.fieldByName("ReferenceNum").asInteger(), 2);
    EXPECT_FALSE(detail.modified());   // the link values are no change
    detail.fieldByName("Part").setValue("Horn");
    master->next();                    // scrolling the master posts the detail row first
    EXPECT_EQ(detail.state(), DataSetState::Browse);
    EXPECT_EQ(detail.recordCount(), 0);
    master->prior();
    EXPECT_EQ(column(detail, "Part"), QStringList({"Horn", "Oboe"}));

    detail.insert();
    detail.fieldByName("Part").setValue("Tuba");
    master->close();                   // closing the master posts it too
    EXPECT_EQ(detail.recordCount(), 0);
    master->open();
    master->locate("ReferenceNum", 2);
    EXPECT_EQ(detail.recordCount(), 3);

    detail.setMasterSource(nullptr);
    EXPECT_EQ(detail.recordCount(), 6);
}

TEST_F(DataSetTest, LinksOnSeveralFieldsToDifferentlyNamedDetailFields)
{
    createTitles(SomeTitles);
    TableDef rental;
    rental.name = "Rental";
    rental.fields = {{"TitleNum", FieldType::Integer}, {"Dealer", FieldType::Integer}, {"Due", FieldType::Date}};
    database->createTable(rental);
    database->execSql("INSERT INTO Rental VALUES (1, NULL, '2024-01-01')");
    database->execSql("INSERT INTO Rental VALUES (1, 7, '2024-02-01')");
    auto master = openTable("Titles");
    DataSource src(master.get(), false);
    Table detail;
    detail.setDatabase(database.get());
    detail.setTableName("Rental");
    detail.setMasterSource(&src);
    detail.setMasterFields("ReferenceNum;CompositionYear");   // no such master field
    EXPECT_THROW(detail.open(), Error);
    detail.setMasterFields("ReferenceNum;ReferenceNum");
    detail.setDetailFields("TitleNum;Dealer");
    detail.open();
    EXPECT_EQ(detail.recordCount(), 0);
    master->edit();
    master->fieldByName("ReferenceNum").setValue(7);
    master->post();
    master->locate("ReferenceNum", 7);
    EXPECT_EQ(detail.recordCount(), 0);
    database->execSql("INSERT INTO Rental VALUES (7, 7, '2024-03-01')");
    detail.refresh();
    EXPECT_EQ(column(detail, "Due"), QStringList({"2024-03-01"}));
    detail.append();
    EXPECT_EQ(detail.fieldByName("TitleNum").asInteger(), 7);
    EXPECT_EQ(detail.fieldByName("Dealer").asInteger(), 7);
}

TEST_F(DataSetTest, SignalsAnnounceStateRowsAndFields)
{
    createTitles(SomeTitles);
    Table t;
    t.setDatabase(database.get());
    t.setTableName("Titles");
    QSignalSpy active(&t, &DataSet::activeChanged);
    QSignalSpy state(&t, &DataSet::stateChanged);
    QSignalSpy current(&t, &DataSet::currentChanged);
    QSignalSpy rows(&t, &DataSet::rowsChanged);
    QSignalSpy fields(&t, &DataSet::fieldChanged);
    QSignalSpy layout(&t, &DataSet::layoutChanged);
    t.open();
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(layout.count(), 1);
    current.clear();
    t.next();
    EXPECT_EQ(current.count(), 1);
    t.edit();
    ASSERT_EQ(state.count(), 2);
    EXPECT_EQ(state.last().at(0).value<DataSetState>(), DataSetState::Edit);
    t.fieldByName("Title").setValue("x");
    ASSERT_EQ(fields.count(), 1);
    EXPECT_EQ(fields.first().at(0).toInt(), 2);
    rows.clear();
    t.post();
    EXPECT_EQ(state.last().at(0).value<DataSetState>(), DataSetState::Browse);
    t.append();
    t.fieldByName("ReferenceNum").setValue(8);
    t.post();
    EXPECT_GE(rows.count(), 1);
    t.close();
    EXPECT_EQ(active.last().at(0).toBool(), false);
}

TEST_F(DataSetTest, EventsRunInOrderAndABeforeEventVetoes)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    QStringList log;
    t->beforeEdit = [&](DataSet&) { log << "beforeEdit"; };
    t->afterEdit = [&](DataSet&) { log << "afterEdit"; };
    t->beforePost = [&](DataSet&) { log << "beforePost"; };
    t->afterPost = [&](DataSet&) { log << "afterPost"; };
    t->beforeCancel = [&](DataSet&) { log << "beforeCancel"; };
    t->afterCancel = [&](DataSet&) { log << "afterCancel"; };
    t->beforeScroll = [&](DataSet&) { log << "beforeScroll"; };
    t->afterScroll = [&](DataSet&) { log << "afterScroll"; };
    t->beforeInsert = [&](DataSet&) { log << "beforeInsert"; };
    t->onNewRecord = [&](DataSet&) { log << "onNewRecord"; };
    t->afterInsert = [&](DataSet&) { log << "afterInsert"; };
    t->afterDelete = [&](DataSet&) { log << "afterDelete"; };
    t->beforeDelete = [&](DataSet&) { throw Error("not allowed"); };
    t->edit();
    t->fieldByName("Title").setValue("x");
    t->post();
    t->edit();
    t->cancel();
    t->next();
    t->append();
    t->cancel();
    EXPECT_EQ(log, QStringList({"beforeEdit", "afterEdit", "beforePost", "afterPost", "beforeEdit", "afterEdit",
                                "beforeCancel", "afterCancel", "beforeScroll", "afterScroll", "beforeInsert",
                                "onNewRecord", "afterInsert", "beforeCancel", "afterCancel"}));
    EXPECT_THROW(t->deleteRecord(), Error);
    EXPECT_EQ(t->recordCount(), 5);
    log.clear();
    t->beforeDelete = [&](DataSet&) { log << "beforeDelete"; };
    t->deleteRecord();
    EXPECT_EQ(log, QStringList({"beforeDelete", "afterDelete"}));
    EXPECT_EQ(t->recordCount(), 4);
}

TEST_F(DataSetTest, DeclaredFieldsRestrictTheColumnsAndMustExist)
{
    createTitles(SomeTitles);
    Table t;
    t.setDatabase(database.get());
    t.setTableName("Titles");
    t.setFieldDefs({{"Title", FieldType::String, 100, false, {}, "Piece", 40}, {"ReferenceNum", FieldType::Integer}});
    t.open();
    EXPECT_EQ(t.fieldNames(), QStringList({"Title", "ReferenceNum"}));
    EXPECT_EQ(t.field(0).displayLabel(), "Piece");
    EXPECT_EQ(t.field(0).displayWidth(), 40);
    EXPECT_EQ(t.field(1).displayWidth(), 10);
    t.close();
    t.setFieldDefs({{"Nationality", FieldType::FixedChar, 25}});
    try {
        t.open();
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Field 'Nationality' not found");
    }
}

TEST_F(DataSetTest, APostThatFailsKeepsTheEditForAnotherTry)
{
    createTitles(SomeTitles);
    auto t = openTable("Titles");
    t->edit();
    t->fieldByName("Title").setValue("kept");

    // Another workstation holds the table file for writing.
    Database other(session, "dbnWriter");
    other.setDirectory(path());
    Query blocker;
    blocker.setDatabase(&other);
    other.ensureAttached("Titles");
    blocker.setSql({"BEGIN IMMEDIATE"});
    blocker.execute();
    try {
        t->post();
        FAIL() << "post went through a held write lock";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("locked")) << e.message().toStdString();
    }
    EXPECT_EQ(t->state(), DataSetState::Edit);
    EXPECT_EQ(t->fieldByName("Title").asString(), "kept");
    blocker.setSql({"ROLLBACK"});
    blocker.execute();
    t->post();
    auto check = openTable("Titles");
    EXPECT_EQ(check->fieldByName("Title").asString(), "kept");

    // A statement takes no record locks: a row it removed fails the post, and the
    // edit, which has no row left to go to, goes with it.
    t->edit();
    t->fieldByName("Title").setValue("lost");
    database->execSql("DELETE FROM Titles WHERE ReferenceNum = 1");
    EXPECT_THROW(t->post(), Error);
    EXPECT_EQ(t->state(), DataSetState::Browse);
}
