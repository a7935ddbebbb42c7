/*
 * Turns the catalogue's listing commands into report runs. Each public function picks the full or
 * abbreviated template and a builder for the result tables, then hands both to a shared helper.
 * The helper first calls the pending-edit saver when one is given, then creates the catalogue
 * reports afresh. It passes the chosen report, through a member pointer, to runListing together
 * with the builder.
 */
#include "reports/CatalogueListings.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "platform/Dialogs.h"
#include "reports/CatalogueReports.h"
#include "reports/CurrentTitle.h"
#include "reports/ReportRun.h"

#include <QVariant>
#include <optional>

namespace {

QString selectionSuffix(ListingSelection selection)
{
    switch (selection) {
    case ListingSelection::OwnedAndRented: return QStringLiteral(" (Both Owned and Rented Music)");
    case ListingSelection::Owned: return QStringLiteral(" (Owned Music)");
    case ListingSelection::Rented: return QStringLiteral(" (Rented Music)");
    }
    // A selection value outside the three cases gets no suffix, so the title is just the prefix
    // and the library title.
    return {};
}

// The pending edit first (a save that fails ends the command), then the run.
bool printListing(TdmTamblorMain& dm, const std::function<bool()>& postPending,
                  rpt::Report CatalogueReports::*report, const std::function<void()>& build)
{
    bool posted = true;
    // A saver that throws is caught by platform::guarded and counts as a failure, like one
    // returning false; either way nothing is built or printed.
    if (postPending && (!platform::guarded([&] { posted = postPending(); }) || !posted))
        return false;
    CatalogueReports reports(dm);
    // The build step always reports success, so whether the listing goes on rests on runListing
    // alone.
    return runListing(reports.*report, dm.ResultsPath, *dm.tbSheetMusicMainResult, {}, [&build] {
        build();
        return true;
    });
}

} // namespace

bool printThisTitleListing(TdmTamblorMain& dm, const ListingRequest& request, const QVariant& referenceNum)
{
    const std::optional<int> ref = currentTitleNumber(referenceNum);
    // Without a current title number the command ends before any pending edit is saved.
    if (!ref)
        return false;
    return printListing(dm, request.postPending, &CatalogueReports::rptListing,
                        [&] { BuildThisTitleResults(dm, request.libraryTitle, *ref); });
}

bool printCompleteListing(TdmTamblorMain& dm, const ListingRequest& request, ListingSelection selection)
{
    // Example: library title "Main" with Owned gives "Catalog of Main (Owned Music)".
    const QString title = "Catalog of " + request.libraryTitle + selectionSuffix(selection);
    return printListing(dm, request.postPending, &CatalogueReports::rptListing,
                        [&] { BuildCompleteListingResults(dm, selection, title); });
}

bool printAbbreviatedListing(TdmTamblorMain& dm, const ListingRequest& request, ListingSelection selection)
{
    const QString title = "Abbreviated Listing of " + request.libraryTitle + selectionSuffix(selection);
    return printListing(dm, request.postPending, &CatalogueReports::rptAbbrevListing,
                        [&] { BuildAbbrevListingResults(dm, selection, title); });
}

bool printMissingPartsListing(TdmTamblorMain& dm, const QString& libraryTitle)
{
    // The saver is empty here, so this listing never saves a pending title edit.
    return printListing(dm, {}, &CatalogueReports::rptListing,
                        [&] { BuildMissingPartsResults(dm, "Missing Parts from the Library of " + libraryTitle); });
}
