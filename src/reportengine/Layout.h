#pragma once

#include "reportengine/Container.h"

#include <QList>
#include <memory>
#include <vector>

namespace rpt {

// A band: its components sit at positions relative to its top left corner.
class Band : public Container {
public:
    explicit Band(BandKind kind) : kind(kind) {}
    BandKind kind;
    QString name;
    Length height = 0;
    bool growing = false;   // height follows the contents (and shrinks when parts are hidden)
    bool visible = true;
};

// Breaks whenever its field (or an outer group's) changes between rows.
class Group {
public:
    explicit Group(QString field) : field(std::move(field)) {}
    QString field;
    bool keepTogether = false;  // moves to the next page rather than split, unless it fills a page alone
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
};

// The bands and groups over one pipeline: a report, or the child layout of a
// sub-report (whose page header, page footer and columns are not used).
class Layout {
public:
    explicit Layout(Pipeline* pipeline) : pipeline(pipeline) {}
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    virtual ~Layout() = default;

    // Outermost first.
    Group& addGroup(const QString& field);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groupList; }

    // Detail in columns whose left edges lie at `leftEdges` (from the paper's
    // left edge), each `width` wide, filled top to bottom.
    void setColumns(QList<Length> leftEdges, Length width);
    const QList<Length>& columnLefts() const { return columns; }
    Length columnWidth() const { return colWidth; }

    // Every pipeline the layout and its sub-reports read, this one first.
    QList<Pipeline*> pipelines() const;
    // Finds a component in any band, region or sub-report.
    Component* find(const QString& name) const;

    Pipeline* pipeline;
    Band title{BandKind::Title};
    Band pageHeader{BandKind::PageHeader};
    Band columnHeader{BandKind::ColumnHeader};
    Band detail{BandKind::Detail};
    Band columnFooter{BandKind::ColumnFooter};
    Band summary{BandKind::Summary};
    Band pageFooter{BandKind::PageFooter};

    // Bands in print order, for walking a template.
    QList<const Band*> bands() const;

private:
    std::vector<std::unique_ptr<Group>> groupList;
    QList<Length> columns;
    Length colWidth = 0;
};

class SubReport : public Component {
public:
    SubReport(QString name, Pipeline* pipeline, QRect geometry)
        : Component(Kind::SubReport, std::move(name), geometry), report(pipeline) {}
    Layout report;
};

} // namespace rpt
