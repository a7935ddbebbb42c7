#pragma once

#include "reportengine/Band.h"
#include "reportengine/Group.h"
#include "reportengine/Line.h"
#include "reportengine/Region.h"
#include "reportengine/TextComponent.h"

#include <QList>
#include <memory>
#include <vector>

namespace rpt {

class Pipeline;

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

} // namespace rpt
