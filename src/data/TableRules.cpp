// The rules of the library's tables, each written once on the table's own events.
#include "data/OpenLoans.h"
#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "dbengine/DataSet.h"
#include "dbengine/Error.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"

#include <QDate>

namespace {

// Both names go into the delete-table lists set in installTableRules, next to each parent table's
// own name.
const QString LoanTable = QStringLiteral("SMCheckedOut");
const QString RequestTable = QStringLiteral("SMPartsRequested");

// A new loan or request that names no title or no borrower can never be shown,
// returned or delivered where it belongs.
void requireTitleAndBorrower(db::DataSet& row, const QString& refusal)
{
    // Only a row being inserted is checked; a saved loan or request that is edited later passes
    // even when its title or borrower is null.
    if (row.state() != db::DataSetState::Insert) return;
    if (row.fieldByName("ReferenceNum").isNull() || row.fieldByName("BorrowerNum").isNull())
        throw db::Error(refusal);
}

// Refuses only when `open` reports any loan or request; `what` ("borrower", "title" or "part")
// goes into the OpenLoansError so its message can name what was kept.
void refuseWhileOut(const OpenLoans& open, const QString& what)
{
    if (open.any()) throw OpenLoansError(open, what);
}

} // namespace

// Hooks that need the module capture `this`; the beforePost rules are static members and are
// assigned directly. Call this only after createComponents has built every table, since it
// dereferences them and reads their table names.
void TdmTamblorMain::installTableRules()
{
    // Values set after the insert count as typed: a numbered borrower is saved
    // when the librarian moves on, as the register's own Insert always did.
    tbBorrowers->afterInsert = [this](db::DataSet& ds) { tbBorrowersAfterInsert(ds); };
    tbBorrowers->beforeDelete = [this](db::DataSet& ds) { tbBorrowersBeforeDelete(ds); };
    // Deleting a borrower, title or part row lists the parent table together with both the loan
    // and request tables.
    tbBorrowers->setDeleteTables({tbBorrowers->tableName(), LoanTable, RequestTable});
    tbSheetMusicMain->beforeDelete = [this](db::DataSet& ds) { tbSheetMusicMainBeforeDelete(ds); };
    tbSheetMusicMain->beforePost = &TdmTamblorMain::tbSheetMusicMainBeforePost;
    tbSheetMusicMain->setDeleteTables({tbSheetMusicMain->tableName(), LoanTable, RequestTable});
    tbSheetMusicDetail->beforeDelete = [this](db::DataSet& ds) { tbSheetMusicDetailBeforeDelete(ds); };
    tbSheetMusicDetail->setDeleteTables({tbSheetMusicDetail->tableName(), LoanTable, RequestTable});
    tbSheetMusicDetail->beforePost = &TdmTamblorMain::tbSheetMusicDetailBeforePost;
    tbSMCheckedOut->beforePost = &TdmTamblorMain::tbSMCheckedOutBeforePost;
    tbSMPartsRequested->beforePost = &TdmTamblorMain::tbSMPartsRequestedBeforePost;
}

// Runs once the row has entered insert mode, so the new number, Active = true and today's date are
// already in the row before the librarian types anything.
void TdmTamblorMain::tbBorrowersAfterInsert(db::DataSet& borrowers)
{
    borrowers.fieldByName("BorrowerNum").setAsInteger(NextBorrowerNum());
    borrowers.fieldByName("Active").setAsBoolean(true);
    borrowers.fieldByName("MtceDate").setAsDate(QDate::currentDate());
}

void TdmTamblorMain::tbBorrowersBeforeDelete(db::DataSet& borrowers)
{
    // A borrower with a null number is deleted without counting, because no loan or request can
    // refer to it.
    if (const db::Field& number = borrowers.fieldByName("BorrowerNum"); !number.isNull())
        refuseWhileOut(OpenLoans::count(*dbTamblorMain, QStringLiteral("BorrowerNum"), number.asInteger()),
                       QStringLiteral("borrower"));
}

void TdmTamblorMain::tbSheetMusicMainBeforeDelete(db::DataSet& titles)
{
    // A title without a number (imported so) has nothing lent under it.
    if (const db::Field& number = titles.fieldByName("ReferenceNum"); !number.isNull())
        refuseWhileOut(OpenLoans::count(*dbTamblorMain, QStringLiteral("ReferenceNum"), number.asInteger()),
                       QStringLiteral("title"));
}

// A number already set before the save is kept. Only an insert whose ReferenceNum is still null
// draws NextReferenceNum, and an edit never does.
void TdmTamblorMain::tbSheetMusicMainBeforePost(db::DataSet& titles)
{
    if (db::Field& number = titles.fieldByName("ReferenceNum");
        titles.state() == db::DataSetState::Insert && number.isNull())
        number.setAsInteger(NextReferenceNum());
}

void TdmTamblorMain::tbSheetMusicDetailBeforeDelete(db::DataSet& parts)
{
    // A part is matched by its title number plus its Part and Publisher text. Loans of another
    // part of the same title therefore do not block this delete.
    if (const db::Field& number = parts.fieldByName("ReferenceNum"); !number.isNull())
        refuseWhileOut(OpenLoans::countPart(*dbTamblorMain, number.asInteger(), parts.fieldByName("Part").asString(),
                                            parts.fieldByName("Publisher").asString()),
                       QStringLiteral("part"));
}

void TdmTamblorMain::tbSheetMusicDetailBeforePost(db::DataSet& parts)
{
    // The name is trimmed first, so a name of only spaces ("   " becomes "") is refused like an
    // empty one.
    if (parts.fieldByName("Part").asString().trimmed().isEmpty())
        throw db::Error(QStringLiteral("This part row has no part name. Choose the part under \"Detailed "
                                       "Instrumentation\", or press Cancel to drop the row."));
}

void TdmTamblorMain::tbSMCheckedOutBeforePost(db::DataSet& loans)
{
    // The refusal tells the user where loans are made and how to drop the row; a row being edited
    // is never refused here.
    requireTitleAndBorrower(loans, QStringLiteral("This loan names no title or no borrower. Parts are lent with the "
                                                  "check-out buttons of the lending window; press Cancel to drop "
                                                  "the row."));
}

void TdmTamblorMain::tbSMPartsRequestedBeforePost(db::DataSet& requests)
{
    requireTitleAndBorrower(requests, QStringLiteral("This request names no title or no borrower. Parts are "
                                                     "requested with the request buttons of the requests window; "
                                                     "press Cancel to drop the row."));
}
