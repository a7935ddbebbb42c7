/*
 * Tests the main data module TdmTamblorMain through the ProgramFolderTest fixture. Each test
 * prepares a program folder: a full library, only the settings, or nothing. It then opens the
 * module with openModule() and checks the recorded messages, end requests, folder paths,
 * connection state and the settings of the table and data source components. The start-up cases
 * cover a missing settings file, an end handler that throws, and a missing database folder.
 * TimeStampTest stores one row with an old stamp in each of four tables and checks when MtceBy and
 * MtceDate are filled on edit, insert and TimeStampPost.
 */
#include "common/LibraryFixture.h"

#include "common/FileMode.h"

#include "data/LibrarySchema.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/DataSource.h"
#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "setup/TableRows.h"

#include <QCoreApplication>
#include <QDate>

namespace {

using TdmTamblorMainTest = ProgramFolderTest;

// Compares a dataset's fields with a declared list: names first, then each field's type, and the
// size only for String and FixedChar fields, the two types whose declared size this check covers.
void expectFieldsAsDeclared(db::DataSet& ds, const QList<db::FieldDef>& expected)
{
    // ASSERT rather than EXPECT, because if the name lists differ in length, ds.field(i) below
    // could index past the dataset's fields.
    ASSERT_EQ(ds.fieldNames(), schema::fieldNames(expected));
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(ds.field(i).type(), expected[i].type);
        if (expected[i].type == db::FieldType::String || expected[i].type == db::FieldType::FixedChar)
            EXPECT_EQ(ds.field(i).size(), expected[i].size);
    }
}

// With no library made, no settings file exists: the module must show exactly one message, ask
// once to end, and leave the session closed, the database unconnected and both result paths empty.
TEST_F(TdmTamblorMainTest, MissingSettingsFileShowsMessageAndEndsProgram)
{
    TdmTamblorMain& m = openModule();
    EXPECT_EQ(script.messages(), QStringList{"Unable to locate INI file.  Please contact your system administrator."});
    EXPECT_EQ(endRequests, 1);
    EXPECT_FALSE(m.dbTamblorSession->isOpen());
    EXPECT_FALSE(m.dbTamblorMain->isConnected());
    EXPECT_TRUE(m.ResultsPath.isEmpty());
    EXPECT_TRUE(m.dbTamblorMainResults->directory().isEmpty());
}

// Start-up ends the run by an exception of its own; nothing of the module may stay behind.
TEST_F(TdmTamblorMainTest, EndProgramHandlerMayLeaveByAnException)
{
    struct ProgramEnds {};
    // The handler throws instead of returning, so openModule unwinds; the global dmTamblorMain
    // must then be null, so no half-built module stays reachable.
    TdmTamblorMain::setEndProgramHandler([] { throw ProgramEnds{}; });
    EXPECT_THROW(openModule(), ProgramEnds);
    EXPECT_EQ(script.messages(), QStringList{"Unable to locate INI file.  Please contact your system administrator."});
    EXPECT_EQ(dmTamblorMain, nullptr);
}

// A full library: no messages, no end request, and the global pointer names the opened module.
TEST_F(TdmTamblorMainTest, CreationSetsFoldersAndConnects)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(endRequests, 0);
    EXPECT_EQ(dmTamblorMain, &m);
    // AppPath keeps a trailing slash, while DatabasePath and ResultsPath are compared without one.
    EXPECT_EQ(m.AppPath, path() + "/");
    EXPECT_EQ(m.DatabasePath, path("Databases"));
    EXPECT_EQ(m.IniFileName, path("Tamblor.INI"));
    // This platform reports no Windows version, so the temporary folder is "c:\temp".
    EXPECT_EQ(m.ResultsPath, platform::mapWindowsPath("c:\\temp"));
    EXPECT_FALSE(m.ResultsPath.endsWith('/'));
    EXPECT_EQ(m.dbTamblorMainResults->directory(), m.ResultsPath);
    EXPECT_EQ(m.dbTamblorMain->directory(), m.DatabasePath);
    EXPECT_TRUE(m.dbTamblorSession->isOpen());
    EXPECT_EQ(m.dbTamblorSession->passwords(), QStringList{TablePassword});
    // The session's lock settings are expected as 15 retries with a 100 ms wait.
    EXPECT_EQ(m.dbTamblorSession->lockRetryCount(), 15);
    EXPECT_EQ(m.dbTamblorSession->lockWaitMs(), 100);
    EXPECT_TRUE(m.dbTamblorMain->isConnected());
    EXPECT_EQ(qApp->property("HelpFile").toString(), path("Help/TamblorHelp.hlp"));

    // DataModuleDestroy must both disconnect the database and close the session.
    m.DataModuleDestroy();
    EXPECT_FALSE(m.dbTamblorMain->isConnected());
    EXPECT_FALSE(m.dbTamblorSession->isOpen());
}

