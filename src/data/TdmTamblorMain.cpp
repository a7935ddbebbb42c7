// Unit UnitDMMain.
#include "data/TdmTamblorMain.h"

#include "data/LibrarySchema.h"
#include "data/LibrarySettings.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/DataSource.h"
#include "dbengine/Database.h"
#include "dbengine/PrivateFiles.h"
#include "dbengine/Query.h"
#include "dbengine/Session.h"
#include "dbengine/Table.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QMetaObject>

// Set at the start of the constructor. It is cleared again if construction throws or when this
// instance is destroyed.
TdmTamblorMain* dmTamblorMain = nullptr;

namespace {

// A function-local static gives one handler per process, created on first use, so
// setEndProgramHandler works before any module exists.
std::function<void()>& endProgramHandler()
{
    static std::function<void()> handler;
    return handler;
}

// A handler, when set, is called and then replaces the default quit; it may also leave by an
// exception. Without a handler and without an application instance, nothing happens and the caller
// simply returns.
void endProgram()
{
    if (endProgramHandler()) {
        endProgramHandler()();
        return;
    }
    // Queued, so the exit takes effect only when the event loop processes it, never inside the
    // caller's stack.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace

void TdmTamblorMain::setEndProgramHandler(std::function<void()> handler) { endProgramHandler() = std::move(handler); }

TdmTamblorMain::TdmTamblorMain(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmTamblorMain"));
    // Set before anything is built so that the pointer is valid while the components and
    // DataModuleCreate run.
    dmTamblorMain = this;
    try {
        createComponents();
        DataModuleCreate();
    } catch (...) {
        // An end-program handler may leave by an exception; no pointer may outlive the module.
        dmTamblorMain = nullptr;
        // The destructor, and with it DataModuleDestroy, does not run for a constructor that
        // throws. Base and member destructors still do.
        throw;
    }
}

TdmTamblorMain::~TdmTamblorMain()
{
    try {
        DataModuleDestroy();
    } catch (...) {
        // The run is ending; a failing disconnect must not end it harder.
    }
    // Cleared only when it still points at this instance, so it never clears a pointer that refers
    // to another one.
    if (dmTamblorMain == this) dmTamblorMain = nullptr;
}

// Main-database tables get their field definitions from the schema; the module owns them as its Qt
// children.
db::Table* TdmTamblorMain::permanentTable(const QString& component, const QString& tableName)
{
    auto* t = new db::Table(this);
    t->setObjectName(component);
    t->setDatabase(dbTamblorMain);
    t->setTableName(tableName);
    t->setFieldDefs(schema::libraryFields(tableName));
    return t;
}

// Result tables live in the results database and start without field definitions; createComponents
// sets them only for the ones that need them.
db::Table* TdmTamblorMain::resultTable(const QString& component, const QString& tableName)
{
    auto* t = new db::Table(this);
    t->setObjectName(component);
    t->setDatabase(dbTamblorMainResults);
    t->setTableName(tableName);
    return t;
}

db::DataSource* TdmTamblorMain::dataSource(const QString& component, db::DataSet* dataSet, bool autoEdit)
{
    auto* ds = new db::DataSource(dataSet, autoEdit, this);
    ds->setObjectName(component);
    return ds;
}

// Every work query runs on the main database and is linked to one of the module's data sources.
db::Query* TdmTamblorMain::workQuery(const QString& component, db::DataSource* linked)
{
    auto* q = new db::Query(this);
    q->setObjectName(component);
    q->setDatabase(dbTamblorMain);
    // Without master fields the link filters nothing; parameters left unset take
    // the linked data set's field of the same name.
    q->setMasterSource(linked);
    return q;
}

// The order matters: the session comes before the databases on it, the tables before the data
// sources that wrap them, the sources before the master links and queries that refer to them, and
// all tables before installTableRules.
void TdmTamblorMain::createComponents()
{
    dbTamblorSession = std::make_unique<db::Session>(QStringLiteral("TamblorSession"));
    // 15 retries with a 100 ms wait each come to about 1.5 s of waiting on a locked record, if
    // each retry waits the full set time.
    dbTamblorSession->setLockRetryCount(15);
    dbTamblorSession->setLockWaitMs(100);
    dbTamblorMain = new db::Database(*dbTamblorSession, QStringLiteral("dbnTamblorMain"), this);
    dbTamblorMain->setObjectName(QStringLiteral("dbTamblorMain"));
    // The results database uses the default session, not TamblorSession, so opening and closing
    // TamblorSession leaves it untouched.
    dbTamblorMainResults = new db::Database(db::Session::defaultSession(), QStringLiteral("dbnTamblorMainResults"), this);
    dbTamblorMainResults->setObjectName(QStringLiteral("dbTamblorMainResults"));

    tbSheetMusicMain = permanentTable("tbSheetMusicMain", "SheetMusicMain");
    tbSheetMusicDetail = permanentTable("tbSheetMusicDetail", "SheetMusicDetail");
    tbSheetMusicRentalInfo = permanentTable("tbSheetMusicRentalInfo", "SheetMusicRentalInfo");
    tbPerformanceDetail = permanentTable("tbPerformanceDetail", "PerformanceDetail");
    tbSMCheckedOut = permanentTable("tbSMCheckedOut", "SMCheckedOut");
    tbSMPartsRequested = permanentTable("tbSMPartsRequested", "SMPartsRequested");
    tbBorrowers = permanentTable("tbBorrowers", "Borrowers");
    tbSheetMusicNum = permanentTable("tbSheetMusicNum", "SheetMusicNum");
    tbBorrowerNum = permanentTable("tbBorrowerNum", "BorrowerNum");
    tblkComposer = permanentTable("tblkComposer", "lkComposer");
    tblkStyle = permanentTable("tblkStyle", "lkStyle");
    tblkGenre = permanentTable("tblkGenre", "lkGenre");
    tblkGroupType = permanentTable("tblkGroupType", "lkGroupType");
    tblkNationality = permanentTable("tblkNationality", "lkNationality");
    tblkParts = permanentTable("tblkParts", "lkParts");
    tblkPublisher = permanentTable("tblkPublisher", "lkPublisher");
    tblkRentalMusicDealers = permanentTable("tblkRentalMusicDealers", "lkRentalMusicDealers");

    // Auto-edit is off for the main tables and most pick lists. It is on for nationality, rental
    // info, performance detail, the two number tables and every result source.
    dsSheetMusicMain = dataSource("dsSheetMusicMain", tbSheetMusicMain, false);
    dsSheetMusicDetail = dataSource("dsSheetMusicDetail", tbSheetMusicDetail, false);
    dsSMCheckedOut = dataSource("dsSMCheckedOut", tbSMCheckedOut, false);
    dsSMPartsRequested = dataSource("dsSMPartsRequested", tbSMPartsRequested, false);
    dsBorrowers = dataSource("dsBorrowers", tbBorrowers, false);
    dslkComposer = dataSource("dslkComposer", tblkComposer, false);
    dslkStyle = dataSource("dslkStyle", tblkStyle, false);
    dslkGenre = dataSource("dslkGenre", tblkGenre, false);
    dslkGroupType = dataSource("dslkGroupType", tblkGroupType, false);
    dslkParts = dataSource("dslkParts", tblkParts, false);
    dslkPublisher = dataSource("dslkPublisher", tblkPublisher, false);
    dslkRentalMusicDealers = dataSource("dslkRentalMusicDealers", tblkRentalMusicDealers, false);
    dslkNationality = dataSource("dslkNationality", tblkNationality, true);
    dsSheetMusicRentalInfo = dataSource("dsSheetMusicRentalInfo", tbSheetMusicRentalInfo, true);
    dsPerformanceDetail = dataSource("dsPerformanceDetail", tbPerformanceDetail, true);
    dsSheetMusicNum = dataSource("dsSheetMusicNum", tbSheetMusicNum, true);
    dsBorrowerNum = dataSource("dsBorrowerNum", tbBorrowerNum, true);

    tbSheetMusicMain->setIndexFieldNames(QStringLiteral("Composer;Title"));
    // Titles whose rental went back to the dealer never show through this component.
    tbSheetMusicMain->setFilter(QStringLiteral("ReturnedDate = NULL"));
    tbSheetMusicMain->setFiltered(true);
    tbSheetMusicDetail->setIndexFieldNames(QStringLiteral("ReferenceNum;Part;Publisher"));
    // Each detail table shows only the rows whose master fields equal those of the current title
    // in dsSheetMusicMain.
    tbSheetMusicDetail->setMasterSource(dsSheetMusicMain);
    tbSheetMusicDetail->setMasterFields(QStringLiteral("ReferenceNum"));
    tbSheetMusicRentalInfo->setIndexFieldNames(QStringLiteral("ReferenceNum;DealerNum"));
    tbSheetMusicRentalInfo->setMasterSource(dsSheetMusicMain);
    // Rental info is linked on two fields, so a row shows only when both ReferenceNum and
    // DealerNum match the current title.
    tbSheetMusicRentalInfo->setMasterFields(QStringLiteral("ReferenceNum;DealerNum"));
    tbPerformanceDetail->setIndexFieldNames(QStringLiteral("ReferenceNum"));
    tbPerformanceDetail->setMasterSource(dsSheetMusicMain);
    tbPerformanceDetail->setMasterFields(QStringLiteral("ReferenceNum"));
    tbSMCheckedOut->setIndexFieldNames(QStringLiteral("ReferenceNum;Part;Publisher;BorrowerNum;BorrowedDate"));
    tbSMPartsRequested->setIndexFieldNames(QStringLiteral("ReferenceNum;Part;Publisher;BorrowerNum;RequestedDate"));
    // Borrowers are ordered by the index named "ByName" rather than by a list of fields.
    tbBorrowers->setIndexName(QStringLiteral("ByName"));
    tbSheetMusicNum->setIndexFieldNames(QStringLiteral("ReferenceNum"));
    tbBorrowerNum->setIndexFieldNames(QStringLiteral("BorrowerNum"));
    tblkComposer->setIndexFieldNames(QStringLiteral("Composer"));
    tblkStyle->setIndexFieldNames(QStringLiteral("Style"));
    tblkGenre->setIndexFieldNames(QStringLiteral("Genre"));
    tblkGroupType->setIndexFieldNames(QStringLiteral("GroupType"));
    tblkNationality->setIndexFieldNames(QStringLiteral("Nationality"));
    tblkParts->setIndexFieldNames(QStringLiteral("SectionOrdering;Section"));
    tblkPublisher->setIndexFieldNames(QStringLiteral("PublisherName"));
    tblkRentalMusicDealers->setIndexFieldNames(QStringLiteral("DealerNum"));

    // These four tables stamp edits; TimeStampEdit itself skips inserts.
    for (db::Table* stamped : {tbSheetMusicMain, tbSMCheckedOut, tbBorrowers, tbSMPartsRequested})
        stamped->afterEdit = [this](db::DataSet& ds) { TimeStampEdit(ds); };
    installTableRules();

    qrySheetMusicMain = workQuery("qrySheetMusicMain", dsSheetMusicMain);
    // :Composer is left unset, so it takes the Composer field of the current row in
    // dsSheetMusicMain.
    qrySheetMusicMain->setSql({"select  *  from SheetMusicMain ", "where Composer = :Composer"});
    qrySheetMusicDetail = workQuery("qrySheetMusicDetail", dsSheetMusicDetail);
    qrySMCheckedOut = workQuery("qrySMCheckedOut", dsSMCheckedOut);
    qryBorrowers = workQuery("qryBorrowers", dsBorrowers);
    qrySMPartsRequested = workQuery("qrySMPartsRequested", dsSMPartsRequested);

    tbSheetMusicMainResult = resultTable("tbSheetMusicMainResult", "SheetMusicMainResult");
    tbSheetMusicDetailResult = resultTable("tbSheetMusicDetailResult", "SheetMusicDetailResult");
    tbSheetMusicDetailLabelsResult = resultTable("tbSheetMusicDetailLabelsResult", "SheetMusicDetailLabelsResult");
    tbSMCheckedOutResult = resultTable("tbSMCheckedOutResult", "SMCheckedOutResult");
    // Some result tables borrow the layout of a main table (SMCheckedOut, Borrowers); others use
    // layouts of their own from the schema.
    tbSMCheckedOutResult->setFieldDefs(schema::libraryFields("SMCheckedOut"));
    tbBorrowersResult = resultTable("tbBorrowersResult", "BorrowersResult");
    tbBorrowersResult->setFieldDefs(schema::borrowersResultFields());
    tbBorrowersResult2 = resultTable("tbBorrowersResult2", "BorrowersResult2");
    tbBorrowersResult2->setFieldDefs(schema::libraryFields("Borrowers"));
    tbSheetMusicMainResult2 = resultTable("tbSheetMusicMainResult2", "SheetMusicMainResult2");
    tbSheetMusicMainResult2->setFieldDefs(schema::sheetMusicMainResult2Fields());
    tbSMPartsRequestedResult = resultTable("tbSMPartsRequestedResult", "SMPartsRequestedResult");

    dsSheetMusicMainResult = dataSource("dsSheetMusicMainResult", tbSheetMusicMainResult, true);
    dsSheetMusicDetailResults = dataSource("dsSheetMusicDetailResults", tbSheetMusicDetailResult, true);
    dsSheetMusicDetailLabelsResult = dataSource("dsSheetMusicDetailLabelsResult", tbSheetMusicDetailLabelsResult, true);
    dsSMCheckedOutResult = dataSource("dsSMCheckedOutResult", tbSMCheckedOutResult, true);
    dsBorrowersResult = dataSource("dsBorrowersResult", tbBorrowersResult, true);
    dsBorrowersResult2 = dataSource("dsBorrowersResult2", tbBorrowersResult2, true);
    dsSheetMusicMainResult2 = dataSource("dsSheetMusicMainResult2", tbSheetMusicMainResult2, true);
    dsSMPartsRequestedResult = dataSource("dsSMPartsRequestedResult", tbSMPartsRequestedResult, true);
}

void TdmTamblorMain::DataModuleCreate()
{
    const QString program = platform::programFilePath();
    AppPath = platform::programFolder();
    // AppPath gains a trailing '/', and DatabasePath is built without one: "/app" becomes "/app/"
    // and then "/app/Databases".
    if (!AppPath.endsWith('/')) AppPath += '/';
    DatabasePath = AppPath + "Databases";
    IniFileName = settings::iniFileNameFor(program);

    const platform::IniFile ini(IniFileName);
    // Without the settings file nothing is connected: the error is shown, endProgram runs, and the
    // rest of the set-up is skipped.
    if (!ini.exists()) {
        platform::showError(QStringLiteral("Unable to locate INI file.  Please contact your system administrator."));
        endProgram();
        return;
    }
    // The setting is upper-cased before use, so "yes" is passed on as "YES".
    const QString myDocAsTemp =
        ini.readString(settings::NetworkSection, settings::MyDocAsTempKey, settings::MyDocAsTempDefault).toUpper();

    ResultsPath = settings::chooseResultsPath(GetOSVersion(), myDocAsTemp, platform::documentsFolder(),
                                              platform::mapWindowsPath(QStringLiteral("c:\\temp")));

    // Directory and layout are set before the session opens; the table password is added after it
    // opens and before the database connects. The results folder is made private before it becomes
    // the results directory.
    platform::guarded([&] {
        dbTamblorMain->setDirectory(DatabasePath);
        dbTamblorMain->declareLayout(schema::libraryTables());
        dbTamblorSession->open();
        settings::addTablePassword(*dbTamblorSession, ini);
        dbTamblorMain->connect();
        if (QCoreApplication* app = QCoreApplication::instance())
            app->setProperty("HelpFile", AppPath + "Help/TamblorHelp.hlp");
        // Result tables hold borrowers' names and e-mail addresses, unencrypted.
        db::makePrivateFolder(ResultsPath);
        dbTamblorMainResults->setDirectory(ResultsPath);
    });
}

void TdmTamblorMain::DataModuleDestroy()
{
    // The database is disconnected before its session is closed.
    dbTamblorMain->disconnect();
    dbTamblorSession->close();
}

// Only rows in Edit state are stamped; rows in any other state are left unchanged.
void TdmTamblorMain::TimeStampEdit(db::DataSet& dataSet)
{
    // Inserts stamp their rows themselves where the inserting command wants it.
    if (dataSet.state() != db::DataSetState::Edit) return;
    StampMaintenance(dataSet);
}

// Always closes and unprepares the query, so it can run the next SQL text straight away.
void TdmTamblorMain::RunSql(db::Query& query, const QStringList& sql)
{
    query.setSql(sql);
    query.prepare();
    query.execute();
    query.close();
    query.unprepare();
}

// Returns the number of rows saved. With "BorrowersResult" as resultName, for example, the file is
// "BorrowersResult.dat" in the results database's directory.
int TdmTamblorMain::BuildResult(db::Query& query, const QStringList& sql, const QString& resultName,
                                const QString& sqlName, db::Table* reader,
                                const std::function<void(db::Query&)>& withResult)
{
    // Saving over an open result table fails.
    if (reader) reader->close();
    query.setSql(sql);
    // The SQL is written to disk only when sqlName is given, and it is written before the query is
    // prepared.
    if (!sqlName.isEmpty()) query.saveSqlText(ResultsPath + "/" + sqlName + ".sql");
    query.prepare();
    const QString file = resultName + ".dat";
    int rows = 0;
    if (withResult) {
        query.execute();
        withResult(query);
        // Counted after withResult has run, so the count reflects any rows the callback changed.
        rows = query.recordCount();
        query.saveAsTable(dbTamblorMainResults->directory(), file);
        query.close();
    } else {
        // Nothing reads the result set first: the rows go straight to the table file.
        rows = query.saveResultAs(dbTamblorMainResults->directory(), file);
    }
    query.unprepare();
    return rows;
}

// Reuses qrySheetMusicMain and replaces its SQL, so afterwards that query no longer holds its
// "where Composer" select.
void TdmTamblorMain::UpdateDatabaseTables()
{
    db::Query& q = *qrySheetMusicMain;
    RunSql(q, {"ALTER TABLE SheetMusicMain", "ADD IF NOT EXISTS Nationality CHAR(25)"});
    // lkNationality is created only when it does not exist yet; the column steps rely on "IF NOT
    // EXISTS".
    if (!tblkNationality->exists())
        RunSql(q, {"CREATE TABLE lkNationality", "(Nationality CHAR(25),", "PRIMARY KEY (Nationality))"});
    RunSql(q, {"ALTER TABLE SheetMusicMain", "ADD IF NOT EXISTS Notes Memo"});
    RunSql(q, {"ALTER TABLE SheetMusicMain", "ADD IF NOT EXISTS LastDatePerformed Date"});
    RunSql(q, {"ALTER TABLE lkParts", "ADD IF NOT EXISTS Grouping CHAR(25)"});
    RunSql(q, schema::partTextIndexSql());
    // Returns early when PerformanceDetail exists, so any step added below this line would run
    // only on databases that still lack that table.
    if (tbPerformanceDetail->exists()) return;
    RunSql(q, {"CREATE TABLE PerformanceDetail", "(ReferenceNum Integer,", "PerformanceDate Date DEFAULT CURRENT_DATE,",
               "PerformanceLoc CHAR(35),", "PerformanceNotes Memo,", "PRIMARY KEY (ReferenceNum, PerformanceDate))"});
}
