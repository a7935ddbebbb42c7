/*
 * Tests the catalogue window's two master-list exports, To Text and To Excel, over the sample
 * library. Each export takes its path from a queued file-dialog answer and writes that file. A
 * path inside a folder that does not exist ends in exactly one message naming the path, the window
 * stays shown and the master-list query is left inactive.
 */
#include "CatalogueWindowFixture.h"
#include "dbengine/Query.h"

#include <QFile>

namespace {

// The sample library's catalogue window and its two master-list exports.
class TfrmMusicMainExportsTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        openLibrary();
        open();
    }

    // Reads the whole file, or gives an empty array when it cannot be opened, so a missing export
    // fails the content checks below instead of stopping the test.
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(TfrmMusicMainExportsTest, ToTextAndToExcelWriteTheChosenFiles)
{
    // answerFile queues the answer for the next file dialog, so it has to be set before the
    // trigger that opens that dialog, one answer per export.
    script.answerFile(true, path("list.txt"));
    trigger("oText1");
    script.answerFile(true, path("list.xls"));
    trigger("oExcel1");

    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().join("\n").toStdString();
    const QList<QByteArray> lines = contents(path("list.txt")).split('\n');
    EXPECT_TRUE(lines.first().startsWith("Rental,Composer,Title,GeneralInstrumentation,MissingParts,"));
    EXPECT_EQ(lines.size() - 2, dm->tbSheetMusicMain->recordCount());   // the title line and the final line end
    // Only the Excel file's first eight bytes are compared, against a fixed header, since its
    // content beyond that is not read.
    EXPECT_TRUE(contents(path("list.xls")).startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
}

TEST_F(TfrmMusicMainExportsTest, AFileThatCannotBeWrittenIsShownAndTheWindowStays)
{
    script.answerFile(true, path("missing-folder/list.txt"));
    trigger("oText1");
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.lastMessage().contains("missing-folder/list.txt")) << script.lastMessage().toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(dm->qrySheetMusicMain->isActive());
}

} // namespace