// Result tables hold borrowers' names and addresses, unencrypted: only their owner may read them.
TEST_F(TdmTamblorMainTest, TheResultsFolderAndItsFilesAreTheOwnersOnly)
{
    makeLibrary(false, true);
    const QString results = platform::mapWindowsPath("c:\\temp");
    QFile stale(results + "/whoisloggedin.dat");   // written by an earlier run
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // The folder is set to 0755 and the stale file to 0644 first, so the 0700 and 0600 checks
    // below prove that opening the module tightened them rather than finding them that way.
    ASSERT_TRUE(QFile::setPermissions(results, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(stale.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                            QFile::ReadOther));

    TdmTamblorMain& m = openModule();
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(fileMode(results), 0700);
    EXPECT_EQ(fileMode(stale.fileName()), 0600);

    // Built with no result component (nullptr), the new file must still be created with mode 0600.
    m.BuildResult(*m.qryBorrowers, {"select * from Borrowers"}, "BorrowersResult2", {}, nullptr);
    EXPECT_EQ(fileMode(results + "/BorrowersResult2.dat"), 0600);
    m.tbBorrowersResult2->open();
    EXPECT_EQ(m.tbBorrowersResult2->recordCount(), 2);   // still plain, read by the default session
}

TEST_F(TdmTamblorMainTest, EngineErrorIsShownAndSkipsTheRestOfCreation)
{
    // Only the settings file is written, so the engine fails on the missing folder; its one
    // message must name "Databases", and no end is requested.
    writeSettings();   // no "Databases" folder
    TdmTamblorMain& m = openModule();
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].contains("Databases")) << script.messages()[0].toStdString();
    EXPECT_EQ(endRequests, 0);
    EXPECT_FALSE(m.dbTamblorMain->isConnected());
    EXPECT_TRUE(m.dbTamblorMainResults->directory().isEmpty());
    // The rest of creation was skipped, so opening a table fails with the engine's error.
    EXPECT_THROW(m.tbBorrowers->open(), db::Error);
}

// Each table starts closed, opens without error and matches the fields that libraryFields declares
// for its file; then its order, filter and master link are checked against the table below.
TEST_F(TdmTamblorMainTest, EveryTableOpensWithItsFieldsAndOrder)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    const QList<db::Table*> tables{m.tbSheetMusicMain, m.tbSheetMusicDetail, m.tbSheetMusicRentalInfo,
                                   m.tbPerformanceDetail, m.tbSMCheckedOut, m.tbSMPartsRequested,
                                   m.tbBorrowers, m.tbSheetMusicNum, m.tbBorrowerNum, m.tblkComposer,
                                   m.tblkStyle, m.tblkGenre, m.tblkGroupType, m.tblkNationality,
                                   m.tblkParts, m.tblkPublisher, m.tblkRentalMusicDealers};
    for (db::Table* t : tables) {
        SCOPED_TRACE(t->objectName().toStdString());
        EXPECT_FALSE(t->isActive());
        ASSERT_NO_THROW(t->open());
        expectFieldsAsDeclared(*t, schema::libraryFields(t->tableName()));
        t->close();
    }
    // Row order (field list, or index name for the borrowers), filter and master link of each component.
    const struct {
        db::Table* table;
        QString order;
        QString filter;
        db::DataSource* master;
        QString masterFields;
    } settingsOf[] = {
        {m.tbSheetMusicMain, "Composer;Title", "ReturnedDate = NULL", nullptr, ""},
        {m.tbSheetMusicDetail, "ReferenceNum;Part;Publisher", "", m.dsSheetMusicMain, "ReferenceNum"},
        {m.tbSheetMusicRentalInfo, "ReferenceNum;DealerNum", "", m.dsSheetMusicMain, "ReferenceNum;DealerNum"},
        {m.tbPerformanceDetail, "ReferenceNum", "", m.dsSheetMusicMain, "ReferenceNum"},
        {m.tbSMCheckedOut, "ReferenceNum;Part;Publisher;BorrowerNum;BorrowedDate", "", nullptr, ""},
        {m.tbSMPartsRequested, "ReferenceNum;Part;Publisher;BorrowerNum;RequestedDate", "", nullptr, ""},
        {m.tbBorrowers, "ByName", "", nullptr, ""},
        {m.tbSheetMusicNum, "ReferenceNum", "", nullptr, ""},
        {m.tbBorrowerNum, "BorrowerNum", "", nullptr, ""},
        {m.tblkComposer, "Composer", "", nullptr, ""},
        {m.tblkStyle, "Style", "", nullptr, ""},
        {m.tblkGenre, "Genre", "", nullptr, ""},
        {m.tblkGroupType, "GroupType", "", nullptr, ""},
        {m.tblkNationality, "Nationality", "", nullptr, ""},
        {m.tblkParts, "SectionOrdering;Section", "", nullptr, ""},
        {m.tblkPublisher, "PublisherName", "", nullptr, ""},
        {m.tblkRentalMusicDealers, "DealerNum", "", nullptr, ""},
    };
    for (const auto& c : settingsOf) {
        SCOPED_TRACE(c.table->objectName().toStdString());
        // Borrowers are ordered by a named index ("ByName"); every other table is ordered by a
        // field list, so a different property is compared.
        EXPECT_EQ(c.table == m.tbBorrowers ? c.table->indexName() : c.table->indexFieldNames(), c.order);
        EXPECT_EQ(c.table->filter(), c.filter);
        // The filter is switched on exactly when its text is non-empty, which here holds only for
        // tbSheetMusicMain.
        EXPECT_EQ(c.table->filtered(), !c.filter.isEmpty());
        EXPECT_EQ(c.table->masterSource(), c.master);
        EXPECT_EQ(c.table->masterFields(), c.masterFields);
    }
    m.tbPerformanceDetail->open();
    // Display labels and widths are set on the components, so the table must be open to read them.
    EXPECT_EQ(m.tbPerformanceDetail->field(0).displayLabel(), "Reference #");
    EXPECT_EQ(m.tbPerformanceDetail->field(2).displayWidth(), 35);
    m.tbPerformanceDetail->close();
    // The indexes the windows switch to must exist in the files.
    for (auto [t, index] : {std::pair{m.tbSheetMusicMain, "ByComposer"}, {m.tbSheetMusicMain, "ByTitle"},
                            {m.tbSheetMusicDetail, "BySection"}, {m.tbSMCheckedOut, "BySection"},
                            {m.tbSMCheckedOut, "ByDate"}, {m.tbSMPartsRequested, "BySection"}}) {
        SCOPED_TRACE(index);
        // Setting the index before open makes open fail if the file lacks that index.
        t->setIndexName(index);
        EXPECT_NO_THROW(t->open());
        t->close();
    }
}

