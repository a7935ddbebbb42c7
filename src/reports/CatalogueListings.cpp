#include "reports/CatalogueListings.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "platform/Dialogs.h"
#include "reports/CatalogueReports.h"
#include "reports/ReportRun.h"

#include <QRegularExpression>
#include <optional>

namespace {

QString selectionSuffix(ListingSelection selection)
{
    switch (selection) {
    case ListingSelection::OwnedAndRented: return QStringLiteral(" (Both Owned and Rented Music)");
    case ListingSelection::Owned: return QStringLiteral(" (Owned Music)");
    case ListingSelection::Rented: return QStringLiteral(" (Rented Music)");
    }
    return {};
}

// The pending edit first: a save that fails ends the command.
bool postPending(const ListingRequest& request)
{
    bool posted = true;
    if (request.postPending && !platform::guarded([&] { posted = request.postPending(); }))
        return false;
    return posted;
}

bool printListing(TdmTamblorMain& dm, rpt::Report CatalogueReports::*report, const std::function<void()>& build)
{
    CatalogueReports reports(dm);
    return runListing(reports.*report, dm.ResultsPath, *dm.tbSheetMusicMainResult, {}, [&build] {
        build();
        return true;
    });
}

// The reference number as a number: digits only, so nothing else reaches the SQL text.
std::optional<int> referenceNumber(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toInt();
}

} // namespace

bool printThisTitleListing(TdmTamblorMain& dm, const ListingRequest& request, const QString& referenceText)
{
    const std::optional<int> ref = referenceNumber(referenceText);
    if (!ref) {
        platform::showError(referenceText.trimmed().isEmpty()
                                ? QStringLiteral("There is no current title to print.")
                                : QStringLiteral("\"%1\" is not a valid reference number for the current title.")
                                      .arg(referenceText.trimmed()));
        return false;
    }
    if (!postPending(request))
        return false;
    return printListing(dm, &CatalogueReports::rptListing,
                        [&] { BuildThisTitleResults(dm, request.libraryTitle, *ref); });
}

bool printCompleteListing(TdmTamblorMain& dm, const ListingRequest& request, ListingSelection selection)
{
    if (!postPending(request))
        return false;
    const QString title = "Catalog of " + request.libraryTitle + selectionSuffix(selection);
    return printListing(dm, &CatalogueReports::rptListing,
                        [&] { BuildCompleteListingResults(dm, selection, title); });
}

bool printAbbreviatedListing(TdmTamblorMain& dm, const ListingRequest& request, ListingSelection selection)
{
    if (!postPending(request))
        return false;
    const QString title = "Abbreviated Listing of " + request.libraryTitle + selectionSuffix(selection);
    return printListing(dm, &CatalogueReports::rptAbbrevListing,
                        [&] { BuildAbbrevListingResults(dm, selection, title); });
}

bool printMissingPartsListing(TdmTamblorMain& dm, const QString& libraryTitle)
{
    return printListing(dm, &CatalogueReports::rptListing,
                        [&] { BuildMissingPartsResults(dm, "Missing Parts from the Library of " + libraryTitle); });
}
