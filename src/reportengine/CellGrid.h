#pragma once

#include "reportengine/ReportError.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <variant>
#include <vector>

namespace rpt {

// One cell of a worksheet: empty, text, number, date or Boolean.
using CellValue = std::variant<std::monostate, QString, double, QDate, bool>;

// A worksheet that cannot be written as asked (too many rows or columns). The
// message is meant for the user.
class SpreadsheetError : public ReportError {
public:
    using ReportError::ReportError;
};

// One sheet of typed cells with column widths, independent of any file format; the
// spreadsheet writers turn it into a workbook. Rows and columns count from 0 and may
// be left sparse.
class CellGrid {
public:
    // How a date cell shows: a pattern of y, M and d with separators between them
    // ("yyyy-MM-dd", "yyyy-M-d"), as QDate::toString reads it.
    explicit CellGrid(const QString& dateFormat = QStringLiteral("yyyy-MM-dd"));

    void setCell(int row, int column, CellValue value);
    // The typed form of a field's value: null -> empty, Boolean, any number -> number,
    // date -> date, a date-time at midnight -> date, any other date-time or value -> text.
    void setValue(int row, int column, const QVariant& value) { setCell(row, column, toCellValue(value)); }
    const CellValue& cell(int row, int column) const;

    // One past the last row and column that were written (0 for an empty sheet).
    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return columns; }
    const std::vector<CellValue>& row(int r) const { return rows.at(size_t(r)); }
    // Calls visit(row, column, value) for every cell that is not blank, row by row.
    template <typename Visit>
    void forEachCell(Visit&& visit) const
    {
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                if (!isBlank(rows[r][c]))
                    visit(int(r), int(c), rows[r][c]);
    }

    // Width in characters of the default font; 0 means the format's default width.
    void setColumnWidth(int column, int characters);
    int columnWidth(int column) const;

    QString dateFormat() const { return dateFmt; }
    QString sheetName() const { return name; }
    void setSheetName(const QString& sheetName) { name = sheetName; }

    // The text a writer puts in a cell that holds no number: Booleans read "True" or
    // "False", dates follow the date format, numbers use "." and no grouping.
    QString displayText(const CellValue& value) const;

    static CellValue toCellValue(const QVariant& value);
    // Nothing to write: no value, empty text or an invalid date. Writers leave such
    // cells out (the Excel string table, for one, holds no empty strings).
    static bool isBlank(const CellValue& value);

    // Throws SpreadsheetError unless the grid fits `maxRows` by `maxColumns`; `sheetKind`
    // names the target in the message ("an Excel worksheet").
    void checkFits(int maxRows, int maxColumns, const QString& sheetKind) const;

private:
    std::vector<std::vector<CellValue>> rows;
    std::vector<int> widths;
    int columns = 0;
    QString dateFmt;
    QString name = QStringLiteral("Sheet1");
};

} // namespace rpt
