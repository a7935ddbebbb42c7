#include "security/UserEditDialog.h"

#include "dbwidgets/FormHelpers.h"
#include "security/PasswordBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sec {

UserEditDialog::UserEditDialog(const QString& userName, QWidget* parent) : QDialog(parent), adding(userName.isEmpty())
{
    setObjectName("dlgUserEdit");
    setWindowTitle(adding ? "Add User" : "Edit User");
    auto makeEdit = [this](const char* name, bool secret) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        if (secret) makePasswordBox(*e);
        return e;
    };
    edUserName = makeEdit("edUserName", false);
    edUserName->setText(userName);
    edUserName->setReadOnly(!adding);
    edFullName = makeEdit("edFullName", false);
    edPassword = makeEdit("edPassword", true);
    edConfirm = makeEdit("edConfirm", true);
    cbEnabled = new QCheckBox("&Enabled", this);
    cbEnabled->setObjectName("cbEnabled");
    cbEnabled->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow("&User name:", edUserName);
    form->addRow("&Full name:", edFullName);
    form->addRow("&Password:", edPassword);
    form->addRow("&Confirm password:", edConfirm);
    form->addRow(QString(), cbEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const dbw::OkCancelRow row = dbw::addOkCancelRow(*this, *layout);
    OKBtn = row.ok;
    CancelBtn = row.cancel;

    for (QLineEdit* e : {edUserName, edPassword, edConfirm})
        connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
    updateOk();
}

void UserEditDialog::accept()
{
    if (store && !store())
        return;
    QDialog::accept();
}

void UserEditDialog::updateOk()
{
    const bool nameOk = !edUserName->text().trimmed().isEmpty();
    const bool passwordOk = edPassword->text() == edConfirm->text() && (!adding || !edPassword->text().isEmpty());
    OKBtn->setEnabled(nameOk && passwordOk);
}

} // namespace sec
