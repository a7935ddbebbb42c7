/*
 * Binds a DateEdit to one field through a DataLink. displayChanged fills the picker from the
 * field, and nullableDateChanged writes the picked date back. The EditGate lets input through only
 * while a field is bound and the link grants an edit. The filling flag marks changes the code
 * makes itself, so write ignores the signal they raise instead of writing the field back into
 * itself.
 */
#include "dbwidgets/DBDateEdit.h"

#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/EditGate.h"
#include "platform/Dialogs.h"

namespace dbw {

DBDateEdit::DBDateEdit(QWidget* parent) : DateEdit(parent), link(new DataLink(this))
{
    installEventFilter(new EditGate([this] { return link->boundField() && link->requestEdit(); }, this));
    connect(link, &DataLink::displayChanged, this, &DBDateEdit::showField);
    connect(this, &DateEdit::nullableDateChanged, this, &DBDateEdit::write);
}

void DBDateEdit::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
}

db::DataSource* DBDateEdit::dataSource() const
{
    return link->dataSource();
}

void DBDateEdit::setDataField(const QString& field)
{
    link->setFieldName(field);
}

QString DBDateEdit::dataField() const
{
    return link->fieldName();
}

void DBDateEdit::showField()
{
    db::Field* f = link->boundField();
    filling = true;
    // A null field, or no bound field, shows blank as an invalid QDate.
    setNullableDate(f && !f->isNull() ? f->asDate() : QDate());
    filling = false;
}

void DBDateEdit::write(const QDate& d)
{
    if (filling)
        return;
    // An invalid date is written as null. Any refusal or failed write puts the field's value back
    // in the picker.
    db::Field* f = link->boundField();
    // Spinning or picking a date in a browsing row is a change like typing.
    if (!f || isReadOnly() || !link->requestEdit() || !platform::guarded([&] { f->setValue(d.isValid() ? QVariant(d) : QVariant()); }))
        showField();
}

} // namespace dbw
