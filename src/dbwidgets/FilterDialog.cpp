#include "dbwidgets/FilterDialog.h"

#include "dbengine/DataSource.h"
#include "dbengine/Error.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace dbw {

namespace {

const FilterDialog::Match offered[] = {
    FilterDialog::Match::Equals,     FilterDialog::Match::StartsWith, FilterDialog::Match::Contains,
    FilterDialog::Match::EndsWith,   FilterDialog::Match::NotEquals,  FilterDialog::Match::Less,
    FilterDialog::Match::LessOrEqual, FilterDialog::Match::Greater,   FilterDialog::Match::GreaterOrEqual,
    FilterDialog::Match::IsNull,     FilterDialog::Match::IsNotNull,
};

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

QString FilterDialog::matchName(Match m)
{
    switch (m) {
    case Match::Equals: return QStringLiteral("equals");
    case Match::StartsWith: return QStringLiteral("starts with");
    case Match::Contains: return QStringLiteral("contains");
    case Match::EndsWith: return QStringLiteral("ends with");
    case Match::NotEquals: return QStringLiteral("is not");
    case Match::Less: return QStringLiteral("less than");
    case Match::LessOrEqual: return QStringLiteral("at most");
    case Match::Greater: return QStringLiteral("greater than");
    case Match::GreaterOrEqual: return QStringLiteral("at least");
    case Match::IsNull: return QStringLiteral("is empty");
    case Match::IsNotNull: return QStringLiteral("is not empty");
    }
    return {};
}

FilterDialog::FilterDialog(db::DataSource* source, QWidget* parent) : QDialog(parent), src(source)
{
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(QStringLiteral("Filter"));
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    cbMatch = new QComboBox(this);
    cbMatch->setObjectName(QStringLiteral("cbMatch"));
    for (Match m : offered)
        cbMatch->addItem(matchName(m), int(m));
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    chkIgnoreCase = new QCheckBox(QStringLiteral("Ignore case"), this);
    chkIgnoreCase->setObjectName(QStringLiteral("chkIgnoreCase"));
    chkIgnoreCase->setChecked(true);
    lstConditions = new QListWidget(this);
    lstConditions->setObjectName(QStringLiteral("lstConditions"));
    QPushButton* btnAdd = button(QStringLiteral("Add"), QStringLiteral("btnAdd"), this);
    QPushButton* btnApply = button(QStringLiteral("Apply"), QStringLiteral("btnApply"), this);
    QPushButton* btnClear = button(QStringLiteral("Clear"), QStringLiteral("btnClear"), this);
    QPushButton* btnCancel = button(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), this);
    btnApply->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Field:"), cbField);
    form->addRow(QStringLiteral("Match:"), cbMatch);
    form->addRow(QStringLiteral("Value:"), edValue);
    form->addRow(QString(), chkIgnoreCase);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnApply);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(btnAdd);
    main->addWidget(lstConditions);
    main->addLayout(buttons);

    db::DataSet* ds = src ? src->dataSet() : nullptr;
    if (ds && ds->isActive()) {
        cbField->addItems(ds->fieldNames());
        conds = ds->userFilter();
    }
    showConditions();

    connect(btnAdd, &QPushButton::clicked, this, [this] { platform::guarded([this] { addTyped(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (platform::guarded([this] { apply(); }))
            accept();
    });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        if (platform::guarded([this] { clear(); }))
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FilterDialog::addCondition(const QString& field, Match match, const QString& value, bool caseInsensitive)
{
    db::DataSet* ds = src ? src->dataSet() : nullptr;
    QString name;
    if (ds && ds->isActive())
        for (const QString& f : ds->fieldNames())
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                name = f;
    if (name.isEmpty())
        throw db::Error(QString("Field '%1' not found").arg(field));
    db::UserFilterCondition c;
    c.field = name;
    c.match = match;
    if (match != Match::IsNull && match != Match::IsNotNull)
        c.value = value;
    c.caseInsensitive = caseInsensitive;
    for (auto& existing : conds)
        if (existing.field == name) {
            existing = c;
            showConditions();
            return;
        }
    conds << c;
    showConditions();
}

void FilterDialog::addTyped()
{
    const auto m = Match(cbMatch->currentData().toInt());
    if (cbField->currentText().isEmpty() || (edValue->text().isEmpty() && m != Match::IsNull && m != Match::IsNotNull))
        return;
    addCondition(cbField->currentText(), m, edValue->text(), chkIgnoreCase->isChecked());
    edValue->clear();
}

void FilterDialog::apply()
{
    addTyped();
    if (db::DataSet* ds = src ? src->dataSet() : nullptr)
        ds->setUserFilter(conds);
}

void FilterDialog::clear()
{
    conds.clear();
    showConditions();
    if (db::DataSet* ds = src ? src->dataSet() : nullptr)
        ds->setUserFilter({});
}

void FilterDialog::showConditions()
{
    lstConditions->clear();
    for (const auto& c : conds)
        lstConditions->addItem(QString("%1 %2 %3").arg(c.field, matchName(c.match), c.value.toString()));
}

int FilterDialog::execute()
{
    return platform::dialogs().execDialog(*this);
}

} // namespace dbw
