/*
 * Checks what the catalogue templates print: one title's complete listing, folder labels, part
 * labels and their mail-merge data file, and the windowed reading of a result table. Each test
 * fills the library with titles and parts and builds a result table. That happens either through
 * the data module's builders or row by row. The test then generates a report and inspects the text
 * items it placed, by component name, with their pages and rectangles. A report keeps its
 * generated document until reset, so a report is reset before it is generated again.
 */
#include "reports/ReportsFixture.h"

#include <QDate>
#include <QMultiMap>
#include <QRegularExpression>

namespace {

using rpt::TextItem;

class CatalogueTemplatesTest : public ReportsFixture {
protected:
    // The texts the full listing prints for title `ref`, by component name.
    QMultiMap<QString, QString> listingOf(int ref)
    {
        // Builds the result tables for title `ref` alone, so the listing generated next covers
        // just that title.
        BuildThisTitleResults(*dm, "Complete Listing", ref);
        QMultiMap<QString, QString> texts;
        // A multimap keeps every text of a component, so components repeated per part or per
        // publisher group can be counted through values().size().
        for (const rpt::Page& page : reports->rptListing.generate().pages)
            for (const TextItem& t : page.texts)
                texts.insert(t.component, t.text);
        reports->rptListing.reset();
        return texts;
    }

    // Labels result rows: title, part, catalogue number, publisher, copy number.
    void buildLabelsResult(const QList<QVariantList>& rows)
    {
        // No row has a negative reference number, so the select returns nothing. It only gives the
        // result table its five columns and their names, through the aliases, in the order the
        // rows below fill by position.
        dm->BuildResult(*dm->qrySheetMusicMain,
                        {"select Title, Title as Part, CatalogNum, Composer as Publisher, ReferenceNum as CopyNum",
                         "from SheetMusicMain where ReferenceNum < 0"},
                        "SheetMusicDetailLabelsResult", {}, dm->tbSheetMusicDetailLabelsResult);
        dm->tbSheetMusicDetailLabelsResult->open();
        for (const QVariantList& row : rows) {
            dm->tbSheetMusicDetailLabelsResult->append();
            for (int i = 0; i < row.size(); ++i)
                dm->tbSheetMusicDetailLabelsResult->field(i).setValue(row[i]);
            dm->tbSheetMusicDetailLabelsResult->post();
        }
        dm->tbSheetMusicDetailLabelsResult->close();
    }

