/*
 * Lays out the label and mail-merge templates of CatalogueReports, and the constructor builds
 * every template at once. The folder and part labels share one sheet layout and read the title and
 * labels result pipelines. The two mail-merge files share mergeSheet, which turns a list of
 * columns into a heading row and one detail line. Group-name texts take the session's library
 * title at print time instead of a field.
 */
#include "reports/CatalogueReports.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "data/WorkingSession.h"
#include "reports/ReportRun.h"

using namespace rpt;

namespace {

// Every label carries the library's title where its group-name text stands.
void libraryTitle(TextComponent&, QString& text) { text = workingSession().LibraryTitle; }

// Letter sheets from the manual feed, three columns of ten labels 66802 wide and
// 25400 high, the first column filled top to bottom before the next.
void labelSheet(Report& report)
{
    report.page = PageSetup::letter();
    report.page.setMargins(12700, 6350, 4826, 0);
    report.page.paperSource = PaperSource::ManualFeed;
    // The column lefts step by 69850 (74676 - 4826), so each 66802-wide label is followed by a gap
    // of 3048.
    report.setColumns({4826, 74676, 144526}, 66802);
    report.detail.height = 25400;
    report.noDataBehaviours = ndMessage | ndBlankPage;
    report.onNoData = ReportsNoData;
    report.onPrintDialogClose = ReportsPrintDialogClose;
}

// Sets Arial 8 and hands the same text back, so a caller can set wordWrap or other properties on
// the result in one statement.
TextComponent& arial8(TextComponent& text, bool bold = false) { return text.setFont("Arial", 8, bold); }

} // namespace

void CatalogueReports::buildLabelsFolders()
{
    Report& r = rptLabelsFolders;
    Pipeline* t = &plSheetMusicMainResult;
    labelSheet(r);
    r.caption = QStringLiteral("Folder Labels");
    Band& d = r.detail;
    // No field is bound here; the text comes only from onGetText.
    DataText& group = d.addDataText("ppdbtxtGrouName", t, {}, {1588, 529, 62177, 7366});
    arial8(group).wordWrap = true;
    group.onGetText = libraryTitle;
    arial8(d.addDataText("ppdbtxtComposer", t, "Composer", {1588, 8467, 62177, 3600}), true);
    arial8(d.addDataText("ppdbtxtTitle", t, "Title", {1588, 12171, 56092, 7366})).wordWrap = true;
    arial8(d.addDataText("ppdbtxtCatalogNum", t, "CatalogNum", {1588, 20638, 62177, 3600}), true);
}

void CatalogueReports::buildLabelsParts()
{
    Report& r = rptLabelsParts;
    Pipeline* l = &plSheetMusicDetailLabelsResult;
    labelSheet(r);
    r.caption = QStringLiteral("Part Labels");
    // The region sits 212 in from the label's corner, and each child subtracts 212 from its
    // position. For example, the group name still lands 1905 across and 1482 down from the label's
    // corner.
    Region& label = r.detail.addRegion("regLabel", {212, 212, 66252, 24765});
    DataText& group = label.addDataText("ppdbtxtGroupName", l, {}, {1905 - 212, 1482 - 212, 63236, 3600});
    arial8(group);
    group.onGetText = libraryTitle;
    arial8(label.addDataText("ppdbtxtTitle", l, "Title", {1905 - 212, 9313 - 212, 62971, 3600}));
    arial8(label.addDataText("ppdbtxtPart", l, "Part", {2117 - 212, 16722 - 212, 44000, 3600}), true);
    arial8(label.addDataText("ppdbtxtCopyNum", l, "CopyNum", {46567 - 212, 16722 - 212, 17145, 3600}), true);
    arial8(label.addDataText("ppdbtxtCatalogNum", l, "CatalogNum", {1905 - 212, 20532 - 212, 23000, 3600}));
    // Publisher is the one text at 6 points and not bold, so its font is set directly rather than
    // through arial8.
    label.addDataText("ppdbtxtPublisher", l, "Publisher", {25400 - 212, 20955 - 212, 40000, 3000}).setFont("Arial", 6);
}

