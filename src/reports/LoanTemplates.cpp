#include "reports/LoanReports.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Table.h"
#include "reports/ReportRun.h"

#include <QDate>

using namespace rpt;

namespace {

const QColor Navy{0, 0, 128};
constexpr Length BandWidth = 203200;
const QString Arial = QStringLiteral("Arial");
const QString Times = QStringLiteral("Times New Roman");

constexpr Length mm(double v) { return fromMillimetres(v); }
// The box height of one line of text of `points`.
constexpr Length lineOf(double points) { return fromPoints(points * 1.35); }

// A caption ending 2 mm before the value it names, at `left` or further right:
// right-aligned and sized to its text, so its right edge stays put.
Label& caption(Container& c, const QString& name, const QString& text, double left, double top, double valueLeft,
               const QString& family, double points, bool bold = true)
{
    Label& l = c.addLabel(name, text, {mm(left), mm(top), mm(valueLeft - 2 - left), lineOf(points)});
    l.setFont(family, points, bold).setAlign(Align::Right);
    l.autoSize = true;
    return l;
}

// A bold label in a box of its own.
Label& label(Container& c, const QString& name, const QString& text, double left, double top, double width,
             const QString& family, double points)
{
    Label& l = c.addLabel(name, text, {mm(left), mm(top), mm(width), lineOf(points)});
    l.setFont(family, points, true);
    return l;
}

// A navy column caption.
Label& heading(Container& c, const QString& name, const QString& text, double left, double top, double width,
               double points, Align align = Align::Left)
{
    Label& l = label(c, name, text, left, top, width, Times, points);
    l.setColor(Navy).setAlign(align);
    return l;
}

DataText& value(Container& c, const QString& name, Pipeline* p, const QString& field, double left, double top,
                double width, double points, bool bold = false)
{
    DataText& d = c.addDataText(name, p, field, {mm(left), mm(top), mm(width), lineOf(points)});
    d.setFont(Arial, points, bold);
    return d;
}

// A value with its caption: "lbl<field>" right-aligned before "dbtxt<field>".
struct Captioned {
    enum Style { Plain, BoldCaption, Bold };   // Bold: caption and value, the value as wide as its text
    const char* field;
    const char* caption;
    double captionLeft;
    double top;
    double valueLeft;
    double valueWidth;
    Style style = BoldCaption;
};

void captioned(Container& c, Pipeline* p, double points, std::initializer_list<Captioned> items)
{
    for (const Captioned& i : items) {
        const QString field = QString::fromLatin1(i.field);
        caption(c, "lbl" + field, i.caption, i.captionLeft, i.top, i.valueLeft, Arial, points,
                i.style != Captioned::Plain);
        DataText& v = value(c, "dbtxt" + field, p, field, i.valueLeft, i.top, i.valueWidth, points,
                            i.style == Captioned::Bold);
        v.autoSize = i.style == Captioned::Bold;
    }
}

void rule(Container& c, const QString& name, double left, double top, double length, double points = 1.5)
{
    c.addLine(name, {mm(left), mm(top), mm(length), fromPoints(points)}, points, Navy);
}

// Letter portrait, the run handlers of every template, the report title in
// `titleBand` centred in navy over `width` from `left`, and the page footer:
// print date and time, "Page n of m", a grey rule below.
void loanFrame(Report& r, Band& titleBand, double bandHeight, Pipeline* p, double left, double width)
{
    r.page = PageSetup::letter();
    r.page.setMargins(mm(12.7), mm(12.7), mm(6.35), mm(6.35));
    r.noDataBehaviours = ndMessage | ndBlankPage;
    r.onNoData = ReportsNoData;
    r.onPrintDialogClose = ReportsPrintDialogClose;

    titleBand.height = mm(bandHeight);
    titleBand.growing = true;
    DataText& t = titleBand.addDataText("dbtxtRptTitle", p, "RptTitle", {mm(left), mm(1), mm(width), lineOf(16)});
    t.setFont(Times, 16, true, true).setColor(Navy).setAlign(Align::Center);
    t.wordWrap = true;
    t.stretch = true;

    Band& f = r.pageFooter;
    f.height = mm(7.1);
    f.addSystemVariable("sysPrintDate", SystemValue::PrintDateTime, {0, mm(0.5), mm(70), lineOf(9)})
        .setFont(Times, 9)
        .setColor(Navy);
    f.addSystemVariable("sysPage", SystemValue::PageNofM, {mm(123.2), mm(0.5), mm(80), lineOf(9)})
        .setFont(Times, 9)
        .setColor(Navy)
        .setAlign(Align::Right);
    f.addLine("lnFooter", {0, mm(5.6), BandWidth, fromPoints(1.5)}, 1.5, Qt::gray);
}

// Red and bold when the due date lies before today, black and plain otherwise.
// An empty date reads as the zero date and so is overdue. Every property is set
// on every print, so no row inherits the look of the row before.
void markOverdue(TextComponent& text, const QVariant& due)
{
    const QDate zeroDate(1899, 12, 30);
    QDate day = due.isNull() ? QDate() : due.toDate();
    if (!day.isValid())
        day = zeroDate;
    const bool overdue = day < QDate::currentDate();
    text.color = overdue ? QColor(Qt::red) : QColor(Qt::black);
    text.font.bold = overdue;
    text.font.italic = false;
    text.font.underline = false;
}

} // namespace

