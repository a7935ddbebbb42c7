#pragma once

#include "reportengine/Component.h"

namespace rpt {

// A rule along one edge of its box.
class Line : public Component {
public:
    enum class Edge { Top, Bottom, Left, Right };
    Line(QString name, QRect geometry) : Component(Kind::Line, std::move(name), geometry) {}

    Edge edge = Edge::Top;
    Length weight = fromPoints(1);
    QColor color = Qt::black;
};

} // namespace rpt
