#include "dbwidgets/GridDelegate.h"

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBGridModel.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/DateEdit.h"
#include "dbwidgets/EditGate.h"
#include "dbwidgets/FieldText.h"
#include "dbwidgets/MaskValidator.h"
#include "dbwidgets/TypedText.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>

namespace dbw {

namespace {

QString editorText(QWidget* editor)
{
    if (auto* le = qobject_cast<QLineEdit*>(editor))
        return le->text();
    if (auto* cb = qobject_cast<QComboBox*>(editor))
        return cb->currentText();
    if (auto* de = qobject_cast<DateEdit*>(editor))
        return de->isEmpty() ? QString() : de->text();
    return {};
}

} // namespace

GridColumn::Editor effectiveEditor(const GridColumn& c, db::FieldType type)
{
    if (c.editor != GridColumn::Editor::Auto)
        return c.editor;
    switch (type) {
    case db::FieldType::Boolean: return GridColumn::Editor::CheckBox;
    case db::FieldType::Date: return GridColumn::Editor::Date;
    case db::FieldType::Memo: return GridColumn::Editor::Memo;
    default: return GridColumn::Editor::Text;
    }
}

GridDelegate::GridDelegate(DBGrid* g) : QStyledItemDelegate(g), grid(g) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    DBGridModel* m = grid->gm;
    const GridColumn& c = m->column(index.column());
    const db::FieldType type = m->fieldType(index.column());
    QWidget* editor = nullptr;
    // A control the grid has closed may still report a value as it loses the focus (a pick
    // list's line edit finishes its editing then): the cell has already taken the value.
    auto commit = [this](QWidget* w) {
        if (grid->openEditor == w)
            emit const_cast<GridDelegate*>(this)->commitData(w);
    };
    switch (effectiveEditor(c, type)) {
    case GridColumn::Editor::CheckBox:
        return nullptr;
    case GridColumn::Editor::LookupList: {
        auto* cb = new DBLookupComboBox(parent);
        cb->setLookupSource(c.lookupSource, c.lookupField);
        cb->editGate = [this] { return grid->link->requestEdit(); };
        cb->onDoubleClick = c.onDoubleClick ? c.onDoubleClick : grid->onDoubleClick;
        connect(cb, &DBLookupComboBox::valueChosen, cb, [cb, commit] { commit(cb); });
        editor = cb;
        break;
    }
    case GridColumn::Editor::ComboBox: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(true);
        QStringList items = c.items;
        items.sort(Qt::CaseInsensitive);
        cb->addItems(items);
        cb->installEventFilter(new EditGate([this] { return grid->link->requestEdit(); }, cb));
        connect(cb, &QComboBox::currentTextChanged, cb, [this, cb, commit] {
            if (!filling)
                commit(cb);
        });
        editor = cb;
        break;
    }
    case GridColumn::Editor::Date: {
        auto* de = new DateEdit(parent);
        de->installEventFilter(new EditGate([this] { return grid->link->requestEdit(); }, de));
        connect(de, &DateEdit::nullableDateChanged, de, [this, de, commit] {
            if (!filling)
                commit(de);
        });
        editor = de;
        break;
    }
    default: {
        auto* le = new QLineEdit(parent);
        db::DataSet* ds = grid->link->dataSet();
        const int fi = m->fieldIndex(index.column());
        le->setValidator(MaskValidator::forField(type, c.mask, le));
        if (ds && fi >= 0 && (type == db::FieldType::String || type == db::FieldType::FixedChar)
            && ds->field(fi).size() > 0)
            le->setMaxLength(ds->field(fi).size());
        connect(le, &QLineEdit::textEdited, le, [le, commit] {
            if (le->hasAcceptableInput())
                commit(le);
        });
        editor = le;
        break;
    }
    }
    // The grid's font, as the cell shows it: the viewport the editor sits in may keep a font of its
    // own (the form-resizing component scales each control's font apart).
    editor->setFont(grid->columnFont(index.column()));
    editor->setObjectName(c.editorName.isEmpty() ? QStringLiteral("cellEditor") : c.editorName);
    editor->setProperty(EnteredProperty, false);
    // Events of the editor belong to its own cell, even once the grid's current cell has moved on.
    editor->setProperty(RowProperty, index.row());
    editor->setProperty(ColumnProperty, index.column());
    grid->openEditor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(DBGridModel::ValueRole);
    const QString text = fieldText(grid->gm->fieldType(index.column()), v);
    filling = true;
    if (auto* lk = qobject_cast<DBLookupComboBox*>(editor)) {
        if (lk->value() != text)
            lk->setValue(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        if (cb->currentText() != text)
            cb->setEditText(text);
    } else if (auto* de = qobject_cast<DateEdit*>(editor)) {
        de->setNullableDate(v.toDate());
    } else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
        // Writes arrive after every key: leave the text (and the caret) alone when it already agrees.
        if (!showsFieldText(grid->gm->fieldType(index.column()), le->text(), text))
            le->setText(text);
    }
    filling = false;
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const
{
    if (filling)
        return;
    QVariant v;
    if (auto* lk = qobject_cast<DBLookupComboBox*>(editor)) {
        // The cell takes a listed entry only: a text that begins none stays to be mended.
        if (lk->holdsRefusedText())
            return;
        lk->takeTyped();
        v = lk->value();
    } else if (auto* cb = qobject_cast<QComboBox*>(editor))
        v = cb->currentText();
    else if (auto* de = qobject_cast<DateEdit*>(editor))
        v = de->isEmpty() ? QVariant() : QVariant(de->nullableDate());
    else if (auto* le = qobject_cast<QLineEdit*>(editor)) {
        if (!le->hasAcceptableInput())
            return;
        v = le->text();
    }
    const QString before = fieldText(grid->gm->fieldType(index.column()), index.data(DBGridModel::ValueRole));
    const bool same = v.typeId() == QMetaType::QString ? v.toString() == before
                                                       : fieldText(grid->gm->fieldType(index.column()), v) == before;
    if (same)
        return;
    if (!m->setData(index, v)) {
        setEditorData(editor, index);   // refused (browsing without automatic edit): show the stored value again
        return;
    }
    const GridColumn& c = grid->gm->column(index.column());
    if (c.onChange) {
        const QString text = editorText(editor);
        platform::guarded([&] { c.onChange(text); });
    }
}

void GridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(Qt::CheckStateRole).isValid())
        paintCheckCell(p, option, index);
    else
        QStyledItemDelegate::paint(p, option, index);
    if (index.data(DBGridModel::GroupEndRole).toBool()) {
        p->save();
        p->setPen(QPen(Qt::black, 1));
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        p->restore();
    }
}

bool GridDelegate::eventFilter(QObject* o, QEvent* e)
{
    auto* editor = qobject_cast<QWidget*>(o);
    if (!editor)
        return QStyledItemDelegate::eventFilter(o, e);
    const GridColumn* c = columnOf(editor);
    // The view would take the cell's value and close its control on these keys and on
    // the focus leaving: a typed text the control cannot take stays there to be mended.
    TypedText* typed = dynamic_cast<TypedText*>(editor);
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (typed) {
            switch (ke->key()) {
            case Qt::Key_Escape:
                if (typed->dropTyped())
                    return true;
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!typed->takeTyped())
                    return true;
                break;
            default:
                break;
            }
        }
        if (grid->handleGridKey(ke))
            return true;
        if (EditGate::changesText(ke) && !grid->link->requestEdit())
            return true;
        break;
    }
    case QEvent::FocusIn:
        enterCell(editor);
        break;
    case QEvent::FocusOut: {
        if (typed && !editor->window()->isHidden()) {
            auto* fe = static_cast<QFocusEvent*>(e);
            // A message box over the window takes the focus while a refusal is shown.
            if (!TypedText::leavesText(fe)) {
                if (typed->holdsRefusedText())
                    return true;
            } else if (typed->refusedOnLeaving(fe)) {
                return true;
            }
        }
        // A closing window takes the focus from its cell on the way out. That is no exit from
        // the cell, and the handler may belong to a window whose own members are already gone.
        if (editor->window()->isHidden())
            break;
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            const QPointer<QWidget> stays(editor);
            leaveCell(editor);
            if (!stays)
                return true;   // put away and deleted in the exit handler's event loop
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        auto handler = c && c->onDoubleClick ? c->onDoubleClick : grid->onDoubleClick;
        if (handler) {
            platform::guarded(handler);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(o, e);
}

void GridDelegate::enterCell(QWidget* editor) const
{
    if (editor->property(EnteredProperty).toBool())
        return;
    editor->setProperty(EnteredProperty, true);
    // The view selects a text cell's text as its editor opens, so that typing replaces
    // the value; a pick list's text is selected on entry the same way.
    if (auto* lk = qobject_cast<DBLookupComboBox*>(editor))
        lk->lineEdit()->selectAll();
    const GridColumn* c = columnOf(editor);
    if (c && c->onEnter) {
        const QString text = editorText(editor);
        // A copy: the handler may read the rows again, which makes the columns anew.
        const auto onEnter = c->onEnter;
        platform::guarded([&] { onEnter(text); });
    }
}

void GridDelegate::leaveCell(QWidget* editor) const
{
    if (!editor->property(EnteredProperty).toBool())
        return;
    editor->setProperty(EnteredProperty, false);
    const GridColumn* c = columnOf(editor);
    if (!c || !c->onExit)
        return;
    const QString text = editorText(editor);
    // The exit handler may change the row; write the cell first, while it is still the cursor's row.
    const int row = editor->property(RowProperty).toInt();
    if (row == grid->gm->currentRow())
        setModelData(editor, grid->gm, grid->gm->index(row, editor->property(ColumnProperty).toInt()));
    const auto onExit = c->onExit;   // a copy, as for the enter handler
    platform::guarded([&] { onExit(text); });
}

const GridColumn* GridDelegate::columnOf(const QWidget* editor) const
{
    const QVariant col = editor->property(ColumnProperty);
    return col.isValid() && col.toInt() >= 0 && col.toInt() < grid->gm->columns().size()
               ? &grid->gm->column(col.toInt())
               : nullptr;
}

// The style's check box keeps its size whatever the font: this one grows with
// the cell's text, where the style would put it.
void GridDelegate::paintCheckCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    QStyleOptionViewItem box = cell;
    box.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, w);
    const int edge = DBGrid::checkBoxSize(cell.font, style, w);
    box.rect = QRect(box.rect.left(), cell.rect.top() + (cell.rect.height() - edge) / 2, edge, edge);
    box.state &= ~QStyle::State_HasFocus;
    box.state |= cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, p, w);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, w);
}

} // namespace dbw
