#include "dbwidgets/DBGrid.h"

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbwidgets/DBGridColumn.h"
#include "dbwidgets/DBGridModel.h"
#include "dbwidgets/DBLookupComboBox.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/DateEdit.h"
#include "dbwidgets/EditGate.h"
#include "dbwidgets/FieldText.h"
#include "dbwidgets/MaskValidator.h"
#include "dbwidgets/TypedText.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace dbw {

namespace {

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

// Said when a row the librarian picked in the list is no longer there to go to.
const QString RowGoneElsewhere = QStringLiteral(
    "This row was changed or removed at another workstation. The list now shows the rows as they are.");

const char* const EnteredProperty = "dbwEntered";
const char* const RowProperty = "dbwRow";
const char* const ColumnProperty = "dbwColumn";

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

// Creates the in-cell controls of a DBGrid and carries their events.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid* g) : QStyledItemDelegate(g), grid(g) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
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

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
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

    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override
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

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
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

protected:
    bool eventFilter(QObject* o, QEvent* e) override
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

public:
    // The first focus into the cell's control: its text selected, the enter handler run.
    void enterCell(QWidget* editor) const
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

    // Leaving the cell, however it is left (the focus moving away, Tab or Enter closing
    // its control, a command run from within it): the exit handler, once per entry.
    void leaveCell(QWidget* editor) const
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

private:
    const GridColumn* columnOf(const QWidget* editor) const
    {
        const QVariant col = editor->property(ColumnProperty);
        return col.isValid() && col.toInt() >= 0 && col.toInt() < grid->gm->columns().size()
                   ? &grid->gm->column(col.toInt())
                   : nullptr;
    }

    // The style's check box keeps its size whatever the font: this one grows with
    // the cell's text, where the style would put it.
    void paintCheckCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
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

    DBGrid* grid;
    mutable bool filling = false;
};

// Column titles. The platform's header cuts a centred title narrower than its text
// at both ends ("es Mis"); here it shows its beginning and an ellipsis instead.
class GridTitles : public QHeaderView {
public:
    explicit GridTitles(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QString shownText(int logical) const
    {
        const QString title = model() ? model()->headerData(logical, orientation()).toString() : QString();
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return fontMetrics().elidedText(title, Qt::ElideRight, sectionSize(logical) - 2 * margin);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logical);
        option->text = shownText(logical);
    }
};

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), link(new DataLink(this)), gm(new DBGridModel(link, this))
{
    setHorizontalHeader(new GridTitles(this));
    setItemDelegate(new GridDelegate(this));
    setModel(gm);
    gm->styleData = [this](const QModelIndex& i, int role) { return styleData(i, role); };
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(true);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setFixedWidth(16);
    verticalHeader()->setHighlightSections(false);

    // The corner button opens the record view of the list, not "select all".
    corner = findChild<QAbstractButton*>();
    if (corner) {
        disconnect(corner, nullptr, this, nullptr);
        corner->setObjectName(QStringLiteral("cornerButton"));
        connect(corner, &QAbstractButton::clicked, this, [this] {
            if (onCornerClick)
                platform::guarded(onCornerClick);
        });
    }

    connect(gm, &DBGridModel::cursorRowChanged, this, &DBGrid::syncCurrent);
    // A reset hides the open cell editor, and the view hands the focus on by a Tab
    // of its own: that move is Qt's, not the user's, and must not move the cursor.
    connect(gm, &QAbstractItemModel::modelAboutToBeReset, this, [this] { resetting = true; });
    connect(gm, &QAbstractItemModel::modelReset, this, &DBGrid::afterReset);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int w) {
        if (!syncing && i >= 0 && i < widths.size())
            widths[i] = w;
    });
    connect(qApp, &QApplication::focusChanged, this, &DBGrid::onFocusChanged);
}

DBGrid::~DBGrid()
{
    disconnect(qApp, nullptr, this, nullptr);
}

void DBGrid::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
}

db::DataSource* DBGrid::dataSource() const
{
    return link->dataSource();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    widthFields.clear();   // new columns take their widths from their characters
    gm->setColumns(columns);
}

const QList<GridColumn>& DBGrid::columns() const
{
    return gm->columns();
}

