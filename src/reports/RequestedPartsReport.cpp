/*
 * Prints the open part requests of one title, each borrower's card above that borrower's requests.
 * The constructor keeps the three result tables and builds the layout once, chaining the pipelines
 * from title to requests by ReferenceNum, then to borrower by BorrowerNum. Each call of
 * ItemsRequestedForTitle goes through runListing: it checks the reference number, writes the
 * title, request and borrower results, and sets the caption and the TitleString parameter that the
 * heading's text handler reads. The request result is closed after every run.
 */
#include "reports/RequestedPartsReport.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Error.h"
#include "dbengine/Literals.h"
#include "dbengine/Query.h"
#include "dbengine/Table.h"
#include "reports/CatalogueReports.h"
#include "reports/LoanReportCommands.h"
#include "reports/ReportRun.h"

using namespace rpt;
using namespace catalogue_layout;

namespace {

constexpr Length BandWidth = 203200;
constexpr Length LineHeight = 4233;   // one line of Arial 9
constexpr Length LeftValue = 37000;
constexpr Length MiddleValue = 102000;
constexpr Length RightValue = 157000;

// The request columns: left edge and width of part, publisher, copy, date.
constexpr Length PartLeft = 15346, PartWidth = 60000;
constexpr Length PublisherLeft = 78000, PublisherWidth = 70000;
constexpr Length CopyLeft = 150000, CopyWidth = 18000;
// The date column ends at 172000 + 30000 = 202000, inside the band width of 203200.
constexpr Length DateLeft = 172000, DateWidth = 30000;

// A reference number as the window shows it: decimal digits, nothing else, so
// that only a number ever reaches the statement.
QString checkedNumber(const QString& text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        throw db::Error(QStringLiteral("No title is selected: its reference number is empty."));
    bool ok = false;
    // Parsed, then written back by QString::number, so " 0042 " becomes "42" while "12a" throws;
    // empty text has already thrown before any statement is built.
    const qint64 number = digits.toLongLong(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("The reference number \"%1\" is not a number.").arg(text));
    return QString::number(number);
}

// Non-empty values of `fields` of the current row, joined by `separator`.
QString joined(const Pipeline& p, const QStringList& fields, const QString& separator)
{
    QStringList parts;
    for (const QString& f : fields) {
        // Values are trimmed and empty ones dropped, so FirstName "Ann" with an empty LastName
        // gives "Ann" with no trailing separator.
        const QString v = p.value(f).toString().trimmed();
        if (!v.isEmpty())
            parts << v;
    }
    return parts.join(separator);
}

} // namespace

RequestedPartsReport::RequestedPartsReport(TdmTamblorMain& dm)
    : titleResult(dm.tbSheetMusicMainResult),
      requestsResult(dm.tbSMPartsRequestedResult),
      borrowersResult(dm.tbBorrowersResult2),
      dm(dm)
{
    buildLayout();
}

QString RequestedPartsReport::reportTitle(const QString& title, const QString& composer)
{
    return "Parts Requested for " + title + " by " + composer;
}

void RequestedPartsReport::buildResults(const QString& reportTitle, const QString& referenceNum)
{
    const QString number = checkedNumber(referenceNum);
    // The title result gets constant DueDate and RentalDate columns and the quoted title as
    // RptTitle; no statement file is named for it.
    dm.BuildResult(*dm.qrySheetMusicMain,
                   {"select *, Cast('1899-12-30' as Date) as DueDate, Cast('1899-12-30' as Date) as RentalDate, "
                        + db::quotedStr(reportTitle) + " as RptTitle",
                    " from SheetMusicMain", " where ReferenceNum = " + number},
                   QStringLiteral("SheetMusicMainResult"), {}, dm.tbSheetMusicMainResult);
    // Unlike the loan reports, this text is saved only once the statement ran.
    dm.BuildResult(*dm.qrySMPartsRequested,
                   {"select * from SMPartsRequested", " where ReferenceNum = " + number, " AND DeliveredDate = NULL",
                    " Order by borrowerNum, ReferenceNum, SectionOrdering"},
                   QStringLiteral("SMPartsRequestedResult"), {}, dm.tbSMPartsRequestedResult,
                   [this](db::Query& q) { q.saveSqlText(dm.ResultsPath + "/PartReq.sql"); });
    // Every borrower is read, with a blank 36-character RptTitle; the borrower pipeline's master
    // link picks the one for each request.
    loan_reports::buildBorrowersResult2(dm, "select * , '" + QString(36, QLatin1Char(' ')) + "' as RptTitle from borrowers");
}

bool RequestedPartsReport::ItemsRequestedForTitle(const QString& title, const QString& composer,
                                                  const QString& referenceNum)
{
    // The request result is the master runListing checks, so a title with no undelivered request
    // shows "No records found"; no pending edit is posted.
    const bool printed =
        runListing(rptRequestedByTitle, dm.ResultsPath, *dm.tbSMPartsRequestedResult, {}, [&] {
            buildResults(reportTitle(title, composer), referenceNum);
            // The same text goes to the preview caption and to the TitleString parameter that the
            // heading prints.
            rptRequestedByTitle.caption = reportTitle(title, composer);
            parameters.insert(QStringLiteral("TitleString"), reportTitle(title, composer));
            return true;
        });
    // The request count was read from the open result; it is rewritten by the next run.
    dm.tbSMPartsRequestedResult->close();
    return printed;
}

