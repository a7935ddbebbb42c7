/*
 * Tests the listing items of the File > Print menu over the sample library, with the library title
 * set to Riverside Orchestra. Each item writes its report title into the result table and hands
 * one PDF to the recording opener. This Title first saves a title being edited so the listing
 * shows the edit. On an empty list, This Title shows one error, asks nothing and writes no SQL
 * file.
 */
#include "CatalogueWindowFixture.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBEdit.h"
#include "platform/Folders.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>

namespace {

// The sample library and the window over it; listings print to PDF and the
// desktop's opener only records the file.
class TfrmMusicMainListingsTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
        workingSession().LibraryTitle = "Riverside Orchestra";
    }

    // Queues two answers in order, Print Options choosing PDF and OK and returning the dialog's
    // result, then the print dialog accepted; it is called again before every trigger because each
    // listing asks both.
    void answerPdf()
    {
        script.answerDialog([](QDialog& d) {
            d.findChild<QAbstractButton*>("rbPrintOption5")->click();
            d.findChild<QAbstractButton*>("OKBtn")->click();
            return d.result();
        });
        script.answerDialog([](QDialog&) { return QDialog::Accepted; });
    }

    // Opens the result table only to read RptTitle of its current row, then closes it again so the
    // table is left as it was found.
    QString resultTitle()
    {
        db::Table& result = *dm->tbSheetMusicMainResult;
        result.open();
        const QString title = result.fieldByName("RptTitle").asString();
        result.close();
        return title;
    }
};

TEST_F(TfrmMusicMainListingsTest, EachMenuItemPrintsItsListing)
{
    const struct {
        const char* action;
        QString title;
        QString file;
    } cases[] = {
        {"BothOwnedandRented1", "Catalog of Riverside Orchestra (Both Owned and Rented Music)", "rptListing.pdf"},
        {"OwnedMusic1", "Catalog of Riverside Orchestra (Owned Music)", "rptListing.pdf"},
        {"BothOwnedandRentedAbbrev", "Abbreviated Listing of Riverside Orchestra (Both Owned and Rented Music)",
         "rptAbbrevListing.pdf"},
        {"OwnedMusic2", "Abbreviated Listing of Riverside Orchestra (Owned Music)", "rptAbbrevListing.pdf"},
        {"MissingPartsListing1", "Missing Parts from the Library of Riverside Orchestra", "rptListing.pdf"},
        {"hisTitle1", "Riverside Orchestra", "rptListing.pdf"},
    };
    // Marking one copy missing on every part gives the Missing Parts listing rows to print.
    dm->RunSql(*dm->qrySheetMusicDetail, {"UPDATE SheetMusicDetail SET NumOfCopiesMissing = 1"});
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // opened is cleared for each case so every item is checked for exactly the one file it
        // hands to the opener; the two abbreviated items share one file name, as do the others.
        opened.clear();
        answerPdf();
        trigger(c.action);
        EXPECT_EQ(resultTitle(), c.title);
        EXPECT_EQ(opened, QStringList{QDir(dm->ResultsPath).filePath(c.file)});
    }
    EXPECT_TRUE(script.messages().isEmpty()) << script.lastMessage().toStdString();
}

TEST_F(TfrmMusicMainListingsTest, ThisTitleSavesTheTitleBeingEditedBeforeListingIt)
{
    open();
    db::Table& titles = *dm->tbSheetMusicMain;
    const int ref = titles.fieldByName("ReferenceNum").asInteger();
    // The title is put into edit and changed directly on the window's table, then left unposted so
    // the listing item is the one that must post it.
    titles.edit();
    titles.fieldByName("Title").setValue("Edited before printing");
    QApplication::processEvents();
    answerPdf();
    trigger("hisTitle1");

    EXPECT_FALSE(titles.isEditing());
    db::Table result;
    result.setDatabase(dm->dbTamblorMainResults);
    result.setTableName("SheetMusicMainResult");
    result.open();
    EXPECT_EQ(result.fieldByName("ReferenceNum").asInteger(), ref);
    EXPECT_EQ(result.fieldByName("Title").asString(), "Edited before printing");
}

TEST_F(TfrmMusicMainListingsTest, ThisTitleOnAnEmptyListShowsAnErrorAndAsksNothing)
{
    // The title table is emptied through a separate Table on the same database before the window
    // opens, so the window starts with no current title and an empty ReferenceNum box.
    db::Table titles;
    titles.setDatabase(dm->dbTamblorMain);
    titles.setTableName("SheetMusicMain");
    titles.open();
    titles.emptyTable();
    titles.close();
    open();
    ASSERT_TRUE(form->dbedReferenceNum->text().isEmpty());
    trigger("hisTitle1");
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.lastMessage(), "There is no current title to print.");
    EXPECT_FALSE(QFile::exists(QDir(dm->ResultsPath).filePath("smmThisTitle.sql")));
}

} // namespace
