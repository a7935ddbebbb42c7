#include "dbwidgets/RecordViewPanel.h"

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbwidgets/DBCheckBox.h"
#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DataLink.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dbw {

RecordViewPanel::RecordViewPanel(QWidget* parent) : QWidget(parent), link(new DataLink(this))
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    connect(link, &DataLink::layoutChanged, this, &RecordViewPanel::rebuild);
}

void RecordViewPanel::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
    rebuild();
}

db::DataSource* RecordViewPanel::dataSource() const
{
    return link->dataSource();
}

void RecordViewPanel::setFields(const QList<RecordViewField>& fields)
{
    declared = fields;
    builtFor.clear();
    rebuild();
}

void RecordViewPanel::setLayoutStyle(Layout s, int gridColumns)
{
    style = s;
    columns = qMax(1, gridColumns);
    builtFor.clear();
    rebuild();
}

void RecordViewPanel::setReadOnly(bool on)
{
    readOnly = on;
    builtFor.clear();
    rebuild();
}

void RecordViewPanel::setLabelFont(const QFont& f)
{
    labelFont = f;
    hasLabelFont = true;
    for (QLabel* l : findChildren<QLabel*>())
        l->setFont(f);
}

QWidget* RecordViewPanel::control(const QString& field) const
{
    return body ? body->findChild<QWidget*>(field) : nullptr;
}

QLabel* RecordViewPanel::label(const QString& field) const
{
    return body ? body->findChild<QLabel*>(QStringLiteral("lbl") + field) : nullptr;
}

void RecordViewPanel::rebuild()
{
    QList<RecordViewField> fields = declared;
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (fields.isEmpty() && ds)
        for (const QString& n : ds->fieldNames()) {
            RecordViewField rf;
            rf.field = n;
            fields << rf;
        }
    QStringList names;
    for (const auto& f : fields)
        names << f.field;
    // Controls follow the data set on their own; only a new field list needs new
    // controls, or the first opening of the data set, which gives the fields' types
    // (a date picker for a date) and labels.
    if (body && names == builtFor && link->dataSource() == builtSource && (builtOpen || !ds))
        return;
    builtFor = names;
    builtSource = link->dataSource();
    builtOpen = ds != nullptr;
    delete body;
    body = new QWidget(this);
    layout()->addWidget(body);
    QFormLayout* form = nullptr;
    QGridLayout* grid = nullptr;
    if (style == Layout::Horizontal)
        form = new QFormLayout(body);
    else
        grid = new QGridLayout(body);

    int i = 0;
    for (const RecordViewField& rf : fields) {
        db::Field* f = ds ? ds->findField(rf.field) : nullptr;
        const bool ro = readOnly || rf.readOnly;
        QWidget* w = nullptr;
        if (rf.lookupSource) {
            auto* c = new DBLookupComboBox(body);
            c->setLookupSource(rf.lookupSource, rf.lookupField);
            c->setDataSource(link->dataSource());
            c->setDataField(rf.field);
            c->setReadOnly(ro);
            w = c;
        } else if (rf.checkBox || (f && f->type() == db::FieldType::Boolean)) {
            auto* c = new DBCheckBox(body);
            c->setDataSource(link->dataSource());
            c->setDataField(rf.field);
            c->setReadOnly(ro);
            w = c;
        } else if (f && f->type() == db::FieldType::Date) {
            auto* c = new DBDateEdit(body);
            c->setDataSource(link->dataSource());
            c->setDataField(rf.field);
            c->setReadOnly(ro);
            w = c;
        } else {
            auto* c = new DBEdit(body);
            c->setDataSource(link->dataSource());
            c->setDataField(rf.field);
            c->setMask(rf.mask);
            c->setReadOnly(ro);
            w = c;
        }
        w->setObjectName(rf.field);
        auto* l = new QLabel(rf.label.isEmpty() ? (f ? f->displayLabel() : rf.field) : rf.label, body);
        l->setObjectName(QStringLiteral("lbl") + rf.field);
        l->setBuddy(w);
        if (hasLabelFont)
            l->setFont(labelFont);
        if (form) {
            form->addRow(l, w);
        } else {
            grid->addWidget(l, (i / columns) * 2, i % columns);
            grid->addWidget(w, (i / columns) * 2 + 1, i % columns);
        }
        ++i;
    }
}

} // namespace dbw
