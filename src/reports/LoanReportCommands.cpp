/*
 * Runs the loan reports. Each command gives runReport, or printByBorrower for the by-borrower
 * template, a lambda that builds the result tables and sets the template's caption. The caption
 * text is the same report title the statements write into RptTitle where one is shown. Statements
 * are lists of lines joined from the shared fragments here. A title or borrower number taken from
 * a window passes through checkedNumber before it enters any statement.
 */
#include "reports/LoanReportCommands.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Literals.h"
#include "reports/LoanReports.h"
#include "reports/ReportRun.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace loan_reports {

namespace {

// The reports reserve the width of their title column with a run of blanks where
// the table needs no title.
const QString TitleBlanks(24, QLatin1Char(' '));
const QString BorrowerBlanks(36, QLatin1Char(' '));

// Fixed date columns named DueDate and RentalDate give these title rows the two columns that the
// listing statements take from the rental row.
const QString PlaceholderDates =
    QStringLiteral("Cast('1899-12-30' as Date) as DueDate, Cast('1899-12-30' as Date) as RentalDate, ");
// Appended last to every borrower statement, after any WHERE lines.
const QString BorrowerOrder = QStringLiteral(" Order By borrowers.borrowerNum, Borrowers.Lastname, borrowers.Firstname");
// Each fragment here and in PartOfLoan starts with AND, so it may follow the WHERE line in any
// order.
const QString UnreturnedLoans = QStringLiteral(" AND SMCheckedOut.ReturnedDate = NULL");
const QString NotLost = QStringLiteral(" AND not(SMCheckedOut.Missing = TRUE)");

// The loan's part row: a loan whose part, publisher or title no longer matches
// one is left out of every loan report.
const QStringList PartOfLoan{" AND SMCheckedOut.ReferenceNum = SheetMusicDetail.ReferenceNum",
                             " AND SMCheckedOut.Part = SheetMusicDetail.Part",
                             " AND SMCheckedOut.Publisher = SheetMusicDetail.Publisher"};

// The number a window shows goes into the statement as its decimal digits; an
// empty or other text is refused before any result table is touched.
QString checkedNumber(const QString& text, const QString& what)
{
    // One to nine digits only, so any accepted number fits an int, at most 999999999; signs, inner
    // spaces and decimal points are refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    // Trimmed first, so " 42 " passes as "42", while "4 2", "-3" or "1234567890" are refused.
    const QString number = text.trimmed();
    if (number.isEmpty())
        throw std::runtime_error(QStringLiteral("There is no current %1 to report on.").arg(what).toStdString());
    if (!digits.match(number).hasMatch())
        throw std::runtime_error(
            QStringLiteral("The %1 number \"%2\" is not a whole number.").arg(what, number).toStdString());
    return number;
}

QString dueBefore(const QDate& today)
{
    // Strictly before today, so a loan due today is not yet overdue; the date goes through
    // db::dateLiteral and then db::quotedStr.
    return " AND SMCheckedOut.DueDate < " + db::quotedStr(db::dateLiteral(today));
}

// The loans of one title not returned and not lost, in section order.
QStringList titleLoans(const QString& referenceNum, const QDate* overdueOn)
{
    QStringList sql{"select SMCheckedOut.*, SheetMusicDetail.NumOfCopies from SMCheckedOut, SheetMusicDetail",
                    " where SMCheckedOut.ReferenceNum = " + referenceNum};
    sql << PartOfLoan << UnreturnedLoans << NotLost;
    // A null overdueOn lists every unreturned loan; a date keeps only those due before it.
    if (overdueOn)
        sql << dueBefore(*overdueOn);
    sql << " Order by SMCheckedOut.ReferenceNum, SMCheckedOut.SectionOrdering, SMCheckedOut.BorrowerNum";
    return sql;
}

// The unreturned, not lost loans of every active borrower.
QStringList activeBorrowersLoans(const QDate* overdueOn)
{
    QStringList sql{"select SMCheckedOut.*, SheetMusicDetail.NumOfCopies from SMCheckedOut, SheetMusicDetail, borrowers",
                    " where SMCheckedOut.BorrowerNum = borrowers.BorrowerNum",
                    " AND borrowers.Active = TRUE and SMCheckedOut.ReturnedDate = NULL"};
    sql << PartOfLoan << NotLost;
    if (overdueOn)
        sql << dueBefore(*overdueOn);
    // Borrower number first, the same leading key as BorrowerOrder.
    sql << " Order by BorrowerNum, ReferenceNum, SectionOrdering";
    return sql;
}

// The active borrowers with a loan the list holds.
QStringList activeBorrowers(const QString& reportTitle, const QDate* overdueOn)
{
    QStringList sql{"select borrowers.*, " + db::quotedStr(reportTitle) + " as RptTitle from borrowers where borrowers.Active = TRUE",
                    " AND borrowers.BorrowerNum in (select DISTINCT SMCheckedOut.BorrowerNum from SMCheckedOut"};
    // The subselect's closing parenthesis follows the date condition when there is one and ends
    // the WHERE line otherwise, so both branches close the IN list. Only borrowers with an
    // unreturned, not lost loan (overdue too, when a date is given) are kept.
    if (overdueOn)
        sql << " where SMCheckedOut.ReturnedDate = NULL AND not(Missing = TRUE)" << dueBefore(*overdueOn) + ")";
    else
        sql << " where SMCheckedOut.ReturnedDate = NULL AND not(Missing = TRUE))";
    sql << BorrowerOrder;
    return sql;
}

// Every title of the catalogue for the lists of all borrowers, kept apart from
// the copy the by-borrower window shows.
void buildEveryTitleResult2(TdmTamblorMain& dm)
{
    // RptTitle is the run of blanks, and the date columns are placeholders; rows are ordered by
    // ReferenceNum.
    dm.BuildResult(*dm.qrySheetMusicMain,
                   {"select *, " + PlaceholderDates + "'" + TitleBlanks + "' as RptTitle", " from SheetMusicMain",
                    " Order by ReferenceNum"},
                   QStringLiteral("SheetMusicMainResult2"), {}, dm.tbSheetMusicMainResult2);
}

// The by-borrower template leaves its three pipelines open; closing them closes
// the result tables for the next build.
bool printByBorrower(TdmTamblorMain& dm, LoanReports& reports, const std::function<void()>& build)
{
    // The pipelines are closed whether or not the report printed.
    const bool printed = runReport(reports.rptCheckedOutByBorrower, dm.ResultsPath, build);
    reports.plBorrowersResult.close();
    reports.plSMCheckedOutResult2.close();
    reports.plSheetMusicMainResult2.close();
    return printed;
}

void buildBorrowerLoans(TdmTamblorMain& dm, const QString& reportTitle, const QDate* overdueOn, const QString& sqlName)
{
    // Built in the order borrowers, loans, titles; only the loan statement is given a SQL name.
    dm.BuildResult(*dm.qryBorrowers, activeBorrowers(reportTitle, overdueOn), QStringLiteral("BorrowersResult"), {},
                   dm.tbBorrowersResult);
    dm.BuildResult(*dm.qrySMCheckedOut, activeBorrowersLoans(overdueOn), QStringLiteral("SMCheckedOutResult"), sqlName,
                   dm.tbSMCheckedOutResult);
    buildEveryTitleResult2(dm);
}

} // namespace