int DBGrid::columnOf(const QString& field) const
{
    const auto& cols = gm->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<QObject*> DBGrid::columnObjects() const
{
    auto* self = const_cast<DBGrid*>(this);
    while (columnItems.size() < gm->columnCount())
        columnItems << new DBGridColumn(self);
    QList<QObject*> shown;
    for (int i = 0; i < gm->columnCount(); ++i)
        shown << columnItems.at(i);
    return shown;
}

QFont DBGrid::columnFont(int column) const
{
    if (column >= 0 && column < columnItems.size() && columnItems.at(column)->hasOwnFont())
        return columnItems.at(column)->font();
    return font();
}

int DBGrid::checkBoxSize(const QFont& font, const QStyle* style, const QWidget* widget)
{
    // As high as the text beside it, never below the style's own box.
    return qMax(style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget), QFontMetrics(font).height() - 1);
}

int DBGrid::checkBoxSize(int column) const
{
    return checkBoxSize(columnFont(column), style(), this);
}

int DBGrid::charsToPixels(int chars) const
{
    return chars * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4;
}

void DBGrid::afterReset()
{
    resetting = false;
    // A model reset forgets the header's section sizes: put them back, or
    // derive them from the characters when the columns are new.
    QStringList fields;
    for (const GridColumn& c : gm->columns())
        fields << c.field;
    syncing = true;
    if (fields != widthFields) {
        widthFields = fields;
        widths.clear();
        for (const GridColumn& c : gm->columns())
            widths << charsToPixels(c.width > 0 ? c.width : 10);
    }
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths.at(i));
    syncing = false;
    syncCurrent();
    if (!moving && contains(QApplication::focusWidget()))
        openCellEditor();   // the editor stays shown
}

QString DBGrid::shownTitle(int column) const
{
    return static_cast<const GridTitles*>(horizontalHeader())->shownText(column);
}

QFont DBGrid::titleFont() const
{
    return horizontalHeader()->font();
}

void DBGrid::setTitleFont(const QFont& f)
{
    horizontalHeader()->setFont(f);
}

void DBGrid::setTitleBold(bool on)
{
    QFont f = titleFont();
    f.setBold(on);
    setTitleFont(f);
}

void DBGrid::setReadOnly(bool on)
{
    gm->setReadOnly(on);
}

bool DBGrid::isReadOnly() const
{
    return gm->isReadOnly();
}

void DBGrid::setRecordIndicator(bool on)
{
    verticalHeader()->setVisible(on);
}

void DBGrid::setGroupField(const QString& field)
{
    gm->setGroupField(field);
    viewport()->update();
}

QList<int> DBGrid::columnWidths() const
{
    QList<int> r;
    for (int i = 0; i < gm->columnCount(); ++i)
        r << columnWidth(i);
    return r;
}

void DBGrid::setColumnWidths(const QList<int>& w)
{
    for (int i = 0; i < w.size() && i < gm->columnCount(); ++i)
        setColumnWidth(i, w.at(i));
}

int DBGrid::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void DBGrid::setDefaultRowHeight(int h)
{
    verticalHeader()->setMinimumSectionSize(qMin(h, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(h);
}

int DBGrid::titleRowHeight() const
{
    return horizontalHeader()->height();
}

void DBGrid::setTitleRowHeight(int h)
{
    horizontalHeader()->setFixedHeight(h);
}

QVariant DBGrid::value(int row, const QString& field) const
{
    return gm->value(row, field);
}

bool DBGrid::isGroupEnd(int row) const
{
    return gm->isGroupEnd(row);
}

QString DBGrid::indicator(int row) const
{
    return gm->indicator(row);
}

int DBGrid::currentRow() const
{
    return gm->currentRow();
}

QWidget* DBGrid::cellEditor() const
{
    return state() == QAbstractItemView::EditingState ? openEditor.data() : nullptr;
}

CellStyle DBGrid::cellStyle(int row, int column) const
{
    const bool highlighted = row == gm->currentRow();
    CellStyle s;
    s.font = columnFont(column);
    s.foreground = palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text);
    s.background = palette().color(highlighted ? QPalette::Highlight
                                               : (alternatingRowColors() && row % 2 ? QPalette::AlternateBase : QPalette::Base));
    if (onCellStyle && column >= 0 && column < gm->columnCount()) {
        try {
            onCellStyle(gm->fieldName(column), row, highlighted, gm->value(row, column), s);
        } catch (const std::exception&) {
            // Painting goes on with the plain style; a message per painted cell would flood the user.
        }
    }
    return s;
}

QVariant DBGrid::styleData(const QModelIndex& index, int role) const
{
    if (!onCellStyle) {
        const QFont f = columnFont(index.column());
        return role == Qt::FontRole && f != font() ? QVariant(f) : QVariant();
    }
    const CellStyle s = cellStyle(index.row(), index.column());
    const bool highlighted = index.row() == gm->currentRow();
    switch (role) {
    case Qt::FontRole:
        return s.font == font() ? QVariant() : QVariant(s.font);
    case Qt::ForegroundRole:
        return s.foreground == palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text) ? QVariant()
                                                                                                      : QVariant(s.foreground);
    case Qt::BackgroundRole: {
        const QColor plain = palette().color(highlighted ? QPalette::Highlight
                                                         : (alternatingRowColors() && index.row() % 2 ? QPalette::AlternateBase
                                                                                                      : QPalette::Base));
        return s.background == plain ? QVariant() : QVariant(s.background);
    }
    default:
        return {};
    }
}

