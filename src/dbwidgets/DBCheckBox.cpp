/*
 * Binds a check box to one field through a DataLink. The link's displayChanged signal sets the box
 * from the field, and a user toggle writes the new state back into the field. showField is the
 * only place the box's state is set from the field, and it blocks signals while doing so.
 * nextCheckState asks the link for an edit before writing, then shows the field again.
 */
#include "dbwidgets/DBCheckBox.h"

#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/FieldText.h"
#include "platform/Dialogs.h"

#include <QMouseEvent>
#include <QSignalBlocker>

namespace dbw {

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent), link(new DataLink(this))
{
    connect(link, &DataLink::displayChanged, this, &DBCheckBox::showField);
}

void DBCheckBox::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
}

db::DataSource* DBCheckBox::dataSource() const
{
    return link->dataSource();
}

void DBCheckBox::setDataField(const QString& field)
{
    link->setFieldName(field);
}

QString DBCheckBox::dataField() const
{
    return link->fieldName();
}

void DBCheckBox::setValues(const QString& checked, const QString& unchecked)
{
    checkedValue = checked;
    uncheckedValue = unchecked;
    // The box is set again at once with the new pair, e.g. a field holding "Y" shows checked after
    // setValues("Y", "N").
    showField();
}

void DBCheckBox::showField()
{
    db::Field* f = link->boundField();
    // Blocking signals keeps setChecked from emitting toggled or stateChanged for a change that
    // came from the field. With no bound field the box shows unchecked.
    const QSignalBlocker block(this);
    setChecked(f && dbw::isChecked(f->value(), checkedValue));
}

void DBCheckBox::mousePressEvent(QMouseEvent* e)
{
    if (onMousePress) {
        bool consumed = false;
        // The hook runs guarded, so an exception it throws does not leave the event handler. Only
        // a true result skips the base press, so the box does not toggle.
        platform::guarded([&] { consumed = onMousePress(); });
        if (consumed) {
            e->accept();
            return;
        }
    }
    QCheckBox::mousePressEvent(e);
}

void DBCheckBox::nextCheckState()
{
    db::Field* f = link->boundField();
    // Returning without calling the base handler leaves the box untoggled: it is read-only,
    // unbound, or the link refused the edit.
    if (readOnly || !f || !link->requestEdit())
        return;
    const bool on = !isChecked();
    platform::guarded([&] {
        // Boolean fields take a bool. Any other type takes the configured text, "True" or "False"
        // by default.
        if (f->type() == db::FieldType::Boolean)
            f->setValue(on);
        else
            f->setAsString(on ? checkedValue : uncheckedValue);
    });
    // The box follows what the field now holds, so a write that threw shows the old state again.
    showField();
}

} // namespace dbw
