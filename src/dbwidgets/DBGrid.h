#pragma once

#include "dbengine/DataSource.h"
#include "dbwidgets/GridColumn.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QTableView>
#include <functional>

class QAbstractButton;
class QStyle;

namespace dbw {

class DataLink;
class DBGridColumn;
class DBGridModel;

// Font and colours of one grid cell, as the cell-style hook may change them.
struct CellStyle {
    QFont font;
    QColor foreground;
    QColor background;
};

// A data-aware grid over a data source. Its current row is the data set's cursor,
// both ways; rows are read in windows (DBGridModel), so large tables open at once.
// Cells are edited in place with the editor always shown on the current cell;
// typing into a browsing row starts an edit only when the source edits
// automatically. Widths are given in characters of the grid's font.
class DBGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(db::DataSource* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QFont TitleFont READ titleFont WRITE setTitleFont)
    Q_PROPERTY(QList<QObject*> Columns READ columnObjects)
public:
    // Gets the field name, the row, whether the row is highlighted (the current
    // row) and the cell's value, and may change the style.
    using CellStyleHook = std::function<void(const QString& field, int row, bool highlighted,
                                             const QVariant& value, CellStyle& style)>;

    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setColumns(const QList<GridColumn>& columns);   // empty: one column per field
    const QList<GridColumn>& columns() const;
    int columnOf(const QString& field) const;            // -1 when not shown
    // One object per shown column, in column order, each publishing its Font.
    QList<QObject*> columnObjects() const;
    QFont columnFont(int column) const;

    QString shownTitle(int column) const;               // as painted: cut at the end, with "…", when narrower
    QFont titleFont() const;
    void setTitleFont(const QFont& f);
    void setTitleBold(bool on);
    void setReadOnly(bool on);
    bool isReadOnly() const;
    void setKeyboardInsert(bool on) { kbInsert = on; }   // Insert key inserts a row
    void setKeyboardDelete(bool on) { kbDelete = on; }   // Ctrl+Delete deletes the row after "Delete record?"
    // Esc drops the changes of the row being edited; off, Esc is the Cancel of the
    // dialog the grid sits in, also while a cell editor has the focus.
    void setEscapeCancelsRow(bool on) { escCancelsRow = on; }
    void setRecordIndicator(bool on);
    void setGroupField(const QString& field);

    // Sizes, for the form-resizing component.
    QList<int> columnWidths() const;
    void setColumnWidths(const QList<int>& widths);
    int defaultRowHeight() const;
    void setDefaultRowHeight(int h);
    int titleRowHeight() const;
    void setTitleRowHeight(int h);
    int charsToPixels(int chars) const;
    // Edge of the check boxes painted in a column's cells: they grow with its font.
    int checkBoxSize(int column) const;
    static int checkBoxSize(const QFont& font, const QStyle* style, const QWidget* widget);

    // Values of the rows as painted, without moving the cursor.
    QVariant value(int row, const QString& field) const;
    bool isGroupEnd(int row) const;                      // a black line is drawn under this row
    CellStyle cellStyle(int row, int column) const;
    QString indicator(int row) const;
    int currentRow() const;
    QWidget* cellEditor() const;                         // the open in-cell control, if any
    QAbstractButton* cornerButton() const { return corner; }
    DBGridModel* gridModel() const { return gm; }

    CellStyleHook onCellStyle;
    std::function<void()> onDoubleClick;
    std::function<void()> onCornerClick;
    // Ctrl+Delete runs it in place of asking "Delete record?" and deleting, for a
    // window whose rows are deleted by its own rules.
    std::function<void()> onDelete;

    // Insert, Ctrl+Delete and Esc, also while a cell editor has the focus.
    bool handleGridKey(QKeyEvent* e);

    // A command run from within a cell (a navigator's button, closing the window)
    // saves or leaves the row as leaving the cell would: the exit handler of the cell
    // whose control has the focus runs, and the cell is entered again where its
    // control stays.
    static void finishFocusedCell();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void changeEvent(QEvent* e) override;

private:
    friend class GridDelegate;
    friend class DBGridColumn;
    void fitEditorFont();
    void syncCurrent();
    void goToListedRow(db::Bookmark target);
    void afterReset();
    void openCellEditor();
    void onFocusChanged(QWidget* old, QWidget* now);
    bool contains(const QWidget* w) const;
    bool isCheckColumn(int column) const;
    int firstEditableColumn(int row, int otherwise) const;
    QVariant styleData(const QModelIndex& index, int role) const;

    DataLink* link;
    DBGridModel* gm;
    QAbstractButton* corner = nullptr;
    QPointer<QWidget> openEditor;
    bool kbInsert = true;
    bool kbDelete = true;
    bool escCancelsRow = true;
    bool syncing = false;
    bool moving = false;
    bool resetting = false;
    int lastColumn = 0;           // the column the user was in, kept over a model reset
    mutable QList<DBGridColumn*> columnItems;   // made as columns are asked for
    QStringList widthFields;      // the columns the stored widths belong to
    QList<int> widths;
};

} // namespace dbw
