#pragma once

#include "dbengine/FieldDef.h"
#include "dbwidgets/GridColumn.h"

#include <QStyledItemDelegate>

namespace dbw {

class DBGrid;

// What each cell control of a grid carries: whether the librarian is in it (its
// enter handler has run), and the cell it belongs to, which stays its own even
// once the grid's current cell has moved on.
inline constexpr char EnteredProperty[] = "dbwEntered";
inline constexpr char RowProperty[] = "dbwRow";
inline constexpr char ColumnProperty[] = "dbwColumn";

// The control a column's cells are edited with: the column's own choice, or the
// one its field's type asks for.
GridColumn::Editor effectiveEditor(const GridColumn& c, db::FieldType type);

// Creates the in-cell controls of a DBGrid and carries their events.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid* g);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The first focus into the cell's control: its text selected, the enter handler run.
    void enterCell(QWidget* editor) const;
    // Leaving the cell, however it is left (the focus moving away, Tab or Enter closing
    // its control, a command run from within it): the exit handler, once per entry.
    void leaveCell(QWidget* editor) const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const GridColumn* columnOf(const QWidget* editor) const;
    void paintCheckCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    DBGrid* grid;
    mutable bool filling = false;
};

} // namespace dbw
