#pragma once

#include "data/TdmTamblorMain.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "lending/LoanService.h"

#include <functional>

// Loans and requests made by the program's own rules, as the lending windows make
// them: `work` runs with the loan and request tables of the data module open.
inline void withLoanService(TdmTamblorMain& dm, const std::function<void(LoanService&)>& work)
{
    dm.tbSMCheckedOut->open();
    dm.tbSMPartsRequested->open();
    LoanService loans(dm);
    work(loans);
    dm.tbSMPartsRequested->close();
    dm.tbSMCheckedOut->close();
}

// A loan of `part` lent and returned, and a request of it delivered and the loan it
// became returned: rows that name the borrower and the title with nothing left out.
inline void lendAndBringBack(LoanService& loans, TdmTamblorMain& dm, const LoanPart& part, int borrowerNum)
{
    loans.lendPart(part, borrowerNum, 1, 14);
    loans.returnLoan();
    loans.requestPart(part, borrowerNum);
    loans.deliverRequest();
    db::Table& out = *dm.tbSMCheckedOut;
    for (out.first(); !out.eof(); out.next())
        if (out.fieldByName("ReturnedDate").isNull() && out.fieldByName("BorrowerNum").asInteger() == borrowerNum
            && out.fieldByName("ReferenceNum").asInteger() == part.referenceNum)
            loans.returnLoan();
}
