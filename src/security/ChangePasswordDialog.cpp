#include "security/ChangePasswordDialog.h"

#include "dbwidgets/FormHelpers.h"
#include "platform/Dialogs.h"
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

    connect(edNew, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(edConfirm, &QLineEdit::textChanged, this, [this] { updateOk(); });
    updateOk();
}

QString ChangePasswordDialog::newPassword() const { return edNew->text(); }

void ChangePasswordDialog::updateOk()
{
    OKBtn->setEnabled(!edNew->text().isEmpty() && edNew->text() == edConfirm->text());
}

void ChangePasswordDialog::accept()
{
    if (!OKBtn->isEnabled()) return;
    // Checking a hash is deliberately slow: done on every keystroke, it held up the
    // typing so that keys were lost.
    if (!check || !check(edCurrent->text())) {
        platform::showError(QStringLiteral("The current password is not correct."));
        edCurrent->setFocus();
        edCurrent->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace sec
