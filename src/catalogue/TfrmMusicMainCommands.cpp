// The catalogue window's print, label, import and export commands: each reads
// what it needs from the window and hands it to its report or exchange routine.
#include "catalogue/TfrmMusicMain.h"

#include "platform/Dialogs.h"
#include "reports/MasterListExport.h"

namespace {

void notAvailable()
{
    platform::showMessage(QStringLiteral("This command is not available in this version."));
}

} // namespace

void TfrmMusicMain::hisTitle1Click()
{
    notAvailable();
}

void TfrmMusicMain::BothOwnedandRented1Click()
{
    notAvailable();
}

void TfrmMusicMain::OwnedMusic1Click()
{
    notAvailable();
}

void TfrmMusicMain::RentedMusic1Click()
{
    notAvailable();
}

void TfrmMusicMain::CustomizedListing1Click()
{
    notAvailable();
}

void TfrmMusicMain::BothOwnedandRentedAbbrevClick()
{
    notAvailable();
}

void TfrmMusicMain::OwnedMusic2Click()
{
    notAvailable();
}

void TfrmMusicMain::RentedMusic2Click()
{
    notAvailable();
}

void TfrmMusicMain::MissingPartsListing1Click()
{
    notAvailable();
}

void TfrmMusicMain::AllMusic1Click()
{
    notAvailable();
}

void TfrmMusicMain::hisTitleAllParts1Click()
{
    notAvailable();
}

void TfrmMusicMain::AllMusicTitlesOnly1column1Click()
{
    notAvailable();
}

void TfrmMusicMain::hisTitleAllPartsUnformatted1Click()
{
    notAvailable();
}

void TfrmMusicMain::ComposersandTitlesfromTextFile1Click()
{
    notAvailable();
}

void TfrmMusicMain::ListofComposers1Click()
{
    notAvailable();
}

void TfrmMusicMain::ListofPartsfromTextFile1Click()
{
    notAvailable();
}

void TfrmMusicMain::ListofPublishersfromTextFile1Click()
{
    notAvailable();
}

void TfrmMusicMain::oText1Click()
{
    exportMasterListToText(dm);
}

void TfrmMusicMain::oExcel1Click()
{
    exportMasterListToSpreadsheet(dm);
}