namespace {

// One column of a mail-merge data file; without a field it holds the library title.
struct MergeColumn {
    const char* caption;
    const char* name;
    const char* field;
    Length left;
    Length width;
    Align align = Align::Left;
    // Point size of the value; every heading stays at 8 through arial8.
    double points = 8;
};

// A data file for mail merge: landscape Letter, the captions once at the top,
// then one line per row of `rows`. No no-data message: an empty result gives a
// blank page.
void mergeSheet(Report& r, Pipeline* rows, std::initializer_list<MergeColumn> columns)
{
    r.page = PageSetup::letter(Orientation::Landscape);
    r.page.setMargins(6350, 6350, 6350, 6350);
    r.noDataBehaviours = ndBlankPage;
    r.onPrintDialogClose = ReportsPrintDialogClose;
    r.title.height = 10372;
    r.detail.height = 14817;
    Region& line = r.detail.addRegion("regDetail", {0, 0, 264000, 14817});
    for (const MergeColumn& c : columns) {
        // Heading names come from the field, or "GroupName" for the field-less column, so the
        // title column's heading is lblHeadTitle.
        arial8(r.title.addLabel(QString("lblHead%1").arg(c.field ? c.field : "GroupName"), c.caption,
                                {c.left, 5080, c.width, 3600}));
        const QRect box{c.left, 500, c.width, 3600};
        // A field column binds to `rows`. A field-less one is a label whose own name is its
        // starting text, replaced by the library title when printed.
        TextComponent& text = c.field ? static_cast<TextComponent&>(line.addDataText(c.name, rows, c.field, box))
                                      : static_cast<TextComponent&>(line.addLabel(c.name, c.name, box));
        text.setFont("Arial", c.points).setAlign(c.align);
        // Only left-aligned columns wrap; the right-aligned Copy # column stays on one line.
        text.wordWrap = c.align == Align::Left;
        if (!c.field)
            text.onGetText = libraryTitle;
    }
}

} // namespace

void CatalogueReports::buildLabels4MailMerge()
{
    mergeSheet(rptLabels4MailMerge, &plSheetMusicDetailLabelsResult,
               {
                   {"Group Name", "lblGroupName", nullptr, 2117, 30057},
                   {"Title", "ppdbtxtTitle", "Title", 34290, 61383},
                   {"Part", "ppdbtxtPart", "Part", 96944, 47837},
                   {"Copy #", "ppdbtxtCopyNum", "CopyNum", 145839, 15663, Align::Right},
                   {"Catalog #", "ppdbtxtCatalogNum", "CatalogNum", 164254, 23072},
                   {"Publisher", "ppdbtxtPublisher", "Publisher", 188807, 74083, Align::Left, 6},
               });
}

void CatalogueReports::buildTitles4MailMerge()
{
    mergeSheet(rptTitles4MailMerge, &plSheetMusicMainResult,
               {
                   {"Group Name", "lblGroupName", nullptr, 2117, 30057},
                   {"Composer", "ppdbtxtComposer", "Composer", 34290, 61383},
                   {"Title", "ppdbtxtTitle", "Title", 96944, 90000},
                   {"Catalog #", "ppdbtxtCatalogNum", "CatalogNum", 188807, 23072},
               });
}

CatalogueReports::CatalogueReports(TdmTamblorMain& dm)
    : mainResult(dm.tbSheetMusicMainResult), detailResult(dm.tbSheetMusicDetailResult),
      labelsResult(dm.tbSheetMusicDetailLabelsResult)
{
    // Set before any builder runs. The labels table therefore stays open after a report, and the
    // label commands close it themselves.
    plSheetMusicDetailLabelsResult.setCloseDataSource(false);
    buildListing();
    buildAbbrevListing();
    buildLabelsFolders();
    buildLabelsParts();
    buildLabels4MailMerge();
    buildTitles4MailMerge();
}