LoanReports::LoanReports(TdmTamblorMain& dm)
    : titlesResult(dm.tbSheetMusicMainResult), loansResult(dm.tbSMCheckedOutResult),
      borrowersResult2(dm.tbBorrowersResult2), borrowersResult(dm.tbBorrowersResult),
      titlesResult2(dm.tbSheetMusicMainResult2)
{
    plSMCheckedOutResult.setMaster(&plSheetMusicMainResult, "ReferenceNum", "ReferenceNum");
    plBorrowersResult2.setMaster(&plSMCheckedOutResult, "BorrowerNum", "BorrowerNum");
    plSMCheckedOutResult2.setMaster(&plBorrowersResult, "BorrowerNum", "BorrowerNum");
    // Run by borrower, the shared loan rows stay open after the run; the source
    // reads them anew once a command has rewritten the table.
    plSMCheckedOutResult2.setCloseDataSource(false);
    plSheetMusicMainResult2.setMaster(&plSMCheckedOutResult2, "ReferenceNum", "ReferenceNum");
    buildCheckedOutByTitle();
    buildCheckedOutByBorrower();
}

// Each handler reads the due date through the text's own pipeline: the loan row
// being printed in its own template, whichever template runs.
void LoanReports::dbtxtDueDatePrint(Component& sender)
{
    auto& due = static_cast<DataText&>(sender);
    markOverdue(due, due.value());
}

void LoanReports::ppDBText36Print(Component& sender)
{
    auto& due = static_cast<DataText&>(sender);
    markOverdue(due, due.value());
}

void LoanReports::buildCheckedOutByTitle()
{
    Report& r = rptCheckedOutByTitle;
    Pipeline* t = &plSheetMusicMainResult;
    loanFrame(r, r.title, 17.2, t, 10.6, 183.9);

    // The title's heading.
    r.detail.growing = true;
    Region& head = r.detail.addRegion("regTitle", {0, 0, BandWidth, mm(21.5)});
    head.stretch = true;
    captioned(head, t, 10,
              {{"Composer", "Composer:", 10.3, 4.5, 30.7, 110, Captioned::Bold},
               {"Title", "Title:", 10.3, 10.1, 30.7, 110, Captioned::Bold},
               {"EditedBy", "Edited by:", 145.3, 9.8, 164.3, 38.9, Captioned::Plain},
               {"ArrangedBy", "Arranged by:", 141.6, 15.1, 164.3, 38.9, Captioned::Plain},
               {"TranscribedBy", "Transcribed by:", 2.4, 15.3, 30.7, 50, Captioned::Plain},
               {"RevisedBy", "Revised by:", 82.6, 15.3, 104.0, 36, Captioned::Plain}});
    rule(head, "lnTitle", 1.6, 20.6, 198.2);

    // The title's loans.
    Pipeline* l = &plSMCheckedOutResult;
    SubReport& loans = r.detail.addSubReport("subLoans", l, {0, mm(22), BandWidth, mm(10)});
    loans.shiftBelow = &head;
    Band& loan = loans.report.detail;
    loan.height = mm(10.6);
    captioned(loan, l, 8,
              {{"Part", "Part:", 17.7, 1.1, 27.8, 80.4},
               {"CopyNum", "Copy #:", 168.8, 1.1, 181.8, 20},
               {"BorrowedDate", "Borrowed on:", 2.6, 6.1, 27.8, 24}});
    label(loan, "lblDueDate", "Due on:", 53.4, 6.1, 15, Arial, 8);
    value(loan, "dbtxtDueDate", l, "DueDate", 70.1, 6.1, 26, 8).onPrint = [this](Component& c) {
        dbtxtDueDatePrint(c);
    };
    label(loan, "lblReturnedDate", "Returned on:", 98.2, 6.1, 22, Arial, 8);
    value(loan, "dbtxtReturnedDate", l, "ReturnedDate", 121.7, 6.1, 26, 8);

    // After each run of loans to one borrower, that borrower's card.
    Group& borrower = loans.report.addGroup("BorrowerNum");
    borrower.keepTogether = true;
    borrower.footer.growing = true;
    Pipeline* b = &plBorrowersResult2;
    SubReport& card = borrower.footer.addSubReport("subBorrower", b, {0, 0, BandWidth, mm(18)});
    Band& c = card.report.detail;
    c.height = mm(17.5);
    captioned(c, b, 8,
              {{"FirstName", "First Name:", 4.8, 2.6, 26.7, 49},
               {"LastName", "Last Name:", 78.3, 2.6, 100.3, 60},
               {"HomePhone", "Home Phone:", 3.2, 7.4, 26.7, 47},
               {"OfficePhone", "Office Phone:", 76.5, 7.4, 100.3, 34},
               {"OtherPhone", "Other Phone:", 136.8, 7.4, 163.0, 40},
               {"EmailAddress", "Email Address:", 0, 12.2, 26.7, 80},
               {"IdentificationNumber", "Identification #:", 118.5, 12.2, 152.7, 50.5}});
    rule(c, "lnBorrower", 0, 16.7, 203.2);
}

