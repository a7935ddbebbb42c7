#include "dbwidgets/LocateDialog.h"

#include "dbengine/DataSet.h"
#include "dbengine/DataSource.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace dbw {

LocateDialog::LocateDialog(db::DataSource* source, QWidget* parent) : QDialog(parent), src(source)
{
    setObjectName(QStringLiteral("LocateDialog"));
    setWindowTitle(QStringLiteral("Locate Field Value"));
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    rbExact = new QRadioButton(QStringLiteral("Exact match"), this);
    rbExact->setObjectName(QStringLiteral("rbExact"));
    rbStart = new QRadioButton(QStringLiteral("Match at start of value"), this);
    rbStart->setObjectName(QStringLiteral("rbPartialStart"));
    rbStart->setChecked(true);
    chkCase = new QCheckBox(QStringLiteral("Case sensitive"), this);
    chkCase->setObjectName(QStringLiteral("chkCaseSensitive"));
    btnFirst = new QPushButton(QStringLiteral("Find First"), this);
    btnFirst->setObjectName(QStringLiteral("btnFindFirst"));
    btnNext = new QPushButton(QStringLiteral("Find Next"), this);
    btnNext->setObjectName(QStringLiteral("btnFindNext"));
    auto* btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Field:"), cbFields);
    form->addRow(QStringLiteral("Value:"), edValue);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFirst);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnClose);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(rbExact);
    main->addWidget(rbStart);
    main->addWidget(chkCase);
    main->addLayout(buttons);
    setDefaultButton(DefaultButton::FindNext);

    connect(btnFirst, &QPushButton::clicked, this, [this] { findFirst(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void LocateDialog::setMatch(Match m)
{
    (m == Match::Exact ? rbExact : rbStart)->setChecked(true);
}

void LocateDialog::setCaseSensitive(bool on)
{
    chkCase->setChecked(on);
}

void LocateDialog::setDefaultButton(DefaultButton b)
{
    btnFirst->setDefault(b == DefaultButton::FindFirst);
    btnNext->setDefault(b == DefaultButton::FindNext);
}

void LocateDialog::fillFields()
{
    const QString keep = cbFields->currentText();
    QStringList names;
    db::DataSet* ds = src ? src->dataSet() : nullptr;
    if (ds && ds->isActive())
        names = ds->fieldNames();
    names.sort(Qt::CaseInsensitive);
    cbFields->clear();
    cbFields->addItems(names);
    const QString want = keep.isEmpty() ? initialField : keep;
    const int i = cbFields->findText(want, Qt::MatchFixedString);
    cbFields->setCurrentIndex(i >= 0 ? i : 0);
}

void LocateDialog::setField(const QString& field)
{
    if (cbFields->count() == 0)
        fillFields();
    const int i = cbFields->findText(field, Qt::MatchFixedString);
    if (i >= 0)
        cbFields->setCurrentIndex(i);
}

QString LocateDialog::field() const
{
    return cbFields->currentText();
}

void LocateDialog::setValue(const QString& value)
{
    edValue->setText(value);
}

QString LocateDialog::value() const
{
    return edValue->text();
}

bool LocateDialog::findFirst()
{
    return find(false);
}

bool LocateDialog::findNext()
{
    return find(true);
}

bool LocateDialog::find(bool next)
{
    if (cbFields->count() == 0)
        fillFields();
    db::DataSet* ds = src ? src->dataSet() : nullptr;
    if (!ds || !ds->isActive() || field().isEmpty())
        return false;
    db::LocateOptions opts = db::LocateExact;
    if (rbStart->isChecked())
        opts |= db::LocatePartialKey;
    if (!chkCase->isChecked())
        opts |= db::LocateCaseInsensitive;
    bool found = false;
    const QStringList fields{field()};
    const QVariantList values{value()};
    platform::guarded([&] {
        found = next ? ds->locateNext(fields, values, opts) : ds->locate(fields, values, opts);
    });
    if (!found && messages)
        platform::showMessage(QString::fromLatin1(NotFoundMessage));
    return found;
}

int LocateDialog::execute()
{
    fillFields();
    edValue->setFocus();
    return platform::dialogs().execDialog(*this);
}

} // namespace dbw