int DBGrid::firstEditableColumn(int row, int otherwise) const
{
    for (int c = 0; c < gm->columnCount(); ++c)
        if ((gm->flags(gm->index(row, c)) & Qt::ItemIsEditable) && !isCheckColumn(c))
            return c;
    return otherwise;
}

bool DBGrid::isCheckColumn(int column) const
{
    if (column < 0 || column >= gm->columnCount())
        return false;
    return effectiveEditor(gm->column(column), gm->fieldType(column)) == GridColumn::Editor::CheckBox;
}

void DBGrid::syncCurrent()
{
    if (moving)
        return;   // the user's own move: the grid already shows where the cursor is going
    const int row = gm->currentRow();
    const QModelIndex cur = currentIndex();
    if (row < 0 || row >= gm->rowCount()) {
        return;
    }
    if (cur.isValid() && cur.row() == row)
        return;
    int col = cur.isValid() ? cur.column() : lastColumn;
    // A new row made from within the grid is filled in from its beginning: it starts in
    // its first column the librarian may edit, not in the column of the row that was current.
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (ds && ds->state() == db::DataSetState::Insert && !ds->modified() && contains(QApplication::focusWidget()))
        col = firstEditableColumn(row, col);
    syncing = true;
    setCurrentIndex(gm->index(row, qMax(0, col)));
    syncing = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (resetting)
        return;
    if (current.isValid())
        lastColumn = current.column();
    if (!syncing && current.isValid() && current.row() != gm->currentRow()) {
        db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
        if (ds) {
            // Go to the row by its identity: leaving the current row saves it, and a
            // saved row may take another place in the order, shifting the positions.
            goToListedRow(gm->bookmark(current.row()));
        }
        if (currentIndex().row() != gm->currentRow())
            syncCurrent();
    }
    if (!syncing && current.isValid() && contains(QApplication::focusWidget()))
        openCellEditor();
}

// Moves the cursor to a row as the grid listed it. A row that another workstation
// removed, or changed so that the list no longer holds it, is not there to go to:
// the librarian is told so in plain words and sees the rows as they now are.
void DBGrid::goToListedRow(db::Bookmark target)
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (!ds || target == db::NoBookmark)
        return;
    bool gone = false;
    moving = true;
    platform::guarded([&] {
        try {
            ds->gotoBookmark(target);
        } catch (const std::exception&) {
            // A save of the row being left that failed is told as it is.
            if (ds->isEditing() || ds->bookmarkValid(target))
                throw;
            gone = true;
        }
    });
    moving = false;
    if (!gone)
        return;
    platform::guarded([&] { ds->refresh(); });
    platform::showMessage(RowGoneElsewhere);
}

void DBGrid::openCellEditor()
{
    const QModelIndex i = currentIndex();
    if (!i.isValid() || state() == QAbstractItemView::EditingState || isCheckColumn(i.column()))
        return;
    if (!(gm->flags(i) & Qt::ItemIsEditable))
        return;
    edit(i);
}

void DBGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    // A mouse press opens the editor of the cell it lands on, not of the cell it leaves.
    if (e->reason() != Qt::MouseFocusReason)
        openCellEditor();
}

void DBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Enter close the cell's control while it keeps the focus: that leaves the
    // cell too. A cell whose row the cursor has already left was left before the move.
    if (hint != QAbstractItemDelegate::RevertModelCache && editor == openEditor && !window()->isHidden()
        && editor->property(RowProperty).toInt() == gm->currentRow()) {
        const QPointer<QWidget> stays(editor);
        static_cast<GridDelegate*>(itemDelegate())->leaveCell(editor);
        // The exit handler's question runs an event loop, in which the rows may have been read
        // again and the control put away and deleted.
        if (!stays)
            return;
    }
    if (editor == openEditor)
        openEditor = nullptr;
    QTableView::closeEditor(editor, hint);
}

