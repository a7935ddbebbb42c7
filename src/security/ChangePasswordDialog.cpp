#include "security/ChangePasswordDialog.h"

#include "dbwidgets/FormHelpers.h"
#include "security/PasswordBox.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sec {

ChangePasswordDialog::ChangePasswordDialog(std::function<bool(const QString&)> checkCurrent, QWidget* parent)
    : QDialog(parent), check(std::move(checkCurrent))
{
    setObjectName("dlgChangePassword");
    setWindowTitle("Change password");
    auto* form = new QFormLayout;
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        makePasswordBox(*e);
        return e;
    };
    edCurrent = makeEdit("edCurrent");
    edNew = makeEdit("edNew");
    edConfirm = makeEdit("edConfirm");
    form->addRow("&Current password:", edCurrent);
    form->addRow("&New password:", edNew);
    form->addRow("Con&firm new password:", edConfirm);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const dbw::OkCancelRow row = dbw::addOkCancelRow(*this, *layout);
    OKBtn = row.ok;
    CancelBtn = row.cancel;

    // Checking a hash is deliberately slow, so only a change of the current password re-checks it.
    connect(edCurrent, &QLineEdit::textChanged, this, [this](const QString& text) {
        currentMatches = check && check(text);
        updateOk();
    });
    connect(edNew, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(edConfirm, &QLineEdit::textChanged, this, [this] { updateOk(); });
    updateOk();
}

QString ChangePasswordDialog::newPassword() const { return edNew->text(); }

void ChangePasswordDialog::updateOk()
{
    OKBtn->setEnabled(currentMatches && !edNew->text().isEmpty() && edNew->text() == edConfirm->text());
}

} // namespace sec
