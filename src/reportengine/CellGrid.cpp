#include "reportengine/CellGrid.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace rpt {

namespace {
const CellValue emptyCell;
}

CellGrid::CellGrid(const QString& dateFormat) : dateFmt(dateFormat) {}

void CellGrid::setCell(int row, int column, CellValue value)
{
    if (row < 0 || column < 0)
        throw SpreadsheetError(QStringLiteral("Cell %1,%2 lies outside the sheet").arg(row).arg(column));
    if (size_t(row) >= rows.size())
        rows.resize(size_t(row) + 1);
    auto& cells = rows[size_t(row)];
    if (size_t(column) >= cells.size())
        cells.resize(size_t(column) + 1);
    cells[size_t(column)] = std::move(value);
    columns = std::max(columns, column + 1);
}

const CellValue& CellGrid::cell(int row, int column) const
{
    if (row < 0 || size_t(row) >= rows.size() || column < 0 || size_t(column) >= rows[size_t(row)].size())
        return emptyCell;
    return rows[size_t(row)][size_t(column)];
}

void CellGrid::setColumnWidth(int column, int characters)
{
    if (column < 0)
        return;
    if (size_t(column) >= widths.size())
        widths.resize(size_t(column) + 1, 0);
    widths[size_t(column)] = std::max(0, characters);
}

int CellGrid::columnWidth(int column) const
{
    return column >= 0 && size_t(column) < widths.size() ? widths[size_t(column)] : 0;
}

QString CellGrid::displayText(const CellValue& value) const
{
    return std::visit(
        [this](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 15);
            else if constexpr (std::is_same_v<T, QDate>)
                return v.toString(dateFmt);
            else
                return v ? QStringLiteral("True") : QStringLiteral("False");
        },
        value);
}

void CellGrid::checkFits(int maxRows, int maxColumns, const QString& sheetKind) const
{
    const QLocale en(QLocale::English);
    if (rowCount() > maxRows)
        throw SpreadsheetError(QStringLiteral("The sheet has %1 rows; %2 holds at most %3.")
                                   .arg(en.toString(rowCount()), sheetKind, en.toString(maxRows)));
    if (columnCount() > maxColumns)
        throw SpreadsheetError(QStringLiteral("The sheet has %1 columns; %2 holds at most %3.")
                                   .arg(en.toString(columnCount()), sheetKind, en.toString(maxColumns)));
}

bool CellGrid::isBlank(const CellValue& value)
{
    if (const QString* text = std::get_if<QString>(&value))
        return text->isEmpty();
    if (const QDate* date = std::get_if<QDate>(&value))
        return !date->isValid();
    return std::holds_alternative<std::monostate>(value);
}

CellValue CellGrid::toCellValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return d;
        return value.toString();
    }
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date();
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

} // namespace rpt
