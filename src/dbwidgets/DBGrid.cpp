#include "dbwidgets/DBGrid.h"

#include "dbengine/DataSet.h"
#include "dbengine/Field.h"
#include "dbwidgets/DBGridColumn.h"
#include "dbwidgets/DBGridModel.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/GridDelegate.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionHeader>

namespace dbw {

namespace {

// Said when a row the librarian picked in the list is no longer there to go to.
const QString RowGoneElsewhere = QStringLiteral(
    "This row was changed or removed at another workstation. The list now shows the rows as they are.");

} // namespace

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
