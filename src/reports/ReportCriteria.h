#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TdmTamblorMain;

// What the Report Criteria dialog asks for, as plain values: up to four sort
// fields, up to three "field is value" rows, a condition on the date of the last
// performance, a part grouping and an instrument. An empty field name is a row
// left unchosen.
struct ReportCriteria {
    bool sortedBy = true;
    std::array<QString, 4> sortFields;
    bool foundBy = false;
    std::array<QString, 3> findFields;
    std::array<QString, 3> findValues;
    bool lastPlayed = false;         // the date condition takes part
    QString dateMatch = "after";     // "after", "before" or "on"
    QDate lastPlayedDate{1899, 12, 30};
    QString partGrouping;            // as typed
    QString instrument;              // as typed
};

// The readable criteria, the title statement and the part statement, line by line.
struct CriteriaStatements {
    QString criteriaText;
    QStringList master;
    QStringList detail;
};

// The fields a listing may be sorted by (every field of the title table, in table
// order) and those a row may compare (its text fields, in the same order).
QStringList criteriaSortFields();
QStringList criteriaFindFields();

// The pick list a find field offers its values from ("lkComposer" for
// "Composer"); empty when the field has none.
QString criteriaPickList(const QString& field);

// Builds both statements. Field names must come from the lists above and the
// match type must be one of the three words, else db::Error names the bad
// choice; values and titles enter the text as quoted literals.
CriteriaStatements buildCriteriaStatements(const ReportCriteria& criteria, const QString& libraryTitle);

// Saves the statements as "SheetMusicMasterCustom.sql" and "SheetMusicDetailCustom.sql"
// in the results folder and writes the title and part result tables from them.
void buildCriteriaResults(TdmTamblorMain& dm, const CriteriaStatements& statements);

// The customised listing: post a pending title edit (`postPending`, may be
// empty), Print Options, the criteria dialog, "No records found" for an empty
// selection, else the complete listing template printed. Cancel in either
// dialog, or criteria that could not be built, prints nothing. True when printed.
bool printCustomizedListing(TdmTamblorMain& dm, const QString& libraryTitle, const std::function<void()>& postPending);
