/*
 * Lays out the full and abbreviated listing templates of CatalogueReports on the title result
 * pipeline. listingFrame gives both the same page, the same wrapping report-title band and the
 * same footer; captioned places a bold right-aligned caption just left of each value. The full
 * listing stacks optional lines that move up over hidden ones. It adds a subreport of parts
 * grouped by publisher, tied to the title pipeline by ReferenceNum. The abbreviated listing prints
 * fixed rows in a single region.
 */
#include "reports/CatalogueReports.h"

#include "data/TdmTamblorMain.h"
#include "reports/ReportRun.h"

using namespace rpt;
using namespace catalogue_layout;

namespace {

// Width of every full-width region and rule; the footer's page number also ends exactly here
// (123200 + 80000).
constexpr Length BandWidth = 203200;
constexpr Length LineHeight = 4233;     // one line of Arial 9
constexpr Length LargeHeight = 5100;    // one line of Arial 11
constexpr Length LeftValue = 37000;
constexpr Length MiddleValue = 102000;
constexpr Length RightValue = 147000;
constexpr Length CaptionGap = 2500;

// A line of the listing: a region across the band that moves up over a hidden
// line above it.
Region& listingLine(Band& band, const QString& name, Length top, Component* below)
{
    // The line is 4833 high (LineHeight + 600), a little more than one Arial 9 line.
    Region& r = band.addRegion(name, {0, top, BandWidth, LineHeight + 600});
    r.shiftBelow = below;
    return r;
}

} // namespace

namespace catalogue_layout {

DataText& captioned(Container& line, const QString& name, const QString& caption, Pipeline* pipeline,
                    const QString& field, Length valueLeft, Length valueWidth, Length top, double pointSize,
                    bool valueBoldItalic)
{
    // Point sizes above 9 take the taller 5100 line; 9 and below take 4233.
    const Length height = pointSize > 9 ? LargeHeight : LineHeight;
    const Length captionWidth = 30000;
    // The caption's right edge sits CaptionGap before the value: for a value at 37000, the
    // 30000-wide caption spans 4500 to 34500.
    Label& label = line.addLabel("lbl" + name, caption, {valueLeft - CaptionGap - captionWidth, top, captionWidth, height});
    label.setFont("Arial", pointSize, true).setAlign(Align::Right);
    label.autoSize = true;   // a long caption grows leftwards, still ending before its value
    DataText& value = line.addDataText("dbtxt" + name, pipeline, field, {valueLeft, top, valueWidth, height});
    // Bold and italic both follow valueBoldItalic, so the composer and title values print bold
    // italic at 11 points.
    value.setFont("Arial", pointSize, valueBoldItalic, valueBoldItalic);
    return value;
}

void listingFrame(Report& report, Pipeline* titles, double titlePoints, Length titleLeft, Length titleWidth)
{
    report.page = PageSetup::letter();
    report.page.setMargins(12700, 12700, 6350, 6350);
    report.noDataBehaviours = ndBlankPage;
    report.onNoData = ReportsNoData;
    report.onPrintDialogClose = ReportsPrintDialogClose;

    report.title.height = 20373;
    report.title.growing = true;
    // A growing title band with a stretching, wrapping title text lets a long RptTitle take more
    // lines instead of being cut.
    DataText& title = report.title.addDataText("dbtxtRptTitle", titles, "RptTitle", {titleLeft, 2000, titleWidth, 8000});
    title.setFont("Times New Roman", titlePoints, true, true).setColor(Navy).setAlign(Align::Center);
    title.wordWrap = true;
    title.stretch = true;

    report.detail.growing = true;
    report.detail.addLine("lnTitle", {0, 300, 200555, 1000}, 1.5, Navy);

    report.pageFooter.height = 6350;
    report.pageFooter.addSystemVariable("sysPrintDate", SystemValue::PrintDateTime, {0, 500, 70000, 4000})
        .setFont("Times New Roman", 9)
        .setColor(Navy);
    report.pageFooter.addSystemVariable("sysPage", SystemValue::PageNofM, {123200, 500, 80000, 4000})
        .setFont("Times New Roman", 9)
        .setColor(Navy)
        .setAlign(Align::Right);
    report.pageFooter.addLine("lnFooter", {0, 5500, BandWidth, 800}, 1.5, Qt::gray);
}

Region& composerAndTitle(Band& detail, Pipeline* titles, Length height)
{
    // Stretch lets the region grow when the title text wraps.
    Region& main = detail.addRegion("regMain", {0, 1500, BandWidth, height});
    main.stretch = true;
    captioned(main, "Composer", "Composer:", titles, "Composer", LeftValue, 150000, 300, 11, true);
    DataText& title = captioned(main, "Title", "Title:", titles, "Title", LeftValue, 152929, 5600, 11, true);
    title.wordWrap = true;
    title.stretch = true;
    return main;
}

// Only the exact text "True" prints Yes; anything else, an empty value included, prints No.
void rentalYesNo(TextComponent&, QString& value) { value = value == QLatin1String("True") ? "Yes" : "No"; }

} // namespace catalogue_layout

