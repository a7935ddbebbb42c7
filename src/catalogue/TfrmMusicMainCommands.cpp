// The catalogue window's print, label, import and export commands: each reads
// what it needs from the window and hands it to its report or exchange routine.
#include "catalogue/TfrmMusicMain.h"

#include "catalogue/CatalogueService.h"
#include "data/TableImport.h"
#include "data/TdmTamblorMain.h"
#include "data/WorkingSession.h"
#include "dbengine/DataSource.h"
#include "dbengine/Field.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBNavigator.h"
#include "platform/Dialogs.h"
#include "reports/CatalogueListings.h"
#include "reports/LabelCommands.h"
#include "reports/MasterListExport.h"
#include "reports/ReportCriteria.h"

namespace {

// A listing run from the window: the library title, and the title navigator's
// Save pressed first when the current title is being edited.
ListingRequest listingRequest(dbw::DBNavigator& titles)
{
    return {workingSession().LibraryTitle, [&titles] {
                dbw::NavigatorButton* save = titles.button(dbw::NavButton::Post);
                if (!save || !save->isEnabled())
                    return true;
                titles.press(save);
                return !titles.dataSource()->dataSet()->isEditing();
            }};
}

// The value of the field a bound edit shows, from its row rather than its
// display text: the current title's number from the hidden reference edit.
QVariant shownValue(dbw::DBEdit& edit)
{
    return edit.dataSource()->dataSet()->fieldByName(edit.dataField()).value();
}

} // namespace

void TfrmMusicMain::hisTitle1Click()
{
    printThisTitleListing(dm, listingRequest(*dbNavSheetMusicMain2), shownValue(*dbedReferenceNum));
}

void TfrmMusicMain::BothOwnedandRented1Click()
{
    printCompleteListing(dm, listingRequest(*dbNavSheetMusicMain2), ListingSelection::OwnedAndRented);
}

void TfrmMusicMain::OwnedMusic1Click()
{
    printCompleteListing(dm, listingRequest(*dbNavSheetMusicMain2), ListingSelection::Owned);
}

void TfrmMusicMain::RentedMusic1Click()
{
    printCompleteListing(dm, listingRequest(*dbNavSheetMusicMain2), ListingSelection::Rented);
}

void TfrmMusicMain::CustomizedListing1Click()
{
    // A title still being edited is saved first; when that fails the listing stops,
    // as the other listings do.
    const ListingRequest request = listingRequest(*dbNavSheetMusicMain2);
    if (!request.postPending())
        return;
    printCustomizedListing(dm, request.libraryTitle, {});
}

void TfrmMusicMain::BothOwnedandRentedAbbrevClick()
{
    printAbbreviatedListing(dm, listingRequest(*dbNavSheetMusicMain2), ListingSelection::OwnedAndRented);
}

void TfrmMusicMain::OwnedMusic2Click()
{
    printAbbreviatedListing(dm, listingRequest(*dbNavSheetMusicMain2), ListingSelection::Owned);
}

void TfrmMusicMain::RentedMusic2Click()
{
    printAbbreviatedListing(dm, listingRequest(*dbNavSheetMusicMain2), ListingSelection::Rented);
}

void TfrmMusicMain::MissingPartsListing1Click()
{
    printMissingPartsListing(dm, workingSession().LibraryTitle);
}

void TfrmMusicMain::AllMusic1Click()
{
    printFolderLabels(dm);
}

void TfrmMusicMain::hisTitleAllParts1Click()
{
    previewPartLabels(dm, shownValue(*dbedReferenceNum));
}

void TfrmMusicMain::AllMusicTitlesOnly1column1Click()
{
    writeTitlesDataFile(dm);
}

void TfrmMusicMain::hisTitleAllPartsUnformatted1Click()
{
    writePartLabelsDataFile(dm, shownValue(*dbedReferenceNum));
}

void TfrmMusicMain::ComposersandTitlesfromTextFile1Click()
{
    ImportTableFromText(*dm.tbSheetMusicMain, QStringLiteral(","));
    // A title line without a reference number takes the next one of the counter.
    CatalogueService(dm).numberUnnumberedTitles();
}

void TfrmMusicMain::ListofComposers1Click()
{
    ImportLookupFromText(QStringLiteral("tblkComposer"));
}

void TfrmMusicMain::ListofPartsfromTextFile1Click()
{
    ImportLookupFromText(QStringLiteral("tblkParts"));
}

void TfrmMusicMain::ListofPublishersfromTextFile1Click()
{
    ImportLookupFromText(QStringLiteral("tblkPublisher"));
}

void TfrmMusicMain::oText1Click()
{
    exportMasterListToText(dm);
}

void TfrmMusicMain::oExcel1Click()
{
    exportMasterListToSpreadsheet(dm);
}
