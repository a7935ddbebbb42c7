#pragma once

#include <QString>

namespace db {
class Table;
}

// Both imports pick their file in a dialog that proposes "<name>.txt" in the
// "ASCIIData" folder of the database folder; Cancel keeps that proposal. While
// the file is read a progress window "Importing <table name>" is shown, the rest
// of the program blocked but kept painted.

// Appends the rows of a delimited text file to `table` (the first character of
// `delimiter` separates values). The user says whether the first line holds column
// titles. A failed import stores nothing and is reported in a message naming the
// bad line, then in one saying that the file was not imported; a successful one
// ends by naming the file and the table it was imported to.
void ImportTableFromText(db::Table& table, const QString& delimiter);

// Adds to the pick-list table that `componentName` names in the data module
// ("tblkComposer", "tblkPublisher", "tblkParts") the comma-separated rows of a
// text file whose key (the fields of the table's first index) the list does not
// hold yet. The list is copied first to "<componentName>temp" in the database
// folder. A failed import leaves the list as it was, with whatever other
// workstations added meanwhile, and the table closed.
void ImportLookupFromText(const QString& componentName);
