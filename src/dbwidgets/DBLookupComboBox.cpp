#include "dbwidgets/DBLookupComboBox.h"

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/EditGate.h"
#include "dbwidgets/FieldText.h"
#include "platform/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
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
    // Ahead of the completer's own filter, which closes its list on a click elsewhere and
    // drops the click; the platform's replay of it would reach its control without the release.
    completer()->popup()->installEventFilter(this);
    completer()->popup()->setAttribute(Qt::WA_NoMouseReplay);
    completer()->popup()->setFont(font());

    connect(link, &DataLink::displayChanged, this, &DBLookupComboBox::showField);
    connect(lookupLink, &DataLink::layoutChanged, this, &DBLookupComboBox::reloadList);
    connect(lookupLink, &DataLink::rowsChanged, this, &DBLookupComboBox::reloadList);
    connect(lookupLink, &DataLink::editEnded, this, &DBLookupComboBox::reloadList);
    connect(this, &QComboBox::activated, this, [this](int i) { commit(itemText(i)); });
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { takeTyped(); });
    // After the completer has filtered its list for the text.
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBLookupComboBox::markFirstMatch, Qt::QueuedConnection);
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
    // A row entering edit mode on the first key shows its value again: the selection that key
    // replaces stays.
    if (i != currentIndex())
        setCurrentIndex(i);
    if (v != currentText())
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

int DBLookupComboBox::entryFor(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    // A typed text names its entry whatever its case, or else begins it.
    const int i = findText(text, Qt::MatchFixedString);
    return i >= 0 ? i : findText(text, Qt::MatchStartsWith);
}

void DBLookupComboBox::markFirstMatch()
{
    // The first entry shows chosen without being written into the text being typed (a
    // selection in the list would write it there).
    QAbstractItemView* list = completer()->popup();
    if (!list->isVisible() || !list->model() || list->model()->rowCount() == 0)
        return;
    {
        const QSignalBlocker quiet(list->selectionModel());
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    }
    list->viewport()->update();
}

bool DBLookupComboBox::holdsRefusedText() const
{
    const QString text = currentText();
    return !filling && text != shown && !text.isEmpty() && entryFor(text) < 0;
}

bool DBLookupComboBox::takeTyped()
{
    if (!holdsRefusedText()) {
        commit(currentText());
        return true;
    }
    if (refusing)
        return false;
    refusing = true;
    QString list = lookupFieldName;
    for (int i = list.size() - 1; i > 0; --i)
        if (list.at(i).isUpper() && list.at(i - 1).isLower())
            list.insert(i, QLatin1Char(' '));
    platform::showError(QStringLiteral("\"%1\" is not in the %2 list. Type the beginning of an entry of the list, "
                                       "or choose one from it.")
                            .arg(currentText(), list));
    refusing = false;
    setFocus(Qt::OtherFocusReason);
    return false;
}

bool DBLookupComboBox::dropTyped()
{
    if (currentText() == shown)
        return false;
    setValue(shown);
    return true;
}

void DBLookupComboBox::focusOutEvent(QFocusEvent* e)
{
    // A message box or another window takes the focus for a while: the text stays as it is.
    if (e->reason() == Qt::ActiveWindowFocusReason && holdsRefusedText()) {
        QWidget::focusOutEvent(e);
        return;
    }
    if (refusedOnLeaving(e))
        return;   // the focus is back here, with the text
    QComboBox::focusOutEvent(e);
}

bool DBLookupComboBox::focusNextPrevChild(bool next)
{
    // The completer keeps the focus-out from the control while its list is open: Tab takes
    // the text here.
    completer()->popup()->hide();
    if (!takeTyped())
        return true;
    return QComboBox::focusNextPrevChild(next);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && dropTyped()) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBLookupComboBox::commit(const QString& text)
{
    if (filling || text == shown)
        return;
    // Only listed values are taken.
    const int i = entryFor(text);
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

// A click elsewhere while the list is open closes it, the control takes its text,
// and the click then does what it says (a button presses, a tab turns its page). The
// press is kept until the button is released, so the clicked control gets both.
bool DBLookupComboBox::closeListForClick(QMouseEvent* press)
{
    QAbstractItemView* list = completer()->popup();
    if (list->rect().contains(press->position().toPoint()))
        return false;
    list->hide();
    const QPoint at = press->globalPosition().toPoint();
    if (!takeTyped())
        return true;
    clickTarget = QApplication::widgetAt(at);
    if (clickTarget)
        qApp->installEventFilter(this);
    return true;
}

void DBLookupComboBox::deliverClick(QMouseEvent* release)
{
    qApp->removeEventFilter(this);
    QPointer<QWidget> target = clickTarget;
    clickTarget = nullptr;
    if (!target || !target->isVisible() || !target->isEnabled())
        return;
    // The focus goes where a click gives it.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (w->isWindow())
            break;
    }
    if (!target)
        return;
    const QPointF global = release->globalPosition();
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, release->button(), release->button() | release->buttons(),
                      release->modifiers());
    QApplication::sendEvent(target, &press);
    if (!target)
        return;
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, release->button(), release->buttons(), release->modifiers());
    QApplication::sendEvent(target, &up);
}

void DBLookupComboBox::changeEvent(QEvent* e)
{
    QComboBox::changeEvent(e);
    // The list of matches opens as a window of its own, which takes no font from the
    // control: it shows its entries in the control's font, at whatever size the window
    // has scaled that to.
    if (e->type() == QEvent::FontChange)
        completer()->popup()->setFont(font());
}

bool DBLookupComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (clickTarget && event->type() == QEvent::MouseButtonRelease) {
        deliverClick(static_cast<QMouseEvent*>(event));
        return true;
    }
    if (watched == completer()->popup() && event->type() == QEvent::MouseButtonPress
        && closeListForClick(static_cast<QMouseEvent*>(event)))
        return true;
    if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) {
        platform::guarded(onDoubleClick);
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace dbw
