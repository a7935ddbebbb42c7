#pragma once

#include "dbengine/DataSet.h"

#include <QList>
#include <QTreeWidget>

namespace db {
class DataSource;
}

namespace dbw {

class DataLink;

// A one-level tree of the rows of a data source, each node showing one field.
// Several nodes can be selected; the selection is given in the order in which the
// user made it, each node with its row. Reading the rows never moves the cursor.
class DBTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit DBTreeView(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDisplayField(const QString& field);

    QList<QTreeWidgetItem*> selectionInOrder() const;
    int rowOf(const QTreeWidgetItem* item) const;                 // 0-based row of the data set's order
    db::Bookmark bookmarkOf(const QTreeWidgetItem* item) const;
    void gotoItem(const QTreeWidgetItem* item);                   // makes the node's row current

private:
    void reload();
    void trackSelection();

    DataLink* link;
    QString displayField;
    QList<QTreeWidgetItem*> order;
};

} // namespace dbw