void DBGrid::finishFocusedCell()
{
    QWidget* editor = QApplication::focusWidget();
    while (editor && !editor->property(ColumnProperty).isValid() && !editor->isWindow())
        editor = editor->parentWidget();
    auto* grid = editor ? qobject_cast<DBGrid*>(editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr)
                        : nullptr;
    if (!grid || grid->openEditor != editor)
        return;
    auto* delegate = static_cast<GridDelegate*>(grid->itemDelegate());
    const QPointer<QWidget> stays(editor);
    delegate->leaveCell(editor);
    // The control stays where it is: the librarian is in the cell again, as from now.
    QWidget* focus = QApplication::focusWidget();
    if (stays && grid->openEditor == stays && (focus == stays || stays->isAncestorOf(focus)))
        delegate->enterCell(stays);
}

void DBGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fitEditorFont();
}

void DBGrid::fitEditorFont()
{
    // The editor was given its column's font when it opened; a window that scales its
    // controls changes that font while the editor stays open on the current row.
    if (openEditor)
        openEditor->setFont(columnFont(openEditor->property(ColumnProperty).toInt()));
}

bool DBGrid::handleGridKey(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && !escCancelsRow) {
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            dialog->reject();
            return true;
        }
        return false;
    }
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (!ds)
        return false;
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Insert && mods == Qt::NoModifier && kbInsert && !isReadOnly()) {
        platform::guarded([&] { ds->insert(); });
        return true;
    }
    if (e->key() == Qt::Key_Delete && mods == Qt::ControlModifier && kbDelete && !isReadOnly()) {
        platform::guarded([&] {
            if (onDelete)
                onDelete();
            else if (!ds->isEmpty() && platform::messageDlg("Delete record?", platform::MsgType::Confirmation,
                                                       platform::mbOK | platform::mbCancel) == platform::mbOK)
                ds->deleteRecord();
        });
        return true;
    }
    if (e->key() == Qt::Key_Escape && ds->isEditing()) {
        platform::guarded([&] { ds->cancel(); });
        return true;
    }
    return false;
}

void DBGrid::keyPressEvent(QKeyEvent* e)
{
    if (handleGridKey(e))
        return;
    QTableView::keyPressEvent(e);
}

void DBGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid() || !isCheckColumn(i.column())) {
        QTableView::mousePressEvent(e);
        // The move may have read the rows again (another workstation's rows, a saved
        // row taking another place): the view then selects the row now under the
        // mouse, while the cursor's row is elsewhere. The librarian sees the cursor's.
        const QModelIndex cur = currentIndex();
        if (cur.isValid() && !selectionModel()->isRowSelected(cur.row(), {}))
            selectionModel()->select(cur, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    setCurrentIndex(i);
    if (gm->currentRow() != i.row())
        return;   // the cursor could not move there
    const GridColumn& c = gm->column(i.column());
    bool consumed = false;
    if (c.onMousePress)
        platform::guarded([&] { consumed = c.onMousePress(); });
    if (consumed || !(gm->flags(i) & Qt::ItemIsEditable))
        return;
    const bool on = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    gm->setData(i, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool DBGrid::viewportEvent(QEvent* e)
{
    // The rows are read again before they are painted when another workstation
    // committed to the table: a list never mixes the positions it read with rows
    // added since. This paint is dropped for one of the rows read again.
    if (e->type() == QEvent::Paint && !resetting && gm->catchUp()) {
        viewport()->update();
        return true;
    }
    return QTableView::viewportEvent(e);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (onDoubleClick) {
        platform::guarded(onDoubleClick);
        return;
    }
    QTableView::mouseDoubleClickEvent(e);
}

bool DBGrid::contains(const QWidget* w) const
{
    for (; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void DBGrid::onFocusChanged(QWidget* old, QWidget* now)
{
    // An inserted row the user left untouched is dropped once the focus goes to
    // another control of the window (not to a message box over it).
    if (!contains(old) || contains(now) || !now || now->window() != window())
        return;
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (ds && ds->state() == db::DataSetState::Insert && !ds->modified())
        platform::guarded([&] { ds->cancel(); });
}

} // namespace dbw