void CatalogueReports::buildListing()
{
    Report& r = rptListing;
    Pipeline* t = &plSheetMusicMainResult;
    listingFrame(r, t, 14, 7408, 191347);
    Band& d = r.detail;

    // The 20000-high region holds the composer at 300, the title at 5600 and line3 at 11000.
    Region& main = composerAndTitle(d, t, 20000);
    Region& line3 = main.addRegion("regLine3", {0, 11000, BandWidth, 2 * LineHeight + 1500});
    // Tied below the title text, so the catalog row moves down when the title grows.
    line3.shiftBelow = main.find("dbtxtTitle");
    captioned(line3, "CatalogNum", "Catalog #:", t, "CatalogNum", LeftValue, 30000);
    captioned(line3, "CompositionYear", "Composition Year:", t, "CompositionYear", MiddleValue, 20000);
    captioned(line3, "Nationality", "Nationality:", t, "Nationality", RightValue, 50000);
    // Second row of line3, at 5133 (LineHeight + 900) under the composition year; the region is
    // 9966 high (2 × 4233 + 1500) to hold both rows.
    captioned(line3, "LastDatePerformed", "Last performed:", t, "LastDatePerformed", MiddleValue, 30000,
              LineHeight + 900);

    // Each optional line is chained below the previous one, starting from the main region, at tops
    // 22000, 27000, 32000, 37000 and 42000, 5000 apart.
    Region& rental = listingLine(d, "regRental", 22000, &main);
    captioned(rental, "Rental", "Rental?:", t, "Rental", LeftValue, 20000).onGetText = rentalYesNo;
    captioned(rental, "RentalDate", "Rental Date:", t, "RentalDate", 88000, 30000);
    captioned(rental, "DueDate", "Due Date:", t, "DueDate", RightValue, 30000);
    // Hidden only when both dates are null; one date alone shows the whole line, Rental flag
    // included.
    rental.onPrint = [t](Component& c) { c.visible = !(t->isNull("RentalDate") && t->isNull("DueDate")); };

    Region& arranged = listingLine(d, "regArrangedBy", 27000, &rental);
    captioned(arranged, "ArrangedBy", "Arranged by:", t, "ArrangedBy", LeftValue, 60000);
    captioned(arranged, "EditedBy", "Edited by:", t, "EditedBy", RightValue, 50000);
    arranged.onPrint = [t](Component& c) { c.visible = !(t->isNull("ArrangedBy") && t->isNull("EditedBy")); };

    Region& transcribed = listingLine(d, "regTranscribedBy", 32000, &arranged);
    captioned(transcribed, "TranscribedBy", "Transcribed by:", t, "TranscribedBy", LeftValue, 60000);
    captioned(transcribed, "RevisedBy", "Revised by:", t, "RevisedBy", RightValue, 50000);
    transcribed.onPrint = [t](Component& c) { c.visible = !(t->isNull("TranscribedBy") && t->isNull("RevisedBy")); };

    // Unlike its neighbours, this line has no visibility rule.
    Region& style = listingLine(d, "regStyle", 37000, &transcribed);
    captioned(style, "Style", "Style:", t, "Style", LeftValue, 60000);
    captioned(style, "Genre", "Genre:", t, "Genre", RightValue, 50000);

    Region& notes = listingLine(d, "regNotes", 42000, &style);
    notes.stretch = true;
    notes.addLabel("lblNotes", "Notes:", {LeftValue - CaptionGap - 30000, 300, 30000, LineHeight})
        .setFont("Arial", 9, true)
        .setAlign(Align::Right);
    notes.addMemo("dbmNotes", t, "Notes", {LeftValue, 300, 162772, LineHeight}).setFont("Arial", 9);
    // The Notes caption and memo are hidden together when the field is null; stretch lets a long
    // memo grow the line.
    notes.onPrint = [t](Component& c) { c.visible = !t->isNull("Notes"); };
    // The band's 52000 covers the subreport's 47500 top plus its 4000 height, with 500 to spare.
    d.height = 52000;

    // The parts of the current title, grouped by publisher.
    plSheetMusicDetailResult.setMaster(t, "ReferenceNum", "ReferenceNum");
    Pipeline* p = &plSheetMusicDetailResult;
    // The subreport reads the part pipeline, which the master link narrows to the current title's
    // ReferenceNum. It shifts below the notes, so a long note pushes the parts down.
    SubReport& sub = d.addSubReport("subParts", p, {0, 47500, BandWidth, 4000});
    sub.shiftBelow = &notes;
    // The part statements order by ReferenceNum, publisher and section ordering, so each title's
    // rows of one publisher arrive together under one header.
    Group& publisher = sub.report.addGroup("Publisher");
    Band& head = publisher.header;
    head.height = 14393;
    head.addLine("lnPublisherTop", {0, 300, BandWidth, 600}, 1, Navy);
    head.addLabel("lblPublisher", "Publisher:", {2000, 1500, 20000, LineHeight})
        .setFont("Times New Roman", 9, true)
        .setColor(Navy);
    head.addDataText("dbtxtPublisher", p, "Publisher", {23000, 1500, 120000, LineHeight})
        .setFont("Times New Roman", 9, true)
        .setColor(Navy);
    // The header captions share their left and width with the detail values below (15346, 111919,
    // 140494), so each heading sits over its column.
    head.addLabel("lblPart", "Part", {15346, 7000, 93663, LineHeight}).setFont("Times New Roman", 9, true, true).setColor(Navy);
    head.addLabel("lblNumOfCopies", "# of Copies", {111919, 7000, 24606, LineHeight})
        .setFont("Times New Roman", 9, true, true)
        .setColor(Navy)
        .setAlign(Align::Right);
    head.addLabel("lblNumOfCopiesMissing", "# of Copies Missing", {140494, 7000, 37571, LineHeight})
        .setFont("Times New Roman", 9, true, true)
        .setColor(Navy)
        .setAlign(Align::Right);
    head.addLine("lnPublisherBottom", {0, 12500, BandWidth, 600}, 1, Navy);
    Band& part = sub.report.detail;
    part.height = 4657;
    part.addDataText("dbtxtPart", p, "Part", {15346, 200, 93663, LineHeight}).setFont("Arial", 9);
    part.addDataText("dbtxtNumOfCopies", p, "NumOfCopies", {111919, 200, 24606, LineHeight})
        .setFont("Arial", 9)
        .setAlign(Align::Right);
    part.addDataText("dbtxtNumOfCopiesMissing", p, "NumOfCopiesMissing", {140494, 200, 37571, LineHeight})
        .setFont("Arial", 9)
        .setAlign(Align::Right);
}

