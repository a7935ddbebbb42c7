// Unit UnitChooseBorrower.
#include "lending/TfrmChooseBorrower.h"

#include "data/TdmTamblorMain.h"
#include "data/UnitUtilsTamblor.h"
#include "data/WorkingSession.h"
#include "dbengine/DataSource.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/SharedActions.h"
#include "lending/GridColumns.h"
#include "lending/LoanService.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using dbw::GridColumn;
using dbw::NavButton;
using lending::column;

namespace {

db::Table& borrowers() { return *dmTamblorMain->tbBorrowers; }

} // namespace

TfrmChooseBorrower::TfrmChooseBorrower(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChooseBorrower"));
    setWindowTitle(QStringLiteral("Select a borrower"));
    setModal(true);
    db::DataSource* dsBorrowers = dmTamblorMain->dsBorrowers;

    rbgrpFilterBorrowers = new QGroupBox(QStringLiteral("Filter borrowers"), this);
    rbgrpFilterBorrowers->setObjectName(QStringLiteral("rbgrpFilterBorrowers"));
    auto* filterRow = new QHBoxLayout(rbgrpFilterBorrowers);
    rbShowOnlyActive = new QRadioButton(QStringLiteral("Show only active"), rbgrpFilterBorrowers);
    rbShowAll = new QRadioButton(QStringLiteral("Show all"), rbgrpFilterBorrowers);
    rbShowOnlyActive->setChecked(true);
    filterRow->addWidget(rbShowOnlyActive);
    filterRow->addWidget(rbShowAll);

    dbNavBorrowers = new dbw::DBNavigator(this);
    dbNavBorrowers->setObjectName(QStringLiteral("dbNavBorrowers"));
    dbNavBorrowers->setImageList(sharedActions().ImageList1);
    dbNavBorrowers->setDataSource(dsBorrowers);
    dbNavBorrowers->setButtons({NavButton::Filter, NavButton::Locate, NavButton::First, NavButton::Prior,
                                NavButton::Next, NavButton::Next});
    // The shared glyphs hold no picture for adding a row, so New shows its caption.
    dbNavBorrowers->addCustomButton(QStringLiteral("nbNew"), QStringLiteral("New"),
                                    [this](bool&) { dbNavBorrowersButtonNewClick(); });
    dbNavBorrowers->addButton(NavButton::Edit);
    dbNavBorrowers->addButton(NavButton::Refresh);

    wwDBGrid1 = new dbw::DBGrid(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setTitleBold(true);
    // Borrowers are added with New, which saves the one still being typed first.
    wwDBGrid1->setKeyboardInsert(false);
    wwDBGrid1->setColumns({column("LastName", 25, "Last Name"), column("FirstName", 25, "First Name"),
                           column("IdentificationNumber", 15, "ID #"), column("Address1", 35, "Address 1"),
                           column("Address2", 35, "Address 2"), column("City", 25, "City"),
                           column("State", 2, "State"), column("Zip", 10, "Zip"),
                           column("HomePhone", 12, "Home Phone"), column("OfficePhone", 12, "Office Phone"),
                           column("OtherPhone", 12, "Other Phone"), column("EmailAddress", 50, "Email Address"),
                           column("BorrowerNum", 10, "Borrower #", true)});
    wwDBGrid1->setDataSource(dsBorrowers);
    wwDBGrid1->onDoubleClick = [this] { btnOKClick(); };
    // Esc is the dialog's Cancel, also while a cell is being typed into.
    wwDBGrid1->setEscapeCancelsRow(false);

    dlgLocBorrowers = new dbw::LocateDialog(dsBorrowers, this);
    dlgLocBorrowers->setObjectName(QStringLiteral("dlgLocBorrowers"));
    dlgLocBorrowers->setInitialField(QStringLiteral("LastName"));
    dlgLocBorrowers->setMatch(dbw::LocateDialog::Match::Start);
    dlgLocBorrowers->setCaseSensitive(false);
    dlgLocBorrowers->setDefaultButton(dbw::LocateDialog::DefaultButton::FindFirst);
    dlgLocBorrowers->setShowMessages(true);
    dbNavBorrowers->setLocateDialog(dlgLocBorrowers);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("&Help"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    auto* box = new QVBoxLayout(this);
    box->addWidget(rbgrpFilterBorrowers);
    box->addWidget(dbNavBorrowers);
    box->addWidget(wwDBGrid1, 1);
    box->addLayout(buttons);

    connect(rbShowOnlyActive, &QRadioButton::toggled, this, dbw::guardedSlot([this] { rbgrpFilterBorrowersChange(); }));
    // "Show all" chosen again still clears a filter set through the Filter dialog.
    connect(rbShowAll, &QRadioButton::clicked, this, dbw::guardedSlot([this] { rbgrpFilterBorrowersChange(); }));
    connect(btnOK, &QPushButton::clicked, this, dbw::guardedSlot([this] { btnOKClick(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // A fixed-size box in the middle of the screen.
    resize(760, 420);
    setFixedSize(size());
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    platform::guarded([this] { FormCreate(); });
}

TfrmChooseBorrower::~TfrmChooseBorrower()
{
    if (!closed) platform::guarded([this] { FormClose(); });
}

void TfrmChooseBorrower::choose(QWidget* parent)
{
    std::unique_ptr<TfrmChooseBorrower> dialog;
    {
        platform::HourglassGuard hourglass;
        dialog = std::make_unique<TfrmChooseBorrower>(parent);
    }
    platform::dialogs().execDialog(*dialog);
}

void TfrmChooseBorrower::FormCreate()
{
    borrowers().setFilter(QStringLiteral("Active = True"));
    borrowers().setFiltered(true);
    borrowers().open();
}

void TfrmChooseBorrower::rbgrpFilterBorrowersChange()
{
    if (rbShowOnlyActive->isChecked()) {
        borrowers().setFilter(QStringLiteral("Active = TRUE"));
        borrowers().setFiltered(true);
    } else {
        borrowers().setFiltered(false);
        borrowers().setUserFilter({});
    }
}

void TfrmChooseBorrower::btnOKClick()
{
    db::Table& t = borrowers();
    // The choice must name a stored borrower: a new one is saved before it is chosen,
    // and when that fails the dialog stays open with the engine's message.
    if (t.isEditing()) t.post();
    if (t.isActive() && !t.isEmpty() && !t.fieldByName("BorrowerNum").isNull()) {
        WorkingSession& session = workingSession();
        session.ChosenBorrowerNum = t.fieldByName("BorrowerNum").asInteger();
        session.ChosenBorrowerLastName = t.fieldByName("LastName").asString();
        session.ChosenBorrowerFirstName = t.fieldByName("FirstName").asString();
    }
    accept();
}

void TfrmChooseBorrower::dbNavBorrowersButtonNewClick()
{
    db::Table& t = borrowers();
    // A borrower still being typed is saved before the next one starts.
    if (t.isEditing()) t.post();
    t.insert();   // numbered by the borrower table
    wwDBGrid1->setFocus();
}

void TfrmChooseBorrower::FormClose()
{
    db::Table& t = borrowers();
    closed = true;
    // Leaving never fails: a borrower that cannot be saved is dropped after its
    // message, and OK has already refused to choose it.
    if (t.isEditing() && !platform::guarded([&t] { t.post(); })) t.cancel();
    t.close();
    t.setFiltered(false);
    t.setUserFilter({});
}

void TfrmChooseBorrower::done(int result)
{
    if (!closed) platform::guarded([this] { FormClose(); });
    QDialog::done(result);
}

bool TfrmChooseBorrower::chooseStored(QWidget* parent)
{
    choose(parent);
    // The chooser may have added or renamed borrowers since the calling window made
    // its copy of them; read it again so that the window's borrower panel names them.
    TdmTamblorMain& d = *dmTamblorMain;
    if (d.tbBorrowersResult->isActive()) {
        d.tbBorrowersResult->close();
        BuildBorrowersResult();
        d.tbBorrowersResult->open();
    }
    return LoanService(d).borrowerExists(workingSession().ChosenBorrowerNum);
}
