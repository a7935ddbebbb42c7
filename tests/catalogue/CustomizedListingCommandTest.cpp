#include "CatalogueWindowFixture.h"
#include "dbengine/Database.h"
#include "dbengine/Table.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

namespace {

class CustomizedListingCommandTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
        workingSession().LibraryTitle = "Sample Band";
        open();
    }
};

// The title being edited is saved before the criteria select it, so the listing
// shows what was typed; the report goes to a PDF under the library's title.
TEST_F(CustomizedListingCommandTest, SavesThePendingTitleThenPrintsTheChosenTitles)
{
    db::Table& titles = *dm->tbSheetMusicMain;
    titles.edit();
    titles.fieldByName("Title").setValue("Marche d'essai");

    script.answerDialog([](QDialog& d) {
        d.findChild<QAbstractButton*>("rbPrintOption5")->click();
        d.findChild<QAbstractButton*>("OKBtn")->click();
        return d.result();
    });
    script.answerDialog([](QDialog& d) {
        d.findChild<QAbstractButton*>("ckbFoundBy")->click();
        auto* field = d.findChild<QComboBox*>("cbFindFieldNames1");
        field->setCurrentIndex(field->findText("Title"));
        d.findChild<QComboBox*>("cbFindFieldValue1")->setEditText("Marche d'essai");
        d.findChild<QAbstractButton*>("OKBtn")->click();
        return d.result();
    });
    script.answerDialog([](QDialog&) { return QDialog::Accepted; });
    trigger("CustomizedListing1");

    EXPECT_FALSE(titles.isEditing());
    EXPECT_EQ(script.messages(), QStringList{});
    const QString pdf = dm->ResultsPath + "/rptListing.pdf";
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Custom Report on Sample Band Contents Where Title = Marche d'essai"));
    EXPECT_FALSE(text.contains("d''essai"));
}

// When the title being edited cannot be saved (another workstation changed it),
// the command stops after the message, as the other listings do: no Print Options.
TEST_F(CustomizedListingCommandTest, StopsWhenThePendingTitleCannotBeSaved)
{
    db::Table& titles = *dm->tbSheetMusicMain;
    const QString ref = titles.fieldByName("ReferenceNum").asString();
    titles.edit();
    titles.fieldByName("Title").setValue("Marche d'essai");
    dm->dbTamblorMain->execSql("update SheetMusicMain set Title = 'Elsewhere' where ReferenceNum = " + ref);
    trigger("CustomizedListing1");

    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].contains("Record has been changed by another user"))
        << script.messages()[0].toStdString();
    for (const platform::ScriptedDialogs::Shown& shown : script.shown())
        EXPECT_NE(shown.kind, platform::ScriptedDialogs::Shown::Dialog) << shown.text.toStdString();
    EXPECT_TRUE(titles.isEditing());
    titles.cancel();
}

} // namespace