    // Collects every text item of `component` in page order. When `pages` is given, it receives
    // each item's page number at the same index.
    static QList<TextItem> textsOf(const rpt::PageDocument& doc, const QString& component, QList<int>* pages = nullptr)
    {
        QList<TextItem> out;
        for (const rpt::Page& page : doc.pages)
            for (const TextItem& t : page.texts)
                if (t.component == component) {
                    out << t;
                    if (pages) *pages << page.number;
                }
        return out;
    }
};

TEST_F(CatalogueTemplatesTest, ListingHidesTheLinesOfEmptyFields)
{
    const QDate d(2024, 3, 1);
    // Title fields used here: reference, composer, title and rental flag; arranged, edited and
    // transcribed by at positions 4 to 6; notes at 8; rental date at 9. Title 4 leaves its rental
    // flag null.
    addTitles({
        {1, "Elgar", "Owned, arranged", false, "Arr A", {}, {}, {}, {}},
        {2, "Holst", "No contributors, no notes", false},
        {3, "Ravel", "Rental flag set", true, {}, {}, "Tr T", {}, "Some notes", d},
        {4, "Bizet", "Rental flag null", {}, {}, "Ed E", {}, {}, {}, d},
    });
    // Title 1 gets three parts under two publishers, one under Novello and two under Boosey, which
    // the counts below rely on.
    addParts({{1, "Novello", "Flute", 2, 0, 10}, {1, "Boosey", "Oboe", 1, 1, 20}, {1, "Boosey", "Horn in F", 4, 0, 30}});

    auto t1 = listingOf(1);
    EXPECT_FALSE(t1.contains("lblRental"));
    EXPECT_EQ(t1.values("dbtxtArrangedBy"), QStringList{"Arr A"});
    EXPECT_FALSE(t1.contains("lblTranscribedBy"));
    EXPECT_FALSE(t1.contains("lblNotes"));
    EXPECT_TRUE(t1.contains("lblStyle"));
    EXPECT_TRUE(t1.contains("lblCatalogNum"));
    // Parts grouped by publisher, each group with its own captions.
    EXPECT_EQ(t1.values("dbtxtPublisher").size(), 2);
    // One lblNumOfCopiesMissing caption per publisher group gives two, against three part lines.
    EXPECT_EQ(t1.values("lblNumOfCopiesMissing").size(), 2);
    EXPECT_EQ(t1.values("dbtxtPart").size(), 3);

    auto t2 = listingOf(2);
    // With no parts and no contributors, the part lines and their caption vanish along with the
    // empty contributor and notes lines.
    for (const char* hidden : {"lblRental", "lblArrangedBy", "lblTranscribedBy", "lblNotes", "dbtxtPart", "lblPart"})
        EXPECT_FALSE(t2.contains(hidden)) << hidden;
    EXPECT_EQ(t2.values("dbtxtTitle"), QStringList{"No contributors, no notes"});

    auto t3 = listingOf(3);
    EXPECT_EQ(t3.values("dbtxtRental"), QStringList{"Yes"});
    // The rental date prints as month/day/year without leading zeros.
    EXPECT_EQ(t3.values("dbtxtRentalDate"), QStringList{"3/1/2024"});
    EXPECT_EQ(t3.values("dbtxtTranscribedBy"), QStringList{"Tr T"});
    EXPECT_FALSE(t3.contains("lblArrangedBy"));
    EXPECT_EQ(t3.values("dbmNotes"), QStringList{"Some notes"});

    auto t4 = listingOf(4);
    // A null rental flag prints "No", the same as false.
    EXPECT_EQ(t4.values("dbtxtRental"), QStringList{"No"});
    EXPECT_EQ(t4.values("dbtxtEditedBy"), QStringList{"Ed E"});
}

TEST_F(CatalogueTemplatesTest, ArrangedLineMovesUpIntoTheRentalLinesPlace)
{
    const QDate d(2024, 3, 1);
    addTitles({{1, "Elgar", "Owned", false, "Arr A"}, {2, "Elgar", "Rented", true, "Arr A", {}, {}, {}, {}, d}});
    // listingOf builds title `ref`'s results but keeps no rectangles, so the report is generated
    // again here. A component that printed nothing gives -1.
    auto top = [this](int ref, const QString& component) {
        listingOf(ref);
        const auto& doc = reports->rptListing.generate();
        const auto texts = textsOf(doc, component);
        reports->rptListing.reset();
        return texts.isEmpty() ? -1 : texts.first().rect.top();
    };
    // Title 1 has no rental line, so its arranged line must sit where title 2 prints its rental
    // caption.
    EXPECT_EQ(top(1, "lblArrangedBy"), top(2, "lblRental"));
}

TEST_F(CatalogueTemplatesTest, LongNotesPrintWholeAndContinueOnTheNextPage)
{
    QString notes;
    // Appends "note0 ", "note1 " and so on until the text reaches 20000 characters, then cuts it
    // to 20000 and trims the end.
    for (int i = 0; notes.size() < 20000; ++i)
        notes += QString("note%1 ").arg(i);
    notes = notes.left(20000).trimmed();
    addTitles({{1, "Elgar", "Long notes", false, {}, {}, {}, {}, notes}, {2, "Holst", "Next title"}});
    addParts({{1, "Novello", "Flute", 2, 0, 10}});
    buildListingResults();

    rpt::Report& r = reports->rptListing;
    r.deviceType = "PDFFile";
    r.showPrintDialog = false;
    r.textFileName = dm->ResultsPath + "/long.pdf";
    r.print();
    const QStringList pages = pdfText(r.textFileName).split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    QString printed;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pages[i].contains(QString("Page %1 of %2").arg(i + 1).arg(pages.size())));
        // The notes stay above the footer: nothing follows the page description.
        EXPECT_TRUE(pages[i].section(QString("Page %1 of").arg(i + 1), 1).section('\n', 1).trimmed().isEmpty());
        printed += pages[i];
    }
    // Every word of the notes, in order.
    const QStringList words = printed.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts).filter(QRegularExpression("^note\\d+$"));
    EXPECT_EQ(words.join(' ').toStdString(), notes.toStdString());
    EXPECT_TRUE(printed.contains("Flute"));
    EXPECT_TRUE(printed.contains("Next title"));
}

TEST_F(CatalogueTemplatesTest, FolderLabelsFillColumnsTopToBottomThirtyToASheet)
{
    workingSession().LibraryTitle = "Riverside Community Orchestra";
    QList<Title> titles;
    for (int i = 1; i <= 31; ++i)
        titles << Title{i, QString("Composer %1").arg(i, 2, 10, QChar('0')), "Work"};
    addTitles(titles);
    dm->BuildResult(*dm->qrySheetMusicMain, {"select * from SheetMusicMain order by ReferenceNum"},
                    "SheetMusicMainResult", {}, dm->tbSheetMusicMainResult);

    const auto& doc = reports->rptLabelsFolders.generate();
    QList<int> pages;
    const auto catalog = textsOf(doc, "ppdbtxtCatalogNum", &pages);
    ASSERT_EQ(catalog.size(), 31);
    struct Slot { int label; int page; int column; int row; };
    // Label n sits on page (n-1)/30+1, column ((n-1)%30)/10 and row (n-1)%10. Label 11 gives page
    // 1, column 1, row 0; label 31 opens page 2 at column 0, row 0.
    const Slot cases[] = {{1, 1, 0, 0}, {10, 1, 0, 9}, {11, 1, 1, 0}, {30, 1, 2, 9}, {31, 2, 0, 0}};
    const int lefts[] = {4826, 74676, 144526};
    for (const Slot& s : cases) {
        SCOPED_TRACE(s.label);
        const TextItem& t = catalog[s.label - 1];
        EXPECT_EQ(t.text, QString("C-%1").arg(s.label));
        EXPECT_EQ(pages[s.label - 1], s.page);
        EXPECT_EQ(t.rect.left(), lefts[s.column] + 1588);
        // Rows step by 25400. Row 9 expects 12700 + 9 × 25400 + 20638 = 261938.
        EXPECT_EQ(t.rect.top(), 12700 + s.row * 25400 + 20638);
    }
    const auto groups = textsOf(doc, "ppdbtxtGrouName");
    ASSERT_EQ(groups.size(), 31);
    for (const TextItem& t : groups)
        EXPECT_EQ(t.text, "Riverside Community Orchestra");
}

