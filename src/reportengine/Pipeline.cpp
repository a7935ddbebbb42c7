#include "reportengine/Pipeline.h"

#include "reportengine/DataSource.h"
#include "reportengine/ReportError.h"

#include <algorithm>

namespace rpt {

namespace {

// Link values are matched as text: an integer key and the same key read as a
// floating-point number must meet, and QVariant has no hash of its own.
QString linkKey(const QVariant& v)
{
    if (v.isNull())
        return QString();
    return QStringLiteral("=") + v.toString();
}

// The link index's hash of a key: a key that reads as a whole number in its
// plainest form (as most links are) is that number, odd, and identifies the key
// without reading it back; any other key hashes to an even value.
size_t linkHash(const QString& key)
{
    const QStringView digits = QStringView(key).mid(1);
    bool isNumber = false;
    const qint64 n = digits.toLongLong(&isNumber);
    if (isNumber && n >= -(qint64(1) << 60) && n < (qint64(1) << 60) && QString::number(n) == digits)
        return (size_t(n) << 1) | 1;
    return size_t(qHash(key)) << 1;
}

} // namespace

Pipeline::Pipeline(QString name, DataSource* dataSource) : pipelineName(std::move(name)), source(dataSource) {}

void Pipeline::setMaster(Pipeline* master, const QString& masterFieldName, const QString& detailFieldName)
{
    masterPipeline = master;
    masterField = masterFieldName;
    detailField = detailFieldName;
    indexed = false;
}

int Pipeline::fieldIndex(const QString& field) const
{
    const auto it = fieldCache.constFind(field);
    if (it != fieldCache.constEnd())
        return *it;
    const int i = source ? source->fieldIndex(field) : -1;
    if (i < 0)
        throw ReportError(QStringLiteral("Field \"%1\" not found in pipeline %2").arg(field, pipelineName));
    fieldCache.insert(field, i);
    return i;
}

int Pipeline::rowCount() const
{
    return identity ? source->rowCount() : int(rows.size());
}

QVariant Pipeline::valueAt(int ordinal, int field) const
{
    if (ordinal < 0 || ordinal >= rowCount())
        return {};
    return sourceValue(identity ? ordinal : rows[size_t(ordinal)], field);
}

QVariant Pipeline::sourceValue(int row, int field) const
{
    if (fetchFrom >= 0) {
        const int at = fetchFrom;
        fetchFrom = -1;
        prefetchAhead(at);
    }
    return source->value(row, field);
}

QVariant Pipeline::value(const QString& field) const
{
    const int f = fieldIndex(field);
    return valueAt(position, f);
}

bool Pipeline::isNull(const QString& field) const
{
    const QVariant v = value(field);
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

void Pipeline::open()
{
    if (!source)
        throw ReportError(QStringLiteral("Pipeline %1 has no data source").arg(pipelineName));
    if (!source->isOpen())
        source->open();
    rows.clear();
    identity = false;
    position = 0;
    indexed = false;
    linkRuns.clear();
    fieldCache.clear();
}

void Pipeline::close()
{
    rows.clear();
    rows.shrink_to_fit();
    identity = false;
    linkRuns.clear();
    indexed = false;
    position = 0;
    if (closesSource && source && source->isOpen())
        source->close();
}

void Pipeline::buildLinkIndex()
{
    linkRuns.clear();
    const int f = fieldIndex(detailField);
    const int n = source->rowCount();
    QString runKey;
    int runStart = 0;
    for (int r = 0; r <= n; ++r) {
        const QString key = r < n ? linkKey(source->value(r, f)) : QString();
        if (r == n || r == 0 || key != runKey) {
            if (r > 0 && !runKey.isNull())
                linkRuns.push_back({linkHash(runKey), runStart, r - runStart});
            runKey = key;
            runStart = r;
        }
    }
    std::sort(linkRuns.begin(), linkRuns.end(), [](const LinkRun& a, const LinkRun& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.first < b.first;
    });
    indexed = true;
    prefetchedFrom = prefetchedTo = fetchFrom = -1;
}

std::pair<std::deque<Pipeline::LinkRun>::const_iterator, std::deque<Pipeline::LinkRun>::const_iterator>
Pipeline::candidateRuns(size_t hash) const
{
    return std::equal_range(linkRuns.cbegin(), linkRuns.cend(), LinkRun{hash, 0, 0},
                            [](const LinkRun& a, const LinkRun& b) { return a.hash < b.hash; });
}

void Pipeline::prefetchAhead(int masterPosition) const
{
    // Master rows looked ahead at once, and detail rows asked for at most: a
    // few statements a listing instead of one a title, in bounded memory.
    constexpr int MasterRowsAhead = 256;
    constexpr int DetailRowsAhead = 4096;
    const int mf = masterPipeline->fieldIndex(masterField);
    const int end = std::min(masterPipeline->rowCount(), masterPosition + MasterRowsAhead);
    std::vector<std::pair<int, int>> runs;
    int detailRows = 0;
    int m = masterPosition;
    for (; m < end && detailRows < DetailRowsAhead; ++m) {
        const QString key = linkKey(masterPipeline->valueAt(m, mf));
        if (key.isNull())
            continue;
        const auto [from, to] = candidateRuns(linkHash(key));
        for (auto run = from; run != to; ++run) {
            runs.emplace_back(run->first, run->count);
            detailRows += run->count;
        }
    }
    prefetchedFrom = masterPosition;
    prefetchedTo = m;
    if (!runs.empty())
        source->prefetch(runs);
}

void Pipeline::selectRange()
{
    rows.clear();
    identity = false;
    position = 0;
    if (!source->isOpen())
        source->open();
    if (!masterPipeline) {
        identity = true;
        return;
    }
    if (!indexed)
        buildLinkIndex();
    const QString key = linkKey(masterPipeline->value(masterField));
    if (key.isNull())
        return;  // a null key links to nothing, as in SQL
    // The rows are fetched when first read: a pass that only counts pages may
    // need none of them.
    const int at = masterPipeline->currentPosition();
    fetchFrom = at < prefetchedFrom || at >= prefetchedTo ? at : -1;
    const size_t hash = linkHash(key);
    const int f = fieldIndex(detailField);
    const auto [from, to] = candidateRuns(hash);
    for (auto run = from; run != to; ++run) {
        if (!(hash & 1) && linkKey(sourceValue(run->first, f)) != key)
            continue;  // another key of the same hash
        for (int r = run->first; r < run->first + run->count; ++r)
            rows.push_back(r);
    }
}

} // namespace rpt
