#include "dbwidgets/DataLink.h"

#include "dbengine/DataSource.h"
#include "dbengine/Field.h"
#include "platform/Dialogs.h"

namespace dbw {

DataLink::DataLink(QObject* parent) : QObject(parent)
{
    connect(this, &DataLink::stateChanged, this, &DataLink::displayChanged);
    connect(this, &DataLink::recordChanged, this, &DataLink::displayChanged);
    connect(this, &DataLink::fieldChanged, this, &DataLink::displayChanged);
    connect(this, &DataLink::layoutChanged, this, &DataLink::displayChanged);
}

void DataLink::setFieldName(const QString& name)
{
    boundName = name;
    emit displayChanged();
}

void DataLink::setDataSource(db::DataSource* s)
{
    if (source == s)
        return;
    if (source)
        disconnect(source, nullptr, this, nullptr);
    source = s;
    if (source)
        connect(source, &db::DataSource::dataSetChanged, this, &DataLink::attach);
    attach();
}

void DataLink::attach()
{
    for (const auto& c : conns)
        disconnect(c);
    conns.clear();
    attached = source ? source->dataSet() : nullptr;
    lastState = attached ? attached->state() : db::DataSetState::Inactive;
    if (db::DataSet* ds = attached) {
        conns << connect(ds, &db::DataSet::stateChanged, this, [this](db::DataSetState st) {
            const bool ended = lastState == db::DataSetState::Edit && st == db::DataSetState::Browse;
            lastState = st;
            emit stateChanged();
            if (ended)
                emit editEnded();
        });
        // Opening and closing also announce a new layout and new rows around the
        // change of activity; widgets hear of it once, as a new layout, so that a
        // grid counts the rows of a large table once and not three times.
        wasActive = ds->isActive();
        conns << connect(ds, &db::DataSet::activeChanged, this, [this](bool on) {
            wasActive = on;
            openingOrClosing = true;
            emit layoutChanged();
            emit stateChanged();
        });
        conns << connect(ds, &db::DataSet::currentChanged, this, &DataLink::recordChanged);
        conns << connect(ds, &db::DataSet::fieldChanged, this, &DataLink::fieldChanged);
        conns << connect(ds, &db::DataSet::rowsChanged, this, [this] {
            if (openingOrClosing) {
                openingOrClosing = false;
                return;
            }
            emit rowsChanged();
        });
        conns << connect(ds, &db::DataSet::layoutChanged, this, [this, ds] {
            if (ds->isActive() != wasActive || openingOrClosing)
                return;
            emit layoutChanged();
        });
        conns << connect(ds, &QObject::destroyed, this, &DataLink::attach);
    }
    emit layoutChanged();
    emit stateChanged();
}

db::DataSet* DataLink::dataSet() const
{
    return attached;
}

bool DataLink::active() const
{
    return attached && attached->isActive();
}

bool DataLink::editing() const
{
    return active() && attached->isEditing();
}

bool DataLink::autoEdit() const
{
    return source && source->autoEdit();
}

db::Field* DataLink::field(const QString& name) const
{
    if (!active() || name.isEmpty())
        return nullptr;
    return attached->findField(name);
}

bool DataLink::requestEdit() const
{
    if (!active())
        return false;
    if (attached->isEditing())
        return true;
    if (!autoEdit() || !attached->canModify() || (source && !source->enabled()))
        return false;
    platform::guarded([this] { attached->edit(); });
    return attached && attached->isEditing();
}

} // namespace dbw