// Twelve data sources must have auto-edit off and five on; each failure names the data source.
TEST_F(TdmTamblorMainTest, DataSourcesEditAutomaticallyAsDesigned)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    for (db::DataSource* off : {m.dsSheetMusicMain, m.dsSheetMusicDetail, m.dsSMCheckedOut, m.dsSMPartsRequested,
                                m.dsBorrowers, m.dslkComposer, m.dslkStyle, m.dslkGenre, m.dslkGroupType,
                                m.dslkParts, m.dslkPublisher, m.dslkRentalMusicDealers})
        EXPECT_FALSE(off->autoEdit()) << off->objectName().toStdString();
    for (db::DataSource* on : {m.dslkNationality, m.dsSheetMusicRentalInfo, m.dsPerformanceDetail,
                               m.dsSheetMusicNum, m.dsBorrowerNum})
        EXPECT_TRUE(on->autoEdit()) << on->objectName().toStdString();
    // Detail and result data sources must point at their own tables, and qryBorrowers follows
    // dsBorrowers.
    EXPECT_EQ(m.dsSheetMusicDetail->dataSet(), m.tbSheetMusicDetail);
    EXPECT_EQ(m.dsSheetMusicDetailResults->dataSet(), m.tbSheetMusicDetailResult);
    EXPECT_EQ(m.qryBorrowers->masterSource(), m.dsBorrowers);
    // The query text is kept line by line, spacing included, with :Composer as its parameter.
    EXPECT_EQ(m.qrySheetMusicMain->sql(), (QStringList{"select  *  from SheetMusicMain ", "where Composer = :Composer"}));
}

// Title 3 has a ReturnedDate, so the "ReturnedDate = NULL" filter leaves 2 titles. Composer order
// puts Bizet (ref 2, one part) before Verdi (ref 1, two parts). The detail rows follow the current
// title through ReferenceNum.
TEST_F(TdmTamblorMainTest, TitlesWithReturnedRentalsStayHiddenAndPartsFollowTheirTitle)
{
    makeLibrary();
    TdmTamblorMain& m = openModule();
    setup::appendRows(*m.dbTamblorMain, "SheetMusicMain", {"ReferenceNum", "Composer", "Title", "ReturnedDate"},
                      {{1, "Verdi", "Requiem", QVariant()},
                       {2, "Bizet", "Carmen Suite", QVariant()},
                       {3, "Adam", "Returned rental", QDate(2020, 5, 1)}});
    setup::appendRows(*m.dbTamblorMain, "SheetMusicDetail", {"ReferenceNum", "Part"},
                      {{1, "Flute"}, {1, "Oboe"}, {2, "Violin I"}, {99, "Orphan"}});

    m.tbSheetMusicMain->open();
    m.tbSheetMusicDetail->open();
    EXPECT_EQ(m.tbSheetMusicMain->recordCount(), 2);
    m.tbSheetMusicMain->first();
    EXPECT_EQ(m.tbSheetMusicMain->fieldByName("Composer").asString(), "Bizet");
    EXPECT_EQ(m.tbSheetMusicDetail->recordCount(), 1);
    EXPECT_EQ(m.tbSheetMusicDetail->fieldByName("Part").asString(), "Violin I");
    m.tbSheetMusicMain->next();
    EXPECT_EQ(m.tbSheetMusicMain->fieldByName("Composer").asString(), "Verdi");
    EXPECT_EQ(m.tbSheetMusicDetail->recordCount(), 2);
    m.tbSheetMusicMain->next();
    EXPECT_TRUE(m.tbSheetMusicMain->eof());
    // The detail still follows Verdi's ReferenceNum 1, so the part stored under 99, which no title
    // has, cannot be found.
    EXPECT_FALSE(m.tbSheetMusicDetail->locate("Part", "Orphan"));
}

