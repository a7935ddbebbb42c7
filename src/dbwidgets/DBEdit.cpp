/*
 * Binds a line edit to one field through a DataLink. displayChanged shows the field's text, and
 * textEdited, which fires only for user edits, writes the text back with setAsString. The EditGate
 * lets input in only while a field is bound and the link grants an edit. Each showField also
 * rebuilds the validator when needed and caps the length to the field's size.
 */
#include "dbwidgets/DBEdit.h"

#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/EditGate.h"
#include "dbwidgets/FieldText.h"
#include "dbwidgets/MaskValidator.h"
#include "platform/Dialogs.h"

namespace dbw {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link(new DataLink(this))
{
    installEventFilter(new EditGate([this] { return link->boundField() && link->requestEdit(); }, this));
    connect(link, &DataLink::displayChanged, this, &DBEdit::showField);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::write);
}

void DBEdit::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
}

db::DataSource* DBEdit::dataSource() const
{
    return link->dataSource();
}

void DBEdit::setDataField(const QString& field)
{
    link->setFieldName(field);
}

QString DBEdit::dataField() const
{
    return link->fieldName();
}

void DBEdit::setMask(const QString& picture)
{
    mask = picture;
    applyValidator();
}

void DBEdit::applyValidator()
{
    db::Field* f = link->boundField();
    const db::FieldType type = f ? f->type() : db::FieldType::String;
    // showField runs at every move: build the validator only when the mask or the field's type changed.
    const QString key = mask + QLatin1Char('/') + QString::number(int(type));
    // The key pairs the mask with the type number, e.g. mask "99" on a type numbered 3 gives
    // "99/3". The same key keeps the current validator.
    if (key == validatedFor)
        return;
    validatedFor = key;
    delete validator();
    setValidator(MaskValidator::forField(type, mask, this));
}

void DBEdit::showField()
{
    db::Field* f = link->boundField();
    const QString t = f ? fieldText(f->type(), f->value()) : QString();
    // Text that already shows the field's value is left as it stands.
    if (!showsFieldText(f ? f->type() : db::FieldType::String, text(), t))
        setText(t);
    applyValidator();
    // The length cap applies only without a mask and only to String or FixedChar fields of
    // positive size. For example, a size-20 string field stops typing at 20 characters.
    if (f && mask.isEmpty() && (f->type() == db::FieldType::String || f->type() == db::FieldType::FixedChar) && f->size() > 0)
        setMaxLength(f->size());
}

void DBEdit::write()
{
    db::Field* f = link->boundField();
    // Text the validator does not accept yet is not written. The field keeps its last value until
    // the text becomes acceptable.
    if (!f || !hasAcceptableInput())
        return;
    // With no edit open, the typed text is dropped and the field's text is shown again.
    if (!link->editing()) {
        showField();
        return;
    }
    const QString t = text();
    // If setAsString throws, the field's text is restored.
    if (!platform::guarded([&] { f->setAsString(t); }))
        showField();
}

} // namespace dbw
