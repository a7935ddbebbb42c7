#pragma once

#include "reportengine/Pipeline.h"
#include "reportengine/Report.h"
#include "reports/ResultTableSource.h"

class TdmTamblorMain;

// The catalogue's report templates over the result tables of the main data
// module: the full and abbreviated listings, the folder and part labels and the
// label data file. Built in code; each run reads the result tables afresh.
class CatalogueReports {
public:
    explicit CatalogueReports(TdmTamblorMain& dm);
    CatalogueReports(const CatalogueReports&) = delete;
    CatalogueReports& operator=(const CatalogueReports&) = delete;

    ResultTableSource mainResult;
    ResultTableSource detailResult;
    ResultTableSource labelsResult;

    rpt::Pipeline plSheetMusicMainResult{"plSheetMusicMainResult", &mainResult};
    rpt::Pipeline plSheetMusicDetailResult{"plSheetMusicDetailResult", &detailResult};
    rpt::Pipeline plSheetMusicDetailLabelsResult{"plSheetMusicDetailLabelsResult", &labelsResult};

    rpt::Report rptListing{"rptListing", &plSheetMusicMainResult};
    rpt::Report rptAbbrevListing{"rptAbbrevListing", &plSheetMusicMainResult};
    rpt::Report rptLabelsFolders{"rptLabelsFolders", &plSheetMusicMainResult};
    rpt::Report rptLabelsParts{"rptLabelsParts", &plSheetMusicDetailLabelsResult};
    rpt::Report rptLabels4MailMerge{"rptLabels4MailMerge", &plSheetMusicDetailLabelsResult};
    // The owned titles as a data file for mail merge: the library title, composer,
    // title and catalogue number of each title, one row per title.
    rpt::Report rptTitles4MailMerge{"rptTitles4MailMerge", &plSheetMusicMainResult};

private:
    void buildListing();
    void buildAbbrevListing();
    void buildLabelsFolders();
    void buildLabelsParts();
    void buildLabels4MailMerge();
    void buildTitles4MailMerge();
};

// Layout helpers the catalogue templates share.
namespace catalogue_layout {

inline const QColor Navy{0, 0, 128};

// A listing's right-aligned bold caption ending just before its value, and the
// value in plain text from `valueLeft`; returns the value.
rpt::DataText& captioned(rpt::Container& line, const QString& name, const QString& caption, rpt::Pipeline* pipeline,
                         const QString& field, rpt::Length valueLeft, rpt::Length valueWidth, rpt::Length top = 300,
                         double pointSize = 9, bool valueBoldItalic = false);

// The common part of both listings: Letter portrait with their margins, the title
// band with the report title, the navy rule at the top of the detail, the page
// footer with the print date, the page description and a grey rule.
void listingFrame(rpt::Report& report, rpt::Pipeline* titles, double titlePoints, rpt::Length titleLeft,
                  rpt::Length titleWidth);

// The stretching region at the top of a title's detail: composer and title in
// bold italic, the title wrapping onto further lines.
rpt::Region& composerAndTitle(rpt::Band& detail, rpt::Pipeline* titles, rpt::Length height);

// "Yes" for the text "True", "No" for anything else (a null flag included).
void rentalYesNo(rpt::TextComponent& text, QString& value);

} // namespace catalogue_layout