// The four stamped tables, each with one stored row carrying an old stamp.
class TimeStampTest : public ProgramFolderTest {
protected:
    // Opens the module once; the tests reach it through dm. Row 7 of each table gets "olduser" and
    // Old as its stamp. The 31-character user name checks that the stamp keeps only its first 25
    // characters.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        makeLibrary();
        TdmTamblorMain& m = openModule();
        for (const char* table : {"SheetMusicMain", "SMCheckedOut", "SMPartsRequested"})
            setup::appendRows(*m.dbTamblorMain, table, {"ReferenceNum", "MtceBy", "MtceDate"},
                              {{7, "olduser", Old}});
        setup::appendRows(*m.dbTamblorMain, "Borrowers", {"BorrowerNum", "MtceBy", "MtceDate"}, {{7, "olduser", Old}});
        workingSession().CurrentUserName = "librarian-with-a-very-long-name";
    }
    QList<db::Table*> stamped() const
    {
        return {dm->tbSheetMusicMain, dm->tbSMCheckedOut, dm->tbSMPartsRequested, dm->tbBorrowers};
    }
    // Closing and reopening drops any buffered values, so the returned table shows the row as
    // stored; returning the table lets callers chain fieldByName.
    static db::Table& storedRow(db::Table& t)
    {
        t.close();
        t.open();
        t.first();
        return t;
    }
    static inline const QDate Old{2001, 2, 3};
};

// edit() must fill MtceBy with the user name cut from 31 to 25 characters and MtceDate with today;
// cancel() discards both, so the stored row keeps "olduser" and Old.
TEST_F(TimeStampTest, EditStampsUserAndTodayAndCancelKeepsTheStoredStamp)
{
    for (db::Table* t : stamped()) {
        SCOPED_TRACE(t->objectName().toStdString());
        t->open();
        t->first();
        t->edit();
        EXPECT_EQ(t->fieldByName("MtceBy").asString(), "librarian-with-a-very-lon");
        EXPECT_EQ(t->fieldByName("MtceDate").asDate(), QDate::currentDate());
        EXPECT_EQ(t->state(), db::DataSetState::Edit);
        t->cancel();
        EXPECT_EQ(storedRow(*t).fieldByName("MtceBy").asString(), "olduser");
        EXPECT_EQ(t->fieldByName("MtceDate").asDate(), Old);
        t->close();
    }
}

// append() must leave MtceBy empty in all four tables.
TEST_F(TimeStampTest, InsertIsNotStamped)
{
    for (db::Table* t : stamped()) {
        SCOPED_TRACE(t->objectName().toStdString());
        t->open();
        t->append();
        EXPECT_TRUE(t->fieldByName("MtceBy").isNull());
        // A new borrower is dated by its numbering, as the register's Insert always did.
        if (t == dm->tbBorrowers)
            EXPECT_EQ(t->fieldByName("MtceDate").asDate(), QDate::currentDate());
        else
            EXPECT_TRUE(t->fieldByName("MtceDate").isNull());
        t->cancel();
        t->close();
    }
}

// TimeStampPost must write the stamp to the stored row at once and leave the table in Edit, so the
// later cancel() cannot undo it.
TEST_F(TimeStampTest, TimeStampPostStoresTheStampAtOnceAndStaysInEdit)
{
    for (db::Table* t : stamped()) {
        SCOPED_TRACE(t->objectName().toStdString());
        t->open();
        t->first();
        TimeStampPost(*t);
        EXPECT_EQ(t->state(), db::DataSetState::Edit);
        t->cancel();
        EXPECT_EQ(storedRow(*t).fieldByName("MtceBy").asString(), "librarian-with-a-very-lon");
        EXPECT_EQ(t->fieldByName("MtceDate").asDate(), QDate::currentDate());
        t->close();
    }
}

} // namespace
