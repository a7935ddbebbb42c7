#include "security/GroupEditDialog.h"

#include "dbwidgets/FormHelpers.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sec {

GroupEditDialog::GroupEditDialog(const QString& groupName, QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgGroupEdit");
    setWindowTitle(groupName.isEmpty() ? "Add Group" : "Edit Group");
    edGroupName = new QLineEdit(groupName, this);
    edGroupName->setObjectName("edGroupName");
    edDescription = new QLineEdit(this);
    edDescription->setObjectName("edDescription");
    auto* form = new QFormLayout;
    form->addRow("&Group name:", edGroupName);
    form->addRow("&Description:", edDescription);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const dbw::OkCancelRow row = dbw::addOkCancelRow(*this, *layout);
    OKBtn = row.ok;
    CancelBtn = row.cancel;

    connect(edGroupName, &QLineEdit::textChanged, this,
            [this](const QString& t) { OKBtn->setEnabled(!t.trimmed().isEmpty()); });
    OKBtn->setEnabled(!groupName.trimmed().isEmpty());
}

} // namespace sec
