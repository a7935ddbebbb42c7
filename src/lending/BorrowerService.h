#pragma once

#include <QString>

class TdmTamblorMain;

// The borrower register's commands: new borrowers, emptying the list,
// and the copy of the catalogue that the by-borrower window names loans from.
class BorrowerService {
public:
    explicit BorrowerService(TdmTamblorMain& library);

    // Inserts a borrower (the borrower table numbers it from the counter, active and
    // stamped today) and leaves it in insert mode for its details. Returns its number.
    int addBorrower();

    // Closes the borrower table and deletes every borrower; loans, requests and the
    // number counter stay. Returns false (the table left closed) when it failed.
    bool emptyBorrowers();

    // Rebuilds the title result with every title, returned rentals included, so a loan
    // of any title can name its composer and title.
    void refreshMusicResult();

private:
    TdmTamblorMain& library;
};
