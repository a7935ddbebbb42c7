/*
 * Sets a text component's font, reads a data text's field from its pipeline, and formats a field
 * value as printed text.
 */
#include "reportengine/TextComponent.h"

#include "reportengine/Pipeline.h"

namespace rpt {

// Returns the component itself so that further setters can be chained.
TextComponent& TextComponent::setFont(const QString& family, double pointSize, bool bold, bool italic)
{
    font.family = family;
    font.pointSize = pointSize;
    font.bold = bold;
    font.italic = italic;
    return *this;
}

QVariant DataText::value() const
{
    // No pipeline or no field name gives an invalid QVariant, which formatValue prints as empty.
    if (!pipeline || field.isEmpty())
        return {};
    return pipeline->value(field);
}

QString formatValue(const QVariant& value, const QString& dateFormat)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(dateFormat.isEmpty() ? QStringLiteral("M/d/yyyy") : dateFormat);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(dateFormat.isEmpty() ? QStringLiteral("M/d/yyyy h:mm:ss AP") : dateFormat);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("h:mm:ss AP"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits in 'g' form: 0.1 prints as 0.1 and 1e20 as 1e+20.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace rpt
