#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <deque>
#include <vector>

namespace rpt {

class DataSource;

// A report's reader of one data source. A detail pipeline names a master and
// one link (master field = detail field) and yields only the rows matching the
// master's current row, in stored order. Each pipeline keeps its own position,
// so several may read one source.
class Pipeline {
public:
    Pipeline(QString name, DataSource* source);

    const QString& name() const { return pipelineName; }
    DataSource* dataSource() const { return source; }

    void setMaster(Pipeline* master, const QString& masterField, const QString& detailField);
    Pipeline* master() const { return masterPipeline; }
    // Whether closing the pipeline after a run closes its data source (default true).
    void setCloseDataSource(bool close) { closesSource = close; }

    // Values of the current row; a null QVariant when there is no current row.
    // An unknown field throws ReportError.
    QVariant value(const QString& field) const;
    bool isNull(const QString& field) const;
    // Rows in the current range (all rows, or those of the master's current row).
    int rowCount() const;
    bool eof() const { return position >= rowCount(); }

    // Used by the engine during a run.
    void open();
    void close();
    void selectRange();           // all rows, or the rows linked to the master's current row
    void setPosition(int ordinal) { position = ordinal; }
    int currentPosition() const { return position; }
    int fieldIndex(const QString& field) const;   // throws for an unknown field
    QVariant valueAt(int ordinal, int field) const;

private:
    void buildLinkIndex();
    // Tells the source which detail rows the master rows from `masterPosition` on
    // will read, so that it fetches them together rather than title by title.
    void prefetchAhead(int masterPosition) const;
    // A row of the source, read after any prefetch the range is waiting for.
    QVariant sourceValue(int row, int field) const;

    QString pipelineName;
    DataSource* source;
    Pipeline* masterPipeline = nullptr;
    QString masterField;
    QString detailField;
    bool closesSource = true;

    bool identity = false;   // the range is every row of the source
    std::vector<int> rows;   // data-source rows of the current range otherwise
    int position = 0;
    bool indexed = false;
    // Runs of rows sharing a link key, by the key's hash and then in stored order:
    // a few bytes a run whatever the keys; a key that is no whole number is read
    // back from the run's first row.
    struct LinkRun {
        size_t hash;
        int first;
        int count;
    };
    // In blocks: growing it never holds the runs twice, as a vector's doubling would.
    std::deque<LinkRun> linkRuns;
    // Runs whose key hashes to `hash`; the caller compares the keys.
    std::pair<std::deque<LinkRun>::const_iterator, std::deque<LinkRun>::const_iterator>
    candidateRuns(size_t hash) const;
    // The master positions whose detail rows were last handed to prefetch, and the
    // master position to prefetch from when a row is read next (-1: none).
    mutable int prefetchedFrom = -1;
    mutable int prefetchedTo = -1;
    mutable int fetchFrom = -1;
    mutable QHash<QString, int> fieldCache;
};

} // namespace rpt
