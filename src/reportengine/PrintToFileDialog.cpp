#include "reportengine/PrintToFileDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rpt {

PrintToFileDialog::PrintToFileDialog(const QString& deviceType, const QString& fileName, QWidget* parent)
    : QDialog(parent), lblDevice(new QLabel(deviceType, this)), edtFileName(new QLineEdit(fileName, this))
{
    setObjectName(QStringLiteral("PrintToFileDialog"));
    setWindowTitle(tr("Print"));
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMinimumWidth(360);

    auto* form = new QFormLayout;
    form->addRow(tr("Print to:"), lblDevice);
    form->addRow(tr("File name:"), edtFileName);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString PrintToFileDialog::fileName() const
{
    return edtFileName->text();
}

void PrintToFileDialog::setFileName(const QString& name)
{
    edtFileName->setText(name);
}

} // namespace rpt