void LoanReports::buildCheckedOutByBorrower()
{
    Report& r = rptCheckedOutByBorrower;
    Pipeline* b = &plBorrowersResult;
    // The title repeats at the top of every page.
    loanFrame(r, r.pageHeader, 16.9, b, 2.4, 198.4);

    // Each borrower under a navy heading with the column captions of the
    // contact details.
    r.addGroup("LastName").header.height = mm(0.3);
    r.addGroup("FirstName");
    Band& head = r.addGroup("BorrowerNum").header;
    head.height = mm(17.5);
    rule(head, "lnBorrowerTop", 0, 0, 203.2);
    label(head, "lblBorrower", "Borrower:", 0.8, 3.7, 19, Times, 11);
    value(head, "dbtxtFirstName", b, "FirstName", 20.9, 3.7, 40, 11).setFont(Times, 11, true);
    value(head, "dbtxtLastName", b, "LastName", 62.7, 3.7, 100, 11).setFont(Times, 11, true);
    rule(head, "lnBorrowerMiddle", 0, 9.5, 203.2);
    heading(head, "lblHomePhone", "Home Phone", 0.8, 9.5, 21, 10);
    heading(head, "lblOfficePhone", "Office Phone", 22.2, 9.5, 23, 10);
    heading(head, "lblEmailAddress", "Email Address", 45.7, 9.5, 80, 10);
    heading(head, "lblIdentificationNumber", "Identification #", 139.7, 9.5, 60, 10);
    rule(head, "lnBorrowerBottom", 0, 14.0, 203.2);

    Band& d = r.detail;
    d.growing = true;
    d.height = mm(10);
    value(d, "dbtxtHomePhone", b, "HomePhone", 1.3, 0.5, 20.5, 8);
    value(d, "dbtxtOfficePhone", b, "OfficePhone", 22.8, 0.5, 22.5, 8);
    value(d, "dbtxtEmailAddress", b, "EmailAddress", 45.7, 0.5, 80.4, 8);
    value(d, "dbtxtIdentificationNumber", b, "IdentificationNumber", 139.7, 0.5, 60, 8);

    // The borrower's loans, title by title: column captions, the loan lines,
    // then the title they belong to.
    Pipeline* l = &plSMCheckedOutResult2;
    SubReport& loans = d.addSubReport("subLoans", l, {0, mm(6.4), BandWidth, mm(10)});
    Group& title = loans.report.addGroup("ReferenceNum");
    Band& columns = title.header;
    columns.height = mm(8.7);
    rule(columns, "lnColumnsTop", 8.9, 2.4, 193.0);
    heading(columns, "lblPart", "Part", 8.9, 2.4, 80.4, 9);
    heading(columns, "lblCopyNum", "Copy #", 90.7, 2.4, 12, 9, Align::Right);
    heading(columns, "lblBorrowedDate", "Borrowed Date", 109.0, 2.4, 22, 9);
    heading(columns, "lblDueDate", "Due Date", 131.2, 2.4, 18, 9);
    heading(columns, "lblReturnedDate", "Returned Date", 149.5, 2.4, 24, 9);
    rule(columns, "lnColumnsBottom", 8.9, 6.4, 193.0);

    Band& loan = loans.report.detail;
    loan.height = mm(4.6);
    value(loan, "dbtxtPart", l, "Part", 8.9, 0.5, 80.4, 8, true);
    value(loan, "dbtxtCopyNum", l, "CopyNum", 90.7, 0.5, 12, 8, true).setAlign(Align::Right);
    value(loan, "dbtxtBorrowedDate", l, "BorrowedDate", 109.0, 0.5, 21, 8);
    value(loan, "ppDBText36", l, "DueDate", 131.2, 0.5, 17, 8).onPrint = [this](Component& c) { ppDBText36Print(c); };
    value(loan, "dbtxtReturnedDate", l, "ReturnedDate", 149.4, 0.5, 24, 8);

    title.footer.growing = true;
    Pipeline* t = &plSheetMusicMainResult2;
    SubReport& work = title.footer.addSubReport("subTitle", t, {0, 0, BandWidth, mm(12)});
    Band& w = work.report.detail;
    w.height = mm(12.5);
    rule(w, "lnTitle", 11.5, 1.3, 190.4);
    captioned(w, t, 8,
              {{"Composer", "Composer:", 11.5, 2.6, 29.5, 100, Captioned::BoldCaption},
               {"Title", "Title:", 20.7, 8.2, 29.5, 159.8, Captioned::BoldCaption}});
    static_cast<DataText*>(w.find("dbtxtComposer"))->autoSize = true;
}
