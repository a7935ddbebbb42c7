#pragma once

#include "reportengine/Component.h"

namespace rpt {

class Pipeline;

// Labels, data texts, memos and system variables.
class TextComponent : public Component {
public:
    using Component::Component;

    FontSpec font;
    QColor color = Qt::black;
    Align align = Align::Left;
    bool wordWrap = false;
    bool autoSize = false;   // width follows the text (right- and centre-aligned keep their edge or centre)
    bool stretch = false;    // height grows with the wrapped text
    // Gets the text about to print and may replace it.
    std::function<void(TextComponent&, QString&)> onGetText;

    TextComponent& setFont(const QString& family, double pointSize, bool bold = false, bool italic = false);
    TextComponent& setAlign(Align a) { align = a; return *this; }
    TextComponent& setColor(const QColor& c) { color = c; return *this; }
};

class Label : public TextComponent {
public:
    Label(QString name, QString caption, QRect geometry)
        : TextComponent(Kind::Label, std::move(name), geometry), caption(std::move(caption)) {}
    QString caption;
};

// A field of a pipeline's current row, or, with no field, whatever the get-text
// handler supplies.
class DataText : public TextComponent {
public:
    DataText(QString name, Pipeline* pipeline, QString field, QRect geometry, Kind kind = Kind::DataText)
        : TextComponent(kind, std::move(name), geometry), pipeline(pipeline), field(std::move(field)) {}

    // The value about to print (null without a field or a current row).
    QVariant value() const;

    Pipeline* pipeline;
    QString field;
    QString displayFormat;   // a QDate/QDateTime format for date values; empty: M/d/yyyy
};

// A data text that wraps at word boundaries and grows downwards.
class Memo : public DataText {
public:
    Memo(QString name, Pipeline* pipeline, QString field, QRect geometry)
        : DataText(std::move(name), pipeline, std::move(field), geometry, Kind::Memo)
    {
        wordWrap = true;
        stretch = true;
    }
};

class SystemVariable : public TextComponent {
public:
    SystemVariable(QString name, SystemValue variable, QRect geometry)
        : TextComponent(Kind::SystemVariable, std::move(name), geometry), variable(variable) {}
    SystemValue variable;
};

// Formats a value as the program's reports print it (dates M/d/yyyy, booleans
// True/False, null as the empty text).
QString formatValue(const QVariant& value, const QString& dateFormat = {});

} // namespace rpt
