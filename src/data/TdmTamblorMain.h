#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db {
class DataSet;
class DataSource;
class Database;
class Query;
class Session;
class Table;
} // namespace db

// The main data module (unit UnitDMMain): the connection to the library's
// tables, every table, work query, result table and data source the windows
// bind to, the maintenance stamp, the result-builder protocol and the schema
// upgrade. One instance, `dmTamblorMain`, lives from start-up to the end of the run.
class TdmTamblorMain : public QObject {
    Q_OBJECT
public:
    // Builds the components and runs DataModuleCreate.
    explicit TdmTamblorMain(QObject* parent = nullptr);
    // Runs DataModuleDestroy.
    ~TdmTamblorMain() override;

    // What "end the program" does when the settings file is missing. Without a
    // settings file nothing after this module may run and no table may open, so
    // start-up installs a handler that leaves by an exception of its own (the
    // constructor lets it through) and creates nothing further. The default only
    // asks the application to quit once an event loop runs. An empty function
    // restores the default.
    static void setEndProgramHandler(std::function<void()> handler);

    void DataModuleCreate();
    void DataModuleDestroy();

    // Stamps "MtceDate" and "MtceBy" when an existing row of a stamped table enters edit mode.
    void TimeStampEdit(db::DataSet& dataSet);

    // The rules of the tables, run by the tables' own events, so that every way of
    // inserting, saving or deleting a row meets them: a navigator, a grid's keys, a
    // record view, a dialog or a command (TableRules.cpp).
    // A new borrower takes the next number, active, stamped today.
    void tbBorrowersAfterInsert(db::DataSet& borrowers);
    // A borrower, title or part row with loans not returned or requests not delivered
    // stays: OpenLoansError, counted in the delete's own transaction.
    void tbBorrowersBeforeDelete(db::DataSet& borrowers);
    void tbSheetMusicMainBeforeDelete(db::DataSet& titles);
    // A new title saved without a number (one begun by typing into an empty list)
    // takes the next one; the catalogue's New and rental titles are numbered first.
    static void tbSheetMusicMainBeforePost(db::DataSet& titles);
    void tbSheetMusicDetailBeforeDelete(db::DataSet& parts);
    // A part row is saved only with a part name: one without never prints and gets no label.
    static void tbSheetMusicDetailBeforePost(db::DataSet& parts);
    // A new loan or request is saved only naming its title and its borrower.
    static void tbSMCheckedOutBeforePost(db::DataSet& loans);
    static void tbSMPartsRequestedBeforePost(db::DataSet& requests);

    // Brings a database folder of the older layout up to date; every step is safe to repeat.
    void UpdateDatabaseTables();

    // Replaces the SQL text of `query` and runs it: prepare, execute, close, unprepare.
    void RunSql(db::Query& query, const QStringList& sql);
    // The result-builder protocol: closes `reader` (when given), replaces the SQL
    // text, saves it as ResultsPath/<sqlName>.sql (when given), runs it, lets
    // `withResult` read or change the open result set, saves the rows as
    // <resultName>.dat in the results folder, closes and unprepares the query;
    // returns the rows saved.
    int BuildResult(db::Query& query, const QStringList& sql, const QString& resultName,
                     const QString& sqlName = {}, db::Table* reader = nullptr,
                     const std::function<void(db::Query&)>& withResult = {});

    // Folders, set once by DataModuleCreate. AppPath ends in a separator;
    // DatabasePath and ResultsPath never do.
    QString AppPath;
    QString DatabasePath;
    QString ResultsPath;
    QString IniFileName;

    std::unique_ptr<db::Session> dbTamblorSession;
    db::Database* dbTamblorMain = nullptr;
    db::Database* dbTamblorMainResults = nullptr;

    db::Table* tbSheetMusicMain = nullptr;
    db::Table* tbSheetMusicDetail = nullptr;
    db::Table* tbSheetMusicRentalInfo = nullptr;
    db::Table* tbPerformanceDetail = nullptr;
    db::Table* tbSMCheckedOut = nullptr;
    db::Table* tbSMPartsRequested = nullptr;
    db::Table* tbBorrowers = nullptr;
    db::Table* tbSheetMusicNum = nullptr;
    db::Table* tbBorrowerNum = nullptr;
    db::Table* tblkComposer = nullptr;
    db::Table* tblkStyle = nullptr;
    db::Table* tblkGenre = nullptr;
    db::Table* tblkGroupType = nullptr;
    db::Table* tblkNationality = nullptr;
    db::Table* tblkParts = nullptr;
    db::Table* tblkPublisher = nullptr;
    db::Table* tblkRentalMusicDealers = nullptr;

    db::DataSource* dsSheetMusicMain = nullptr;
    db::DataSource* dsSheetMusicDetail = nullptr;
    db::DataSource* dsSheetMusicRentalInfo = nullptr;
    db::DataSource* dsPerformanceDetail = nullptr;
    db::DataSource* dsSMCheckedOut = nullptr;
    db::DataSource* dsSMPartsRequested = nullptr;
    db::DataSource* dsBorrowers = nullptr;
    db::DataSource* dsSheetMusicNum = nullptr;
    db::DataSource* dsBorrowerNum = nullptr;
    db::DataSource* dslkComposer = nullptr;
    db::DataSource* dslkStyle = nullptr;
    db::DataSource* dslkGenre = nullptr;
    db::DataSource* dslkGroupType = nullptr;
    db::DataSource* dslkNationality = nullptr;
    db::DataSource* dslkParts = nullptr;
    db::DataSource* dslkPublisher = nullptr;
    db::DataSource* dslkRentalMusicDealers = nullptr;

    db::Query* qrySheetMusicMain = nullptr;
    db::Query* qrySheetMusicDetail = nullptr;
    db::Query* qrySMCheckedOut = nullptr;
    db::Query* qryBorrowers = nullptr;
    db::Query* qrySMPartsRequested = nullptr;

    db::Table* tbSheetMusicMainResult = nullptr;
    db::Table* tbSheetMusicDetailResult = nullptr;
    db::Table* tbSheetMusicDetailLabelsResult = nullptr;
    db::Table* tbSMCheckedOutResult = nullptr;
    db::Table* tbBorrowersResult = nullptr;
    db::Table* tbBorrowersResult2 = nullptr;
    db::Table* tbSheetMusicMainResult2 = nullptr;
    db::Table* tbSMPartsRequestedResult = nullptr;

    db::DataSource* dsSheetMusicMainResult = nullptr;
    db::DataSource* dsSheetMusicDetailResults = nullptr;
    db::DataSource* dsSheetMusicDetailLabelsResult = nullptr;
    db::DataSource* dsSMCheckedOutResult = nullptr;
    db::DataSource* dsBorrowersResult = nullptr;
    db::DataSource* dsBorrowersResult2 = nullptr;
    db::DataSource* dsSheetMusicMainResult2 = nullptr;
    db::DataSource* dsSMPartsRequestedResult = nullptr;

private:
    void createComponents();
    void installTableRules();
    db::Table* permanentTable(const QString& component, const QString& tableName);
    db::Table* resultTable(const QString& component, const QString& tableName);
    db::DataSource* dataSource(const QString& component, db::DataSet* dataSet, bool autoEdit);
    db::Query* workQuery(const QString& component, db::DataSource* linked);
};

// The one instance; set while it exists.
extern TdmTamblorMain* dmTamblorMain;