void buildBorrowersResult2(TdmTamblorMain& dm, const QString& firstLine)
{
    // firstLine is the caller's whole SELECT … FROM borrowers line; BorrowerOrder follows with no
    // WHERE, so every borrower is included.
    dm.BuildResult(*dm.qryBorrowers, {firstLine, BorrowerOrder}, QStringLiteral("BorrowersResult2"), {},
                   dm.tbBorrowersResult2);
}

bool ItemsCheckedOutforthisTitle(TdmTamblorMain& dm, LoanReports& reports, const TitleOnLoan& title)
{
    return runReport(reports.rptCheckedOutByTitle, dm.ResultsPath, [&] {
        // Checked first inside the lambda, so a bad number throws before the caption or any table
        // changes.
        const QString ref = checkedNumber(title.referenceNum, QStringLiteral("title"));
        // For library "L", title "T" and composer "C" this gives "Parts Checked Out of L for T by
        // C", used both as the caption and as RptTitle.
        const QString reportTitle = "Parts Checked Out of " + title.libraryTitle + " for " + title.title + " by "
                                    + title.composer;
        reports.rptCheckedOutByTitle.caption = reportTitle;
        // The first two lines spell out the same date columns as PlaceholderDates.
        dm.BuildResult(*dm.qrySheetMusicMain,
                       {"SELECT *, Cast('1899-12-30' as Date) as DueDate, ",
                        "Cast('1899-12-30' as Date) as RentalDate, " + db::quotedStr(reportTitle) + " as RptTitle",
                        " FROM SheetMusicMain", " WHERE ReferenceNum = " + ref, " Order by ReferenceNum"},
                       QStringLiteral("SheetMusicMainResult"), QStringLiteral("CheckedOutBTMaster"),
                       dm.tbSheetMusicMainResult);
        dm.BuildResult(*dm.qrySMCheckedOut, titleLoans(ref, nullptr), QStringLiteral("SMCheckedOutResult"),
                       QStringLiteral("CheckedOutBTDetail"), dm.tbSMCheckedOutResult);
        // Every borrower goes into BorrowersResult2 with a blank RptTitle of 36 spaces.
        buildBorrowersResult2(dm, "select * , '" + BorrowerBlanks + "' as RptTitle from borrowers");
    });
}

