// The catalogue window's print, label, import and export commands: each reads
// what it needs from the window and hands it to its report or exchange routine.
#include "catalogue/TfrmMusicMain.h"

#include "dbwidgets/DBEdit.h"
#include "platform/Dialogs.h"
#include "reports/LabelCommands.h"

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
    printFolderLabels(dm);
}

void TfrmMusicMain::hisTitleAllParts1Click()
{
    previewPartLabels(dm, dbedReferenceNum->text());
}

void TfrmMusicMain::AllMusicTitlesOnly1column1Click()
{
    writeTitlesDataFile(dm);
}

void TfrmMusicMain::hisTitleAllPartsUnformatted1Click()
{
    writePartLabelsDataFile(dm, dbedReferenceNum->text());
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
    notAvailable();
}

void TfrmMusicMain::oExcel1Click()
{
    notAvailable();
}