void CatalogueReports::buildAbbrevListing()
{
    Report& r = rptAbbrevListing;
    Pipeline* t = &plSheetMusicMainResult;
    listingFrame(r, t, 16, 27781, 158750);
    // Rows at 300, 5600, 11000 and 15800. The 24000 band holds the region's 1500 top plus its
    // 22000 height, with 500 to spare.
    Region& block = r.detail.addRegion("regMain", {0, 1500, BandWidth, 22000});
    block.stretch = true;
    captioned(block, "Composer", "Composer:", t, "Composer", LeftValue, 150000, 300, 11, true);
    captioned(block, "Title", "Title:", t, "Title", LeftValue, 152929, 5600, 11, true);
    captioned(block, "CatalogNum", "Catalog #:", t, "CatalogNum", LeftValue, 30000, 11000);
    // General Instrumentation starts at MiddleValue and ends at 202000, just inside BandWidth.
    captioned(block, "GeneralInstrumentation", "General Instrumentation:", t, "GeneralInstrumentation", MiddleValue,
              100000, 11000);
    captioned(block, "Rental", "Rental?:", t, "Rental", LeftValue, 20000, 15800).onGetText = rentalYesNo;
    captioned(block, "RentalDate", "Rental Date:", t, "RentalDate", 88000, 30000, 15800);
    captioned(block, "DueDate", "Due Date:", t, "DueDate", RightValue, 30000, 15800);
    r.detail.height = 24000;
}
