/*
 * Stores a layout's groups and lists its bands in print order: title, page header, column header,
 * group headers from outermost, detail, group footers from innermost, then column footer, summary
 * and page footer. Pipeline gathering and name lookup both walk that list.
 */
#include "reportengine/Layout.h"

#include "reportengine/Pipeline.h"
#include "reportengine/SubReport.h"

namespace rpt {

Group& Layout::addGroup(const QString& field)
{
    // Each group lives behind its own pointer, so the returned reference and band addresses stay
    // put as more groups are added.
    groupList.push_back(std::make_unique<Group>(field));
    return *groupList.back();
}

void Layout::setColumns(QList<Length> leftEdges, Length width)
{
    columns = std::move(leftEdges);
    colWidth = width;
}

QList<const Band*> Layout::bands() const
{
    QList<const Band*> list{&title, &pageHeader, &columnHeader};
    for (const auto& g : groupList)
        list.append(&g->header);
    list.append(&detail);
    // Reversed so inner groups close first: groups A then B give headers A, B and footers B, A.
    for (auto it = groupList.rbegin(); it != groupList.rend(); ++it)
        list.append(&(*it)->footer);
    list << &columnFooter << &summary << &pageFooter;
    return list;
}

namespace {

void collect(const Container& c, QList<Pipeline*>& out)
{
    for (const auto& comp : c.components()) {
        // Regions are searched recursively; a sub-report adds the pipelines of its report,
        // skipping ones already listed.
        if (comp->kind() == Component::Kind::Region)
            collect(static_cast<const Region&>(*comp), out);
        else if (comp->kind() == Component::Kind::SubReport)
            for (Pipeline* p : static_cast<const SubReport&>(*comp).report.pipelines())
                if (!out.contains(p))
                    out.append(p);
    }
}

} // namespace

QList<Pipeline*> Layout::pipelines() const
{
    QList<Pipeline*> out;
    if (pipeline)
        out.append(pipeline);
    for (const Band* b : bands())
        collect(*b, out);
    return out;
}

Component* Layout::find(const QString& name) const
{
    // The first match in print order wins; nullptr when no band holds the name.
    for (const Band* b : bands())
        if (Component* c = b->find(name))
            return c;
    return nullptr;
}

} // namespace rpt
