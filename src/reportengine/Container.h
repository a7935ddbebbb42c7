#pragma once

#include "reportengine/PageModel.h"

#include <memory>
#include <vector>

namespace rpt {

class Component;
class DataText;
class Label;
class Line;
class Memo;
class Pipeline;
class Region;
class SubReport;
class SystemVariable;

// Owns components in the order they were added, which is the order their print
// events run in.
class Container {
public:
    virtual ~Container();

    Label& addLabel(const QString& name, const QString& caption, QRect geometry);
    DataText& addDataText(const QString& name, Pipeline* pipeline, const QString& field, QRect geometry);
    Memo& addMemo(const QString& name, Pipeline* pipeline, const QString& field, QRect geometry);
    SystemVariable& addSystemVariable(const QString& name, SystemValue variable, QRect geometry);
    Line& addLine(const QString& name, QRect geometry, double weightPoints = 1, const QColor& color = Qt::black);
    Region& addRegion(const QString& name, QRect geometry);
    // The child layout runs once per row of the pipeline's master.
    SubReport& addSubReport(const QString& name, Pipeline* pipeline, QRect geometry);

    const std::vector<std::unique_ptr<Component>>& components() const { return items; }
    bool isEmpty() const { return items.empty(); }
    // Finds a component here or in a nested region, nullptr when absent.
    Component* find(const QString& name) const;

private:
    template <class T> T& adopt(std::unique_ptr<T> c);
    std::vector<std::unique_ptr<Component>> items;
};

} // namespace rpt
