#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace dbw {
class DBGrid;
class DBNavigator;
class LocateDialog;
} // namespace dbw

// Unit UnitChooseBorrower: "Select a borrower". The user narrows the borrower list
// to active ones or shows all, finds, adds and edits borrowers, and confirms one;
// the choice goes into the session's chosen-borrower fields, which the lend and
// request commands read once the dialog has closed. However it closes, a borrower
// still being typed is saved first (or, when it cannot be, dropped), and the
// borrower table is left closed and unfiltered for the next window.
class TfrmChooseBorrower : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChooseBorrower(QWidget* parent = nullptr);
    ~TfrmChooseBorrower() override;

    // Creates the dialog under the hourglass, shows it modally and frees it.
    static void choose(QWidget* parent);
    // The chooser, then whether the chosen number names a stored borrower: no loan or
    // request may name one that is not (none chosen yet in this run, or one removed since).
    static bool chooseStored(QWidget* parent);

    QGroupBox* rbgrpFilterBorrowers = nullptr;
    QRadioButton* rbShowOnlyActive = nullptr;
    QRadioButton* rbShowAll = nullptr;
    dbw::DBNavigator* dbNavBorrowers = nullptr;
    dbw::DBGrid* wwDBGrid1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    dbw::LocateDialog* dlgLocBorrowers = nullptr;

    void FormCreate();
    void rbgrpFilterBorrowersChange();
    void btnOKClick();
    void dbNavBorrowersButtonNewClick();

    // OK, Cancel, Esc and the close box all end here and always close: the closing
    // steps save a borrower still being typed, or drop it after the engine's message
    // when it cannot be saved (OK itself stays open on such a borrower).
    void done(int result) override;

private:
    void FormClose();
    bool closed = false;
};
