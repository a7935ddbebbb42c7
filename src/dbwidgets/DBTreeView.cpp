#include "dbwidgets/DBTreeView.h"

#include "dbengine/Field.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/FieldText.h"
#include "platform/Dialogs.h"

namespace dbw {

namespace {
constexpr int BookmarkRole = Qt::UserRole + 1;
constexpr int RowRole = Qt::UserRole + 2;
} // namespace

DBTreeView::DBTreeView(QWidget* parent) : QTreeWidget(parent), link(new DataLink(this))
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::MultiSelection);
    connect(link, &DataLink::layoutChanged, this, &DBTreeView::reload);
    connect(link, &DataLink::rowsChanged, this, &DBTreeView::reload);
    connect(link, &DataLink::editEnded, this, &DBTreeView::reload);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &DBTreeView::trackSelection);
}

void DBTreeView::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
}

void DBTreeView::setDisplayField(const QString& field)
{
    displayField = field;
    reload();
}

void DBTreeView::reload()
{
    order.clear();
    clear();
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    db::Field* f = link->field(displayField);
    if (!ds || !f)
        return;
    QList<QTreeWidgetItem*> items;
    platform::guarded([&] {
        constexpr int Chunk = 500;
        for (int start = 0;; start += Chunk) {
            const auto rows = ds->readWindow(start, Chunk);
            for (int i = 0; i < int(rows.size()); ++i) {
                auto* item = new QTreeWidgetItem(QStringList{fieldText(f->type(), rows[i].values.value(f->index()))});
                item->setData(0, BookmarkRole, rows[i].bookmark);
                item->setData(0, RowRole, start + i);
                items << item;
            }
            if (int(rows.size()) < Chunk)
                break;
        }
    });
    addTopLevelItems(items);
}

void DBTreeView::trackSelection()
{
    const QList<QTreeWidgetItem*> now = selectedItems();
    order.erase(std::remove_if(order.begin(), order.end(), [&](QTreeWidgetItem* i) { return !now.contains(i); }),
                order.end());
    // Nodes selected at once (a range) join in the tree's order.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->isSelected() && !order.contains(item))
            order << item;
    }
}

QList<QTreeWidgetItem*> DBTreeView::selectionInOrder() const
{
    return order;
}

int DBTreeView::rowOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, RowRole).toInt() : -1;
}

db::Bookmark DBTreeView::bookmarkOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, BookmarkRole).toLongLong() : db::NoBookmark;
}

void DBTreeView::gotoItem(const QTreeWidgetItem* item)
{
    db::DataSet* ds = link->active() ? link->dataSet() : nullptr;
    if (ds && item)
        ds->gotoBookmark(bookmarkOf(item));
}

} // namespace dbw
