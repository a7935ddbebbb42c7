#include "dbwidgets/DBLookupComboBox.h"

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/EditGate.h"
#include "dbwidgets/FieldText.h"
#include "platform/Dialogs.h"

#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace dbw {

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), link(new DataLink(this)), lookupLink(new DataLink(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Keys reach the inner line edit through the combo box itself, past any filter on the line edit.
    installEventFilter(new EditGate([this] { return requestChange(); }, this));
    lineEdit()->installEventFilter(this);
    installEventFilter(this);

    connect(link, &DataLink::displayChanged, this, &DBLookupComboBox::showField);
    connect(lookupLink, &DataLink::layoutChanged, this, &DBLookupComboBox::reloadList);
    connect(lookupLink, &DataLink::rowsChanged, this, &DBLookupComboBox::reloadList);
    connect(lookupLink, &DataLink::editEnded, this, &DBLookupComboBox::reloadList);
    connect(this, &QComboBox::activated, this, [this](int i) { commit(itemText(i)); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { commit(currentText()); });
}

void DBLookupComboBox::setDataSource(db::DataSource* s)
{
    link->setDataSource(s);
}

db::DataSource* DBLookupComboBox::dataSource() const
{
    return link->dataSource();
}

void DBLookupComboBox::setDataField(const QString& f)
{
    link->setFieldName(f);
}

QString DBLookupComboBox::dataField() const
{
    return link->fieldName();
}

void DBLookupComboBox::setLookupSource(db::DataSource* s, const QString& f)
{
    lookupFieldName = f;
    lookupLink->setDataSource(s);
    reloadList();
}

void DBLookupComboBox::reloadList()
{
    QStringList values;
    db::DataSet* ds = lookupLink->active() ? lookupLink->dataSet() : nullptr;
    db::Field* f = lookupLink->field(lookupFieldName);
    if (ds && f) {
        platform::guarded([&] {
            constexpr int Chunk = 500;
            for (int start = 0;; start += Chunk) {
                const auto rows = ds->readWindow(start, Chunk);
                for (const db::RowData& r : rows)
                    values << fieldText(f->type(), r.values.value(f->index()));
                if (int(rows.size()) < Chunk)
                    break;
            }
        });
    }
    const QString keep = shown;
    filling = true;
    {
        const QSignalBlocker block(this);
        clear();
        addItems(values);
        setEditText(keep);
    }
    filling = false;
}

QStringList DBLookupComboBox::listValues() const
{
    QStringList r;
    for (int i = 0; i < count(); ++i)
        r << itemText(i);
    return r;
}

void DBLookupComboBox::setValue(const QString& v)
{
    shown = v;
    const QSignalBlocker block(this);
    const int i = findText(v, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(i);
    setEditText(v);
}

void DBLookupComboBox::showField()
{
    if (link->fieldName().isEmpty() || !link->dataSource())
        return;
    db::Field* f = link->boundField();
    setValue(f ? f->asString() : QString());
    const bool on = f != nullptr;
    lineEdit()->setReadOnly(readOnly || !on);
}

void DBLookupComboBox::setReadOnly(bool on)
{
    readOnly = on;
    lineEdit()->setReadOnly(on);
}

bool DBLookupComboBox::requestChange()
{
    if (readOnly)
        return false;
    if (link->dataSource())
        return link->boundField() && link->requestEdit();
    return editGate ? editGate() : true;
}

void DBLookupComboBox::commit(const QString& text)
{
    if (filling || text == shown)
        return;
    // Only listed values are taken; a typed text matches its list entry whatever its case.
    const int i = text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString);
    const bool allowed = (i >= 0 || text.isEmpty()) && requestChange();
    if (!allowed) {
        setValue(shown);
        return;
    }
    const QString v = i >= 0 ? itemText(i) : QString();
    if (link->dataSource()) {
        db::Field* f = link->boundField();
        if (!f || !platform::guarded([&] { f->setAsString(v); })) {
            showField();
            return;
        }
    }
    setValue(v);
    emit valueChosen(v);
}

void DBLookupComboBox::showPopup()
{
    if (!readOnly)
        QComboBox::showPopup();
}

bool DBLookupComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) {
        platform::guarded(onDoubleClick);
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace dbw
