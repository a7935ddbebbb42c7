#include "reportengine/Container.h"

#include "reportengine/SubReport.h"

namespace rpt {

Container::~Container() = default;

template <class T> T& Container::adopt(std::unique_ptr<T> c)
{
    T& ref = *c;
    items.push_back(std::move(c));
    return ref;
}

Label& Container::addLabel(const QString& name, const QString& caption, QRect geometry)
{
    return adopt(std::make_unique<Label>(name, caption, geometry));
}

DataText& Container::addDataText(const QString& name, Pipeline* pipeline, const QString& field, QRect geometry)
{
    return adopt(std::make_unique<DataText>(name, pipeline, field, geometry));
}

Memo& Container::addMemo(const QString& name, Pipeline* pipeline, const QString& field, QRect geometry)
{
    return adopt(std::make_unique<Memo>(name, pipeline, field, geometry));
}

SystemVariable& Container::addSystemVariable(const QString& name, SystemValue variable, QRect geometry)
{
    return adopt(std::make_unique<SystemVariable>(name, variable, geometry));
}

Line& Container::addLine(const QString& name, QRect geometry, double weightPoints, const QColor& color)
{
    Line& l = adopt(std::make_unique<Line>(name, geometry));
    l.weight = fromPoints(weightPoints);
    l.color = color;
    return l;
}

Region& Container::addRegion(const QString& name, QRect geometry)
{
    return adopt(std::make_unique<Region>(name, geometry));
}

SubReport& Container::addSubReport(const QString& name, Pipeline* pipeline, QRect geometry)
{
    return adopt(std::make_unique<SubReport>(name, pipeline, geometry));
}

Component* Container::find(const QString& name) const
{
    for (const auto& c : items) {
        if (c->name == name)
            return c.get();
        if (c->kind() == Component::Kind::Region)
            if (Component* inner = static_cast<const Region&>(*c).find(name))
                return inner;
        if (c->kind() == Component::Kind::SubReport)
            if (Component* inner = static_cast<const SubReport&>(*c).report.find(name))
                return inner;
    }
    return nullptr;
}

} // namespace rpt
