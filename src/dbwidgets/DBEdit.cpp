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
    hasMask = !picture.isEmpty();
    setValidator(hasMask ? new MaskValidator(InputMask(picture), this) : nullptr);
}

void DBEdit::showField()
{
    db::Field* f = link->boundField();
    const QString t = f ? fieldText(f->type(), f->value()) : QString();
    if (t != text())
        setText(t);
    if (f && !hasMask && (f->type() == db::FieldType::String || f->type() == db::FieldType::FixedChar) && f->size() > 0)
        setMaxLength(f->size());
}

void DBEdit::write()
{
    db::Field* f = link->boundField();
    if (!f || !hasAcceptableInput())
        return;
    if (!link->editing()) {
        showField();
        return;
    }
    const QString t = text();
    if (!platform::guarded([&] { f->setAsString(t); }))
        showField();
}

} // namespace dbw
