#include "dbengine/DataSetPrivate.h"

#include "dbengine/DataSource.h"
#include "dbengine/Error.h"

namespace db {

namespace {

QVariant masterValue(DataSet& master, const QString& field)
{
    Field* f = master.findField(field);
    if (!f)
        throw Error(QString("Field '%1' not found").arg(field));
    return sq::toStored(f->value(), f->type());
}

} // namespace

std::optional<QVariantList> DataSet::Impl::linkValues()
{
    DataSet* m = q.master ? q.master->dataSet() : nullptr;
    const QStringList masterFields = splitFieldList(q.masterFieldList);
    if (!m || masterFields.isEmpty())
        return QVariantList{};
    if (!m->isActive() || (m->isEmpty() && m->state() != DataSetState::Insert))
        return std::nullopt;
    QVariantList out;
    for (const QString& f : masterFields)
        out << masterValue(*m, f);
    return out;
}

QStringList DataSet::Impl::detailFieldNames() const
{
    QStringList det = splitFieldList(q.detailFieldList);
    return det.isEmpty() ? splitFieldList(q.masterFieldList) : det;
}

// The master values the rows now read belong to, so that a master's move
// re-reads the detail only when they change.
void DataSet::Impl::rememberLink()
{
    const auto values = linkValues();
    link.values = values.value_or(QVariantList{});
    link.valid = values.has_value();
}

void DataSet::Impl::registerWithMaster()
{
    DataSet* m = q.master ? q.master->dataSet() : nullptr;
    if (link.masterSet == m)
        return;
    if (link.masterSet)
        link.masterSet->d->link.details.removeAll(&q);
    link.masterSet = m;
    if (m && !m->d->link.details.contains(&q))
        m->d->link.details << &q;
}

void DataSet::Impl::beforeChangeOfDetails()
{
    for (const QPointer<DataSet>& det : link.details)
        if (det && det->isActive())
            det->checkBrowseMode();
}

void DataSet::Impl::afterChangeOfDetails()
{
    const auto details = link.details;
    for (const QPointer<DataSet>& det : details)
        if (det && det->isActive())
            det->d->masterMoved();
}

void DataSet::Impl::masterMoved()
{
    auto values = linkValues();
    if (values.has_value() == link.valid && values.value_or(QVariantList{}) == link.values)
        return;
    loadEnd(false);
    announceRows();
    announceMove();
}

// Details follow first, so a receiver of the move sees them on the new row.
void DataSet::Impl::announceMove()
{
    afterChangeOfDetails();
    // A grid listing rows that another workstation's commit moved would put the
    // cursor on a row it does not show, and an edit typed there would be lost.
    if (rowsChangedElsewhere())
        emit q.rowsChanged();
    emit q.currentChanged();
}

void DataSet::setMasterSource(DataSource* source)
{
    if (source == master)
        return;
    disconnect(d->link.sourceConnection);
    disconnect(d->link.sourceGone);
    d->changeView(master, source, true);
    d->registerWithMaster();
    if (master) {
        d->link.sourceConnection = connect(master, &DataSource::dataSetChanged, this, [this] {
            d->registerWithMaster();
        });
        d->link.sourceGone = connect(master, &QObject::destroyed, this, [this] {
            master = nullptr;
            d->registerWithMaster();
        });
    }
}

void DataSet::setMasterFields(const QString& fields)
{
    if (fields != masterFieldList)
        d->changeView(masterFieldList, fields, true);
}

void DataSet::setDetailFields(const QString& fields)
{
    if (fields != detailFieldList)
        d->changeView(detailFieldList, fields, true);
}

} // namespace db
