#pragma once

#include <QString>

class TdmTamblorMain;

// Builders of the result tables the full and abbreviated listings read, in
// the results folder: "SheetMusicMainResult" holds the selected titles (every
// title column, then DueDate and RentalDate of the rental row and the report
// title as RptTitle), by composer and title; "SheetMusicDetailResult" holds
// part rows that have a section ordering, by title, publisher and ordering.
// Both tables are written even when no title is selected. Each returns
// whether any title was selected.

// Which titles a complete or abbreviated listing selects. Owned titles are those
// whose Rental flag is not true, returned or not; the other two leave out
// titles whose rental has been returned.
enum class ListingSelection { OwnedAndRented, Owned, Rented };

// The owned titles and every ordered part. Saves no SQL file.
bool BuildOwnedMusicResults(TdmTamblorMain& dm, const QString& reportTitle);

// Title `referenceNum` and its ordered parts; saves both statements as
// smmThisTitle.sql and smdThisTitle.sql.
bool BuildThisTitleResults(TdmTamblorMain& dm, const QString& reportTitle, int referenceNum);

// The selected titles and every ordered part of the library (the template
// picks each title's own).
bool BuildCompleteListingResults(TdmTamblorMain& dm, ListingSelection selection, const QString& reportTitle);

// The selected titles only; saves the statement as BothOwnedandRentedAbbrev.sql,
// OwnedMusic.sql or RentedMusic.sql.
bool BuildAbbrevListingResults(TdmTamblorMain& dm, ListingSelection selection, const QString& reportTitle);

// The owned titles with copies missing in an ordered or unordered part, each
// once, and every ordered part row with copies missing. Saves the title
// statement as MissingPartsListing.sql.
bool BuildMissingPartsResults(TdmTamblorMain& dm, const QString& reportTitle);
