#include "common/LibraryFixture.h"

#include "data/TableImport.h"
#include "common/ChildProcess.h"

#include <QProgressDialog>
#include <QTimer>

namespace {

class TableImportTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        makeLibrary();
        openModule();
        importFolder = dm->DatabasePath + "/ASCIIData";
        ASSERT_TRUE(QDir().mkpath(importFolder));
    }

    QString write(const QString& name, const QByteArray& text)
    {
        const QString file = importFolder + "/" + name;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return file;
    }

    // The title of the progress window shown while `action` runs.
    static QString progressTitleDuring(const std::function<void()>& action)
    {
        QString title;
        QTimer::singleShot(0, [&title] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) title = p->windowTitle();
        });
        action();
        return title;
    }

    QString importFolder;
};

TEST_F(TableImportTest, TitlesAndBorrowersWithAndWithoutATitleLine)
{
    struct Case {
        db::Table* table;
        bool titleLine;
        QByteArray text;
        QString sql;
        QStringList fields;
        QStringList expected;
    };
    const QString titles = "select * from SheetMusicMain order by ReferenceNum";
    const QStringList titleFields{"ReferenceNum", "Composer", "Title", "MtceDate", "Rental", "Notes"};
    const QString borrowers = "select * from Borrowers order by BorrowerNum";
    const QStringList borrowerFields{"BorrowerNum", "LastName", "FirstName", "Active"};
    const QList<Case> cases{
        {dm->tbSheetMusicMain, false,
         "1,Holst,\"Suite No. 1, in E\u266d\",,,,,,,2024-03-01,admin,,,,,,True,,,,,\r\n"
         "2,\"O'Neill\",\"Say \"\"hi\"\"\",,,,,,,,,,,,,,False,,,,\"two\r\nlines\",\r\n",
         titles, titleFields,
         {"1|Holst|Suite No. 1, in E\u266d|2024-03-01|True|", "2|O'Neill|Say \"hi\"||False|two\r\nlines"}},
        // A line of blanks holds no title; a title line may name only some columns.
        {dm->tbSheetMusicMain, true,
         "ReferenceNum,Composer,Title\n3,Grieg,Peer Gynt,,,,,,,,,,,,,,,,,,,\n\n  , ,\"\"\r\n4,Sousa,,,,,,,,,,,,,,,,,,,,\r",
         titles, titleFields, {"3|Grieg|Peer Gynt|||", "4|Sousa||||"}},
        {dm->tbBorrowers, true, "Num,Last,First\r\n7,Brandt,Ines,,,,,,,,,,,,,True\r\n", borrowers,
         borrowerFields, {"7|Brandt|Ines|True"}},
        {dm->tbBorrowers, false, "8,\"Ruud\",\"\xc5se\",,,,,,,,,,,,,\n", borrowers, borrowerFields,
         {"8|Ruud|\u00c5se|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString name = c.table->tableName();
        const QString file = write("chosen.txt", c.text);
        c.table->open();
        c.table->emptyTable();
        script.clear();
        script.answerFile(true, file);
        script.answerMessage(c.titleLine ? platform::mbYes : platform::mbNo);
        const QString progress = progressTitleDuring([&] { ImportTableFromText(*c.table, ","); });
        EXPECT_EQ(script.shown().first().text, "Import data from...");
        EXPECT_EQ(script.messages(),
                  (QStringList{"Does your text file include column titles?", file + " imported to " + name}));
        EXPECT_EQ(libraryRows(c.sql, c.fields), c.expected);
        EXPECT_EQ(c.table->recordCount(), c.expected.size());
        EXPECT_EQ(progress, "Importing " + name);
    }
}

// A refused file stores nothing and says so. The advice about dates is for a
// value that is no value of its field's type; any other bad line asks for the
// administrator. The engine's message names the line.
TEST_F(TableImportTest, ABadLineIsNamedWithItsAdviceAndTheFileIsNotImported)
{
    db::Table& titles = *dm->tbSheetMusicMain;
    const QByteArray empty(19, ',');   // the fields after Title
    const QString file = write("SheetMusicMain.txt", "1,Holst,Suite" + empty + "\r\n2,Elgar,Nimrod" + empty + "\r\n");
    // Cancel in the file dialog imports the proposed file.
    script.answerFile(false);
    script.answerMessage(platform::mbNo);
    ImportTableFromText(titles, ",");
    EXPECT_EQ(script.messages().last(), file + " imported to SheetMusicMain");
    ASSERT_EQ(titles.recordCount(), 2);

    const QString failed = "Import process could not be completed for table " + dm->DatabasePath + "/SheetMusicMain";
    const QString dates = failed + ". There is an error in your data.  Please make sure all dates are valid.\n"
                                   "Cannot import SheetMusicMain.txt into table SheetMusicMain: ";
    const QString administrator =
        failed + ". Please contact a system administrator.\nCannot import SheetMusicMain.txt into table SheetMusicMain: ";
    struct Case {
        QByteArray text;
        QString message;
    };
    const QList<Case> cases{
        {"3,Grieg,Holberg" + empty + "\r\n4,Sousa,\"Liberty\r\nBell\",,,,,,,2024-02-30,,,,,,,,,,,,\r\n",
         dates + "invalid value '2024-02-30' for field MtceDate on line 2"},
        {"3,Grieg,Holberg" + empty + "\r\n4,Sousa,March,,,1890s" + QByteArray(16, ',') + "\r\n",
         dates + "invalid value '1890s' for field CompositionYear on line 2"},
        // Lines that would otherwise lose data quietly: a line cut short (here by a
        // line break inside a value), one with a value too many, a key already
        // taken, text longer than its field, and UTF-8 beside a stray byte of the
        // Windows code page.
        {"3,Grieg,Holberg" + empty + "\r\n1054,OnlyComposer\r\n", administrator + "2 values for 22 fields on line 2"},
        {"3,Grieg,Holberg" + empty + "\r\n4,Sousa,Liberty\r\nBell" + empty + "\r\n",
         administrator + "3 values for 22 fields on line 2"},
        {"3,Grieg,Holberg" + empty + ",\r\n", administrator + "23 values for 22 fields on line 1"},
        {"3,Grieg,Holberg" + empty + "\r\n1,Holst,Again" + empty + "\r\n",
         administrator + "a key that another row already holds (SheetMusicMain.ReferenceNum) on line 2"},
        {"3,Grieg,Holberg" + empty + "\r\n4,Sousa," + QByteArray(150, 't') + empty + "\r\n",
         administrator + "a value longer than the 100 characters of field Title on line 2"},
        {"3,Dvo\xc5\x99\xc3\xa1k,Slavonic Dances" + empty + "\r\n4,Sm\xe9tana,Vltava" + empty + "\r\n",
         administrator + "a byte that is not UTF-8 in a file of UTF-8 text on line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        write("SheetMusicMain.txt", c.text);
        script.clear();
        script.answerFile(false);
        script.answerMessage(platform::mbNo);
        ImportTableFromText(titles, ",");
        EXPECT_EQ(script.messages(), (QStringList{"Does your text file include column titles?", c.message,
                                                  file + " was not imported to SheetMusicMain. Nothing was stored."}));
        EXPECT_EQ(libraryRows("select * from SheetMusicMain order by ReferenceNum", {"Title"}),
                  (QStringList{"Suite", "Nimrod"}));
    }

    // A file that is not there, and a table that is not there.
    script.clear();
    script.answerFile(true, importFolder + "/none.txt");
    script.answerMessage(platform::mbNo);
    ImportTableFromText(titles, ",");
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_TRUE(script.messages()[1].startsWith(failed + ". Please contact a system administrator.\n"));
    EXPECT_EQ(script.messages()[2], importFolder + "/none.txt was not imported to SheetMusicMain. Nothing was stored.");
    db::Table missing;
    missing.setDatabase(dm->dbTamblorMain);
    missing.setTableName("Missing");
    script.clear();
    script.answerFile(false);
    script.answerMessage(platform::mbNo);
    ImportTableFromText(missing, ",");
    EXPECT_EQ(script.messages(), (QStringList{"Does your text file include column titles?",
                                              importFolder + "/Missing.txt was not imported to Missing. Nothing was stored."}));
    EXPECT_EQ(titles.recordCount(), 2);
}

// The rows are stored before the table shows them: when the table cannot show
// them (here it was closed under the import), that failure is shown and the file
// is still reported imported, never as not stored.
TEST_F(TableImportTest, AFailureAfterTheRowsAreStoredStillReportsTheFileImported)
{
    db::Table& borrowers = *dm->tbBorrowers;
    borrowers.open();
    const QString file = write("Borrowers.txt", "7,Brandt,Ines,,,,,,,,,,,,,True\r\n");
    QTimer afterCommit;
    bool struck = false;
    QObject::connect(&afterCommit, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && p->value() == p->maximum()) {
                struck = true;
                borrowers.close();
                afterCommit.stop();
            }
    });
    afterCommit.start(0);
    script.answerFile(true, file);
    script.answerMessage(platform::mbNo);
    ImportTableFromText(borrowers, ",");
    ASSERT_TRUE(struck);
    EXPECT_EQ(script.messages(), (QStringList{"Does your text file include column titles?",
                                              "Cannot perform this operation on a closed data set",
                                              file + " imported to Borrowers"}));
    EXPECT_EQ(libraryRows("select * from Borrowers", {"BorrowerNum"}), QStringList{"7"});
}

class LookupImportTest : public TableImportTest {
protected:
    void fill(db::Table& table, const QList<QVariantList>& values)
    {
        table.open();
        for (const QVariantList& row : values) {
            table.append();
            for (int i = 0; i < row.size(); ++i) table.field(i).setValue(row[i]);
            table.post();
        }
    }

    // Another workstation of this library adds `composer` to the composer list.
    void addComposerElsewhere(const QString& composer)
    {
        auto child = startChildTest("LookupImportTest.DISABLED_AddComposer",
                                    {{"TAMBLOR_LIBRARY_FOLDER", path()}, {"TAMBLOR_COMPOSER", composer}});
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
    }
};

// Message boxes that take a while to be read: `whileShown` runs as each is shown.
class SlowlyReadDialogs : public platform::ScriptedDialogs {
public:
    std::function<void()> whileShown;
    int messageBox(platform::MsgType type, const QString& text, const QString& caption,
                   platform::MsgButtons buttons, platform::MsgButton defaultButton) override
    {
        if (whileShown) whileShown();
        return ScriptedDialogs::messageBox(type, text, caption, buttons, defaultButton);
    }
};

TEST_F(LookupImportTest, AppendsOnlyNewKeysAfterABackup)
{
    struct Case {
        QString component;
        QList<QVariantList> before;
        QByteArray text;
        QString sql;
        QStringList fields;
        QStringList expected;
    };
    const QList<Case> cases{
        {"tblkComposer", {{"Bach"}}, "Bach\r\n\"Mozart, W. A.\"\r\nElgar\r\nElgar\r\nbach\r\n",
         "select * from lkComposer order by Composer", {"Composer"}, {"Bach", "Elgar", "Mozart, W. A.", "bach"}},
        {"tblkPublisher", {{"Boosey"}}, "Boosey\r\n\"Schott \"\"Mainz\"\"\"\r\n",
         "select * from lkPublisher order by PublisherName", {"PublisherName"}, {"Boosey", "Schott \"Mainz\""}},
        {"tblkParts", {{10, "Strings", "Violin I", "Strings"}},
         "10,Strings,Violin II,Strings\r\n20,Strings,Viola,Strings\r\n20,Winds,Flute,Winds\r\n",
         "select * from lkParts order by SectionOrdering, Section", {"SectionOrdering", "Section", "PartName"},
         {"10|Strings|Violin I", "20|Strings|Viola", "20|Winds|Flute"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component.toStdString());
        auto* table = dm->findChild<db::Table*>(c.component);
        ASSERT_TRUE(table);
        fill(*table, c.before);
        const QString file = write(c.component + ".txt", c.text);
        script.clear();
        script.answerFile(false);
        const QString progress = progressTitleDuring([&] { ImportLookupFromText(c.component); });
        EXPECT_EQ(script.messages(), QStringList{"Imported data into " + c.component});
        EXPECT_EQ(libraryRows(c.sql, c.fields), c.expected);
        EXPECT_TRUE(table->isActive());
        EXPECT_EQ(progress, "Importing " + table->tableName());
        // The backup holds the list as it was before.
        EXPECT_EQ(libraryRows("select count(*) as N from " + c.component + "temp", {"N"}),
                  QStringList{QString::number(c.before.size())});
        EXPECT_TRUE(QFileInfo::exists(dm->DatabasePath + "/" + c.component + "temp.dat"));

        // The same file again adds nothing; the backup is taken afresh.
        script.clear();
        script.answerFile(true, file);
        ImportLookupFromText(c.component);
        EXPECT_EQ(libraryRows(c.sql, c.fields), c.expected);
        EXPECT_EQ(libraryRows("select count(*) as N from " + c.component + "temp", {"N"}),
                  QStringList{QString::number(c.expected.size())});
    }
}

TEST_F(LookupImportTest, AFailureRestoresTheListAndLeavesItClosed)
{
    fill(*dm->tblkParts, {{10, "Strings", "Violin I", "Strings"}});
    const QString failed = "ERROR: Failed on import of data into tblkParts :Cannot import parts.txt into table lkParts: ";
    const QList<std::pair<QByteArray, QString>> cases{
        {"20,Winds,Flute,Winds\r\nlast,Brass,Horn,Brass\r\n",
         failed + "invalid value 'last' for field SectionOrdering on line 2, Error Class = db::ConversionError"},
        {"20,Winds,Flute,Winds\r\n30,Brass,Horn\r\n",
         failed + "3 values for 4 fields on line 2, Error Class = db::ImportLineError"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        script.clear();
        script.answerFile(true, write("parts.txt", text));
        ImportLookupFromText("tblkParts");
        EXPECT_EQ(script.messages(), QStringList{message});
        EXPECT_FALSE(dm->tblkParts->isActive());
        EXPECT_EQ(libraryRows("select * from lkParts", {"PartName"}), QStringList{"Violin I"});
    }

    // A missing file and an unknown component stop before anything is copied.
    fill(*dm->tblkComposer, {{"Bach"}});
    script.clear();
    script.answerFile(false);
    ImportLookupFromText("tblkComposer");
    script.answerFile(false);
    ImportLookupFromText("tblkNothing");
    EXPECT_EQ(script.messages(),
              (QStringList{"ERROR: " + importFolder + "/tblkComposer.txt does not exist. Failed on import of data "
                                                      "into tblkComposer",
                           "ERROR: tblkNothing could not be located in the datamodule. Failed on import of data."}));
    EXPECT_FALSE(dm->tblkComposer->isActive());
    EXPECT_FALSE(QFileInfo::exists(dm->DatabasePath + "/tblkComposertemp.dat"));
    EXPECT_EQ(libraryRows("select * from lkComposer", {"Composer"}), QStringList{"Bach"});
}

} // namespace

// Run only as a child of the test below: another workstation of the library in
// TAMBLOR_LIBRARY_FOLDER that adds the composer TAMBLOR_COMPOSER.
TEST_F(LookupImportTest, DISABLED_AddComposer)
{
    platform::setProgramFilePath(qEnvironmentVariable("TAMBLOR_LIBRARY_FOLDER") + "/Tamblor");
    openModule();
    fill(*dm->tblkComposer, {{qEnvironmentVariable("TAMBLOR_COMPOSER")}});
}

// A failed import never takes the list back to its backup copy, which would lose
// what other workstations added since: one that failed before its commit changed
// nothing, and one whose rows were committed before a later failure takes out
// exactly those rows.
TEST_F(LookupImportTest, AFailureKeepsWhatOtherWorkstationsAddedMeanwhile)
{
    fill(*dm->tblkComposer, {{"Bach"}});
    dm->tblkComposer->close();
    const QString file = write("composers.txt", "Elgar\r\nMozart\r\n");
    write("bad.txt", "Elgar\r\nHolst,Gustav\r\n");
    const QString composers = "select * from lkComposer order by Composer";
    {
        SlowlyReadDialogs dialogs;
        dialogs.answerFile(true, importFolder + "/bad.txt");
        dialogs.whileShown = [this] { addComposerElsewhere("Holst"); };
        ImportLookupFromText("tblkComposer");
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"ERROR: Failed on import of data into tblkComposer :Cannot import bad.txt into table "
                              "lkComposer: 2 values for 1 field on line 2, Error Class = db::ImportLineError"});
    }
    EXPECT_EQ(libraryRows(composers, {"Composer"}), (QStringList{"Bach", "Holst"}));

    // The import commits; another workstation adds a composer; then the list's
    // window is closed under the import, whose refresh of it fails.
    QTimer afterCommit;
    bool struck = false;
    QObject::connect(&afterCommit, &QTimer::timeout, [&] {
        QProgressDialog* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ImportProgress") progress = qobject_cast<QProgressDialog*>(w);
        if (struck || !progress || progress->value() != progress->maximum()) return;
        struck = true;
        addComposerElsewhere("Sousa");
        dm->tblkComposer->close();
    });
    afterCommit.start(0);
    script.clear();
    script.answerFile(true, file);
    ImportLookupFromText("tblkComposer");
    ASSERT_TRUE(struck);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].startsWith("ERROR: Failed on import of data into tblkComposer :"))
        << script.messages()[0].toStdString();
    EXPECT_EQ(libraryRows(composers, {"Composer"}), (QStringList{"Bach", "Holst", "Sousa"}));
    EXPECT_FALSE(dm->tblkComposer->isActive());
}
