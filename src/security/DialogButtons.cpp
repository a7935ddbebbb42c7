#include "security/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace sec {

OkCancelRow addOkCancelRow(QDialog& dialog, QBoxLayout& layout)
{
    OkCancelRow row;
    row.ok = new QPushButton("OK", &dialog);
    row.ok->setObjectName("OKBtn");
    row.ok->setDefault(true);
    row.cancel = new QPushButton("Cancel", &dialog);
    row.cancel->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(row.ok);
    buttons->addWidget(row.cancel);
    layout.addLayout(buttons);
    QObject::connect(row.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(row.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return row;
}

} // namespace sec
