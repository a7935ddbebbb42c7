#pragma once

#include <QString>

class TdmTamblorMain;

// Builders of the result tables the full and abbreviated listings read, in
// the results folder: "SheetMusicMainResult" holds the selected titles (every
// title column, then DueDate and RentalDate of the rental row and the report
// title as RptTitle); "SheetMusicDetailResult" holds the part rows that have a
// section ordering, by title, publisher and ordering. Both tables are written
// even when no title is selected. Each returns whether any title was selected.

// The owned titles (Rental not true, whatever ReturnedDate says) and every
// ordered part. Saves no SQL file.
bool BuildOwnedMusicResults(TdmTamblorMain& dm, const QString& reportTitle);

// Title `referenceNum` and its ordered parts; saves both statements as
// smmThisTitle.sql and smdThisTitle.sql.
bool BuildThisTitleResults(TdmTamblorMain& dm, const QString& reportTitle, int referenceNum);
