#pragma once

#include "reports/ListingResults.h"

#include <QString>
#include <QVariant>
#include <functional>

class TdmTamblorMain;

// What a listing command takes from the catalogue window.
struct ListingRequest {
    QString libraryTitle;                 // as the main window's banner shows it
    // Saves the current title when it is being edited; false when that failed
    // (its error already shown). Empty: nothing to save.
    std::function<bool()> postPending;
};

// The catalogue listing commands. Each saves a pending title edit (all but the
// missing-parts listing), asks for Print Options, builds its results, answers
// "No records found" when no title was selected and otherwise prints the full
// or abbreviated listing. An error ends the command after showing it. True when
// the listing was printed.

// The current title, numbered `referenceNum` (the value of its ReferenceNum
// field); without a current title (a null value) it shows an error and ends.
bool printThisTitleListing(TdmTamblorMain& dm, const ListingRequest& request, const QVariant& referenceNum);
bool printCompleteListing(TdmTamblorMain& dm, const ListingRequest& request, ListingSelection selection);
bool printAbbreviatedListing(TdmTamblorMain& dm, const ListingRequest& request, ListingSelection selection);
bool printMissingPartsListing(TdmTamblorMain& dm, const QString& libraryTitle);
