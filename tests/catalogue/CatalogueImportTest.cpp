#include "CatalogueWindowFixture.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBNavigator.h"
#include "setup/TableRows.h"

namespace {

// The Tools > Import items of the catalogue window, over the sample library the
// window shows: each reaches its table while the window holds it open.
class CatalogueImportTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
        open();
    }

    void write(const QString& name, const QByteArray& text)
    {
        const QString folder = dm->DatabasePath + "/ASCIIData";
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Writes `text` to `file` and runs the import item `action`, whose file dialog
    // is cancelled (taking that file) and whose question about titles is answered
    // No. Returns the number of rows `table` held before.
    int runImport(const char* action, const QString& file, const QByteArray& text, db::Table& table)
    {
        if (!table.isActive()) table.open();
        const int before = table.recordCount();
        write(file, text);
        script.clear();
        script.answerFile(false);
        if (&table == dm->tbSheetMusicMain) script.answerMessage(platform::mbNo);
        trigger(action);
        return before;
    }

    // The fields of a title line after its Title.
    const QByteArray emptyFields = QByteArray(19, ',');
};

TEST_F(CatalogueImportTest, EachImportItemFillsItsTable)
{
    struct Case {
        const char* action;
        QString file;
        QByteArray text;
        db::Table* table;
        QString message;
    };
    const QList<Case> cases{
        {"ComposersandTitlesfromTextFile1", "SheetMusicMain.txt",
         "901,Nielsen,Maskarade" + emptyFields + "\r\n902,Alfv\xe9n,Midsommarvaka" + emptyFields + "\r\n",
         dm->tbSheetMusicMain, dm->DatabasePath + "/ASCIIData/SheetMusicMain.txt imported to SheetMusicMain"},
        {"ListofComposers1", "tblkComposer.txt", "Nielsen\r\nAlfv\xe9n\r\n", dm->tblkComposer,
         "Imported data into tblkComposer"},
        {"ListofPartsfromTextFile1", "tblkParts.txt", "999,Keys,Celesta,Keys\r\n", dm->tblkParts,
         "Imported data into tblkParts"},
        {"ListofPublishersfromTextFile1", "tblkPublisher.txt", "Edition Wilhelm Hansen\r\n", dm->tblkPublisher,
         "Imported data into tblkPublisher"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const int before = runImport(c.action, c.file, c.text, *c.table);
        EXPECT_EQ(script.lastMessage(), c.message);
        ASSERT_TRUE(c.table->isActive());
        EXPECT_EQ(c.table->recordCount(), before + c.text.count('\n'));
    }
    ASSERT_TRUE(dm->tbSheetMusicMain->locate("ReferenceNum", 902));
    EXPECT_EQ(dm->tbSheetMusicMain->fieldByName("Composer").asString(), "Alfv\u00e9n");
    EXPECT_TRUE(dm->tblkComposer->locate("Composer", "Alfv\u00e9n"));
}

// A line cut short (a line break typed inside a value) is refused by every
// import item, naming the line and its count of values; nothing is stored.
TEST_F(CatalogueImportTest, EachImportItemRefusesALineWithTooFewValues)
{
    struct Case {
        const char* action;
        QString file;
        QByteArray text;
        db::Table* table;
        QStringList messages;
    };
    const QString titlesFailed = "Import process could not be completed for table " + dm->DatabasePath
                                 + "/SheetMusicMain. Please contact a system administrator.\n";
    const QList<Case> cases{
        {"ComposersandTitlesfromTextFile1", "SheetMusicMain.txt",
         "901,Nielsen,Maskarade" + emptyFields + "\r\n1054,OnlyComposer\r\n", dm->tbSheetMusicMain,
         {"Does your text file include column titles?",
          titlesFailed + "Cannot import SheetMusicMain.txt into table SheetMusicMain: 2 values for 22 fields on line 2",
          dm->DatabasePath + "/ASCIIData/SheetMusicMain.txt was not imported to SheetMusicMain. Nothing was stored."}},
        {"ListofPartsfromTextFile1", "tblkParts.txt", "999,Keys,Celesta,Keys\r\n998,Keys\r\n", dm->tblkParts,
         {"ERROR: Failed on import of data into tblkParts :Cannot import tblkParts.txt into table lkParts: "
          "2 values for 4 fields on line 2, Error Class = db::ImportLineError"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const int before = runImport(c.action, c.file, c.text, *c.table);
        EXPECT_EQ(script.messages(), c.messages);
        if (!c.table->isActive()) c.table->open();
        EXPECT_EQ(c.table->recordCount(), before);
    }
}

// Numbers an import brought in are never handed out again, and a title line
// without a number takes the next one of the counter.
TEST_F(CatalogueImportTest, ImportedNumbersAreNeverHandedOutAgain)
{
    db::Table counter;
    counter.setDatabase(dm->dbTamblorMain);
    counter.setTableName("SheetMusicNum");
    counter.open();
    counter.emptyTable();
    counter.close();
    setup::appendRows(*dm->dbTamblorMain, "SheetMusicNum", {"ReferenceNum"}, {{900}});
    write("SheetMusicMain.txt", "901,Nielsen,Maskarade" + emptyFields + "\r\n902,Alfv\xe9n,Midsommarvaka" + emptyFields
                                    + "\r\n,Sibelius,Finlandia" + emptyFields + "\r\n");
    script.answerFile(false);
    script.answerMessage(platform::mbNo);
    trigger("ComposersandTitlesfromTextFile1");
    db::Table& titles = *dm->tbSheetMusicMain;
    ASSERT_TRUE(titles.locate("Title", "Finlandia"));
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 903);

    script.clear();
    form->dbNavSheetMusicMain->press(form->dbNavSheetMusicMain->button(dbw::NavButton::Insert));
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join(" / ").toStdString();
    EXPECT_EQ(titles.fieldByName("ReferenceNum").asInteger(), 904);
    EXPECT_EQ(titles.state(), db::DataSetState::Edit);
    titles.cancel();
}

} // namespace