bool ItemsOverdueforthisTitle(TdmTamblorMain& dm, LoanReports& reports, const TitleOnLoan& title, const QDate& today)
{
    return runReport(reports.rptCheckedOutByTitle, dm.ResultsPath, [&] {
        const QString ref = checkedNumber(title.referenceNum, QStringLiteral("title"));
        // Same parts as the checked-out report, in another order: "Parts Overdue for T by C from
        // L".
        const QString reportTitle = "Parts Overdue for " + title.title + " by " + title.composer + " from "
                                    + title.libraryTitle;
        reports.rptCheckedOutByTitle.caption = reportTitle;
        dm.BuildResult(*dm.qrySheetMusicMain,
                       {"select *, " + PlaceholderDates + db::quotedStr(reportTitle) + " as RptTitle",
                        " from SheetMusicMain", " where ReferenceNum = " + ref},
                       QStringLiteral("SheetMusicMainResult"), QStringLiteral("OverdueBTMain"),
                       dm.tbSheetMusicMainResult);
        // Passing &today adds the due-before condition to the loan statement.
        dm.BuildResult(*dm.qrySMCheckedOut, titleLoans(ref, &today), QStringLiteral("SMCheckedOutResult"),
                       QStringLiteral("OverdueBTDetail"), dm.tbSMCheckedOutResult);
        buildBorrowersResult2(dm, "select *, '" + BorrowerBlanks + "' as RptTitle from borrowers");
    });
}

bool ItemsCheckedOutforthisBorrower(TdmTamblorMain& dm, LoanReports& reports, const BorrowerOnLoan& borrower)
{
    return printByBorrower(dm, reports, [&] {
        // Trimmed and checked; empty text gives "There is no current borrower to report on."
        const QString num = checkedNumber(borrower.borrowerNum, QStringLiteral("borrower"));
        const QString reportTitle = "Parts Checked Out by " + borrower.firstName + " " + borrower.lastName + " from "
                                    + borrower.libraryTitle;
        reports.rptCheckedOutByBorrower.caption = reportTitle;
        dm.BuildResult(*dm.qryBorrowers,
                       {"select borrowers.*, " + db::quotedStr(reportTitle) + " as RptTitle", " from borrowers",
                        " where BorrowerNum = " + num, BorrowerOrder},
                       QStringLiteral("BorrowersResult"), {}, dm.tbBorrowersResult);
        // Lost loans stay on their borrower's list.
        QStringList loans{"select SMCheckedOut.*, SheetMusicDetail.NumOfCopies from SMCheckedOut, SheetMusicDetail",
                          " where SMCheckedOut.BorrowerNum = " + num};
        loans << PartOfLoan << UnreturnedLoans
              << " Order by SMCheckedOut.ReferenceNum, SMCheckedOut.SectionOrdering, SMCheckedOut.BorrowerNum";
        dm.BuildResult(*dm.qrySMCheckedOut, loans, QStringLiteral("SMCheckedOutResult"),
                       QStringLiteral("CheckedOutThisBorrower"), dm.tbSMCheckedOutResult);
        // The borrower's titles are those with an unreturned loan by this borrower, lost ones
        // included, since the subselect does not test Missing.
        dm.BuildResult(*dm.qrySheetMusicMain,
                       {"select *, " + PlaceholderDates + "'" + TitleBlanks + "' as RptTitle", " FROM SheetMusicMain",
                        " WHERE SheetMusicMain.ReferenceNum in ", " (select ReferenceNum from SMCheckedOut",
                        "   where BorrowerNum = " + num, "   AND SMCheckedOut.ReturnedDate = NULL)",
                        " Order by ReferenceNum"},
                       QStringLiteral("SheetMusicMainResult2"), {}, dm.tbSheetMusicMainResult2);
    });
}

bool AllItemsCheckedOut(TdmTamblorMain& dm, LoanReports& reports, const QString& libraryTitle)
{
    return printByBorrower(dm, reports, [&] {
        // The caption is then passed as the report title, so the template's caption and RptTitle
        // carry the same text.
        reports.rptCheckedOutByBorrower.caption = "Parts Checked Out by All Active Borrowers from " + libraryTitle;
        buildBorrowerLoans(dm, reports.rptCheckedOutByBorrower.caption, nullptr, QStringLiteral("AllItemsCheckedoutBB"));
    });
}

bool AllItemsOverdue(TdmTamblorMain& dm, LoanReports& reports, const QString& libraryTitle, const QDate& today)
{
    return printByBorrower(dm, reports, [&] {
        reports.rptCheckedOutByBorrower.caption = "Parts Overdue by All Active Borrowers from " + libraryTitle;
        // As AllItemsCheckedOut but with today's date, so only loans due before it, and only
        // borrowers holding such a loan, are listed.
        buildBorrowerLoans(dm, reports.rptCheckedOutByBorrower.caption, &today, QStringLiteral("AllItemsOverdueBB"));
    });
}

} // namespace loan_reports