TEST_F(CatalogueTemplatesTest, PartLabelsAndDataFileCarryTheLibraryTitle)
{
    workingSession().LibraryTitle = "Riverside Community Orchestra";
    buildLabelsResult({{"Enigma", "Flute", "C-1", "Novello", 1}, {"Enigma", "Flute", "C-1", "Novello", 2}});
    for (auto [report, component] : {std::pair{&reports->rptLabelsParts, "ppdbtxtGroupName"},
                                     std::pair{&reports->rptLabels4MailMerge, "lblGroupName"}}) {
        SCOPED_TRACE(component);
        const auto& doc = report->generate();
        const auto groups = textsOf(doc, component);
        ASSERT_EQ(groups.size(), 2);
        for (const TextItem& t : groups)
            EXPECT_EQ(t.text, "Riverside Community Orchestra");
        EXPECT_EQ(textsOf(doc, "ppdbtxtCopyNum").size(), 2);
        report->reset();
    }
    // The data file heads its six columns once.
    const auto& doc = reports->rptLabels4MailMerge.generate();
    EXPECT_EQ(textsOf(doc, "lblHeadGroupName").first().text, "Group Name");
    EXPECT_EQ(textsOf(doc, "lblHeadCopyNum").first().text, "Copy #");
}

} // namespace

TEST_F(CatalogueTemplatesTest, ResultTableReadsInWindowsWhereverTheReportLooks)
{
    // More rows than a few windows hold: read on, looked back across a window's
    // edge as at a group break, jumped back to the start as a rolled-back group does.
    QList<QVariantList> rows;
    // The publisher changes every 100 rows, so row 1099 reads "Publisher 10".
    for (int i = 0; i < 1100; ++i)
        rows.append({QStringLiteral("Title %1").arg(i), QStringLiteral("Part %1").arg(i), QStringLiteral("C-%1").arg(i),
                     QStringLiteral("Publisher %1").arg(i / 100), i});
    buildLabelsResult(rows);
    ResultTableSource source(dm->tbSheetMusicDetailLabelsResult);
    source.open();
    ASSERT_EQ(source.rowCount(), 1100);
    // The lower-case "part" must find the Part column, so this lookup ignores case.
    const int part = source.fieldIndex("part");
    const int copy = source.fieldIndex("CopyNum");
    for (int r = 0; r < 1100; ++r) {
        ASSERT_EQ(source.value(r, part).toString(), QStringLiteral("Part %1").arg(r));
        // Reading row r-1 after row r steps back one row each time, including across every window
        // edge.
        if (r > 0)
            ASSERT_EQ(source.value(r - 1, copy).toInt(), r - 1);
    }
    // The pairs 255 and 256, and 511 and 512, sit on either side of power-of-two row numbers.
    for (int r : {0, 1099, 511, 512, 3, 1024, 255, 256})
        EXPECT_EQ(source.value(r, copy).toInt(), r);
    EXPECT_TRUE(source.value(1100, part).isNull());
    EXPECT_EQ(source.fieldIndex("Missing"), -1);
    // Only the fields asked for are read: a field asked for later, in a window
    // or in runs fetched ahead, is read with them again.
    EXPECT_EQ(source.value(1099, source.fieldIndex("Publisher")).toString(), "Publisher 10");
    // Asks ahead for the runs {700, 3} and {10, 2}. The reads below fall inside them and include
    // fields not yet read there.
    source.prefetch({{700, 3}, {10, 2}});
    EXPECT_EQ(source.value(701, part).toString(), "Part 701");
    EXPECT_EQ(source.value(11, source.fieldIndex("Title")).toString(), "Title 11");
    EXPECT_EQ(source.value(702, copy).toInt(), 702);
    EXPECT_EQ(source.value(10, source.fieldIndex("Publisher")).toString(), "Publisher 0");
    source.close();
    EXPECT_FALSE(source.isOpen());
    EXPECT_EQ(source.rowCount(), 0);
}
