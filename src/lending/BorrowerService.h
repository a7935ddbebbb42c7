#pragma once

#include <QString>

class TdmTamblorMain;

// The borrower register's commands: new borrowers, emptying and importing the list,
// and the copy of the catalogue that the by-borrower window names loans from.
class BorrowerService {
public:
    explicit BorrowerService(TdmTamblorMain& library);

    // Inserts a borrower with the next number from the counter, active and stamped
    // today, and leaves it in insert mode for its details. Returns its number.
    int addBorrower();

    // Closes the borrower table and deletes every borrower; loans, requests and the
    // number counter stay. Returns false (the table left closed) when it failed.
    bool emptyBorrowers();

    // The file an import of the borrower list proposes: "Borrowers.txt" in the
    // "ASCIIData" folder of the database folder.
    QString proposedImportFile() const;
    // Appends the borrowers of a comma-separated text file; a bad line leaves the
    // register as it was and raises an error naming the file and the line.
    void importBorrowers(const QString& fileName);

    // Rebuilds the title result with every title, returned rentals included, so a loan
    // of any title can name its composer and title.
    void refreshMusicResult();

private:
    TdmTamblorMain& library;
};
