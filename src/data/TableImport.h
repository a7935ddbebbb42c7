#pragma once

#include <QString>

namespace db {
class Table;
}

// Appends the rows of a delimited text file to `table` (the first character of
// `delimiter` separates values). The file is picked in a dialog that proposes
// "<table name>.txt" in the "ASCIIData" folder of the database folder; Cancel keeps
// that proposal. The user says whether the first line holds column titles. A failed
// import stores nothing and is reported in a message; every run ends by naming the
// file and the table.
void ImportTableFromText(db::Table& table, const QString& delimiter);