void RequestedPartsReport::buildLayout()
{
    Report& r = rptRequestedByTitle;
    Pipeline* t = &rvdsSheetMusicMainResult;
    Pipeline* q = &rvdsSMPartsRequestedResult;
    Pipeline* b = &rvdsBorrowersResult;
    // Requests follow the current title by ReferenceNum, and the borrower card follows the current
    // request by BorrowerNum.
    q->setMaster(t, "ReferenceNum", "ReferenceNum");
    b->setMaster(q, "BorrowerNum", "BorrowerNum");

    listingFrame(r, t, 16, 6000, 191200);
    // The heading is the parameter as the command set it, never the quoted SQL literal.
    static_cast<TextComponent*>(r.title.find("dbtxtRptTitle"))->onGetText = [this](TextComponent&, QString& text) {
        const auto given = parameters.constFind(QStringLiteral("TitleString"));
        if (given != parameters.constEnd())
            text = *given;
    };

    Band& d = r.detail;
    Region& main = composerAndTitle(d, t, 11500);
    d.height = 18000;

    // The open requests, each borrower's card above that borrower's requests.
    SubReport& sub = d.addSubReport("subRequests", q, {0, 14000, BandWidth, 4000});
    // The requests sit at 14000 and are pushed below the composer and title region when that
    // region grows.
    sub.shiftBelow = &main;
    // Grouping by BorrowerNum relies on the request statement ordering by borrowerNum first; each
    // new borrower starts a header with its card.
    Group& borrower = sub.report.addGroup("BorrowerNum");
    borrower.keepTogether = true;
    Band& head = borrower.header;
    head.growing = true;
    head.height = 17000;
    head.addLine("lnBorrowerTop", {0, 1500, BandWidth, 600}, 1, Navy);
    head.addLabel("lblRequestedBy", "Requested by:", {2000, 2500, 40000, LineHeight})
        .setFont("Times New Roman", 10, true)
        .setColor(Navy);
    captioned(head, "BorrowerNum", "Borrower #:", q, "BorrowerNum", RightValue, 30000, 2500);

    SubReport& card = head.addSubReport("subBorrower", b, {0, 7500, BandWidth, 2000});
    Band& c = card.report.detail;
    // Room for four lines: 4 × (4233 + 400) + 600 = 19132.
    c.height = 4 * (LineHeight + 400) + 600;
    captioned(c, "Name", "Name:", b, "LastName", LeftValue, 110000, 300).onGetText = [b](TextComponent&, QString& v) {
        v = joined(*b, {"FirstName", "LastName"}, " ");
    };
    captioned(c, "Address", "Address:", b, "Address1", LeftValue, 160000, LineHeight + 700).onGetText =
        [b](TextComponent&, QString& v) {
            // With Address1 "12 Main St", empty Address2, City "Springfield", State "IL" and Zip
            // "62701" this gives "12 Main St, Springfield, IL 62701"; with no street or city the
            // place stands alone, without a leading comma.
            const QString place = joined(*b, {"State", "Zip"}, " ");
            v = joined(*b, {"Address1", "Address2", "City"}, ", ");
            if (!place.isEmpty())
                v += (v.isEmpty() ? "" : ", ") + place;
        };
    const Length phones = 2 * LineHeight + 1100;
    captioned(c, "HomePhone", "Home Phone:", b, "HomePhone", LeftValue, 35000, phones);
    captioned(c, "OfficePhone", "Office Phone:", b, "OfficePhone", MiddleValue, 30000, phones);
    captioned(c, "OtherPhone", "Other Phone:", b, "OtherPhone", RightValue, 40000, phones);
    const Length email = 3 * LineHeight + 1500;
    captioned(c, "EmailAddress", "Email Address:", b, "EmailAddress", LeftValue, 85000, email);
    captioned(c, "IdentificationNumber", "Identification #:", b, "IdentificationNumber", RightValue, 40000, email);

    Region& captions = head.addRegion("regColumns", {0, 11000, BandWidth, LineHeight + 2400});
    // The column captions move down with the card above them when it grows.
    captions.shiftBelow = &card;
    for (const auto& [name, caption, left, width] :
         {std::tuple{"Part", "Part", PartLeft, PartWidth}, std::tuple{"Publisher", "Publisher", PublisherLeft, PublisherWidth},
          std::tuple{"CopyNum", "Copy #", CopyLeft, CopyWidth}, std::tuple{"RequestedDate", "Requested on", DateLeft, DateWidth}}) {
        // Only the copy caption is right-aligned, so it sits over the right-aligned copy numbers
        // below.
        captions.addLabel(QString("lblCol") + name, caption, {left, 600, width, LineHeight})
            .setFont("Times New Roman", 9, true, true)
            .setColor(Navy)
            .setAlign(left == CopyLeft ? Align::Right : Align::Left);
    }
    captions.addLine("lnColumns", {0, LineHeight + 1200, BandWidth, 600}, 1, Navy);

    Band& request = sub.report.detail;
    // Each text starts at 200 and is one line high, so it ends at 4433 within the 4657 band.
    request.height = 4657;
    request.addDataText("dbtxtPart", q, "Part", {PartLeft, 200, PartWidth, LineHeight}).setFont("Arial", 9);
    request.addDataText("dbtxtPublisher", q, "Publisher", {PublisherLeft, 200, PublisherWidth, LineHeight})
        .setFont("Arial", 9);
    request.addDataText("dbtxtCopyNum", q, "CopyNum", {CopyLeft, 200, CopyWidth, LineHeight})
        .setFont("Arial", 9)
        .setAlign(Align::Right);
    request.addDataText("dbtxtRequestedDate", q, "RequestedDate", {DateLeft, 200, DateWidth, LineHeight})
        .setFont("Arial", 9);
}
