#pragma once

#include <QDate>
#include <QString>

class LoanReports;
class TdmTamblorMain;

// What the by-title lending window shows of its current title: the display texts
// of its reference number, title and composer fields, and the banner's library title.
struct TitleOnLoan {
    QString referenceNum;
    QString title;
    QString composer;
    QString libraryTitle;
};

// What the by-borrower window shows of its current borrower.
struct BorrowerOnLoan {
    QString borrowerNum;
    QString firstName;
    QString lastName;
    QString libraryTitle;
};

// The five loan reports of the lending windows. Each shows Print Options (Cancel
// ends it, nothing built), builds its three result tables and saves the SQL text
// of its loan statement (and by title, of its title statement), then prints its
// template whatever the results hold. The by-title reports put their borrowers
// into "BorrowersResult2", the by-borrower reports their titles into
// "SheetMusicMainResult2", so the result tables the lending windows show stay as
// they are. A reference or borrower number that is not a whole number is refused
// before anything is built. Failures are shown; true when printed.
//
// Overdue means due before `today`. A lost loan is listed only for its borrower;
// an inactive borrower's loans are left out of the two lists of all borrowers.
namespace loan_reports {

// Every borrower into "BorrowersResult2" (the by-title loan reports and the
// requested-parts report read them there), by number then name; `firstLine` is the
// select line with its blank title column.
void buildBorrowersResult2(TdmTamblorMain& dm, const QString& firstLine);

bool ItemsCheckedOutforthisTitle(TdmTamblorMain& dm, LoanReports& reports, const TitleOnLoan& title);
bool ItemsOverdueforthisTitle(TdmTamblorMain& dm, LoanReports& reports, const TitleOnLoan& title,
                              const QDate& today = QDate::currentDate());
bool ItemsCheckedOutforthisBorrower(TdmTamblorMain& dm, LoanReports& reports, const BorrowerOnLoan& borrower);
bool AllItemsCheckedOut(TdmTamblorMain& dm, LoanReports& reports, const QString& libraryTitle);
bool AllItemsOverdue(TdmTamblorMain& dm, LoanReports& reports, const QString& libraryTitle,
                     const QDate& today = QDate::currentDate());

} // namespace loan_reports
