#pragma once

// Independent readers for the files the spreadsheet devices write: FreeXL and xlrd
// for Excel workbooks, libwps's wks2csv and Gnumeric's ssconvert for Quattro Pro
// notebooks.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <freexl.h>
#include <gtest/gtest.h>
#include <vector>

namespace sheettest {

struct XlsCell {
    int type = FREEXL_CELL_NULL;
    QString text;     // text, date ("yyyy-mm-dd") or the number printed with %.17g
    double number = 0;
};

struct XlsSheet {
    bool opened = false;
    unsigned rows = 0;
    unsigned short columns = 0;
    std::vector<std::vector<XlsCell>> cells;

    XlsCell at(unsigned r, unsigned c) const
    {
        return r < cells.size() && c < cells[r].size() ? cells[r][c] : XlsCell{};
    }
};

// Reads the first worksheet whole.
inline XlsSheet readXls(const QString& path)
{
    XlsSheet sheet;
    const void* handle = nullptr;
    const QByteArray file = path.toLocal8Bit();
    if (freexl_open(file.constData(), &handle) != FREEXL_OK) {
        freexl_close(handle);
        return sheet;
    }
    if (freexl_select_active_worksheet(handle, 0) == FREEXL_OK
        && freexl_worksheet_dimensions(handle, &sheet.rows, &sheet.columns) == FREEXL_OK) {
        sheet.opened = true;
        sheet.cells.resize(sheet.rows);
        for (unsigned r = 0; r < sheet.rows; ++r) {
            sheet.cells[r].resize(sheet.columns);
            for (unsigned short c = 0; c < sheet.columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    sheet.opened = false;
                    continue;
                }
                XlsCell& cell = sheet.cells[r][c];
                cell.type = v.type;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    break;
                }
            }
        }
    }
    freexl_close(handle);
    return sheet;
}

// The text of every cell of the first sheet as xlrd reads it, row by row; `error`
// receives what xlrd said when it refused the workbook.
inline std::vector<QStringList> readXlsWithXlrd(const QString& path, QString* error = nullptr)
{
    static const char* script = R"(
import json, sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(json.dumps([[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]))
)";
    QProcess p;
    // Debian's own interpreter, which python3-xlrd installs into.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    p.waitForFinished(60000);
    if (error)
        *error = QString::fromUtf8(p.readAllStandardError());
    std::vector<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}

// Rows of comma-separated values, fields quoted with '"' where needed.
inline std::vector<QStringList> parseCsv(const QString& out)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar ch = out.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < out.size() && out.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = any = true;
        } else if (ch == u',') {
            row << field;
            field.clear();
        } else if (ch == u'\n') {
            if (any || !field.isEmpty() || !row.isEmpty()) {
                row << field;
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    return rows;
}

// The rows wks2csv prints for a notebook's first page, without its "Col1,Col2,..."
// title line. `ok` is false when the tool refused the file.
inline std::vector<QStringList> readWb1(const QString& path, bool* ok = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("wks2csv"), {path});
    const bool finished = p.waitForFinished(60000);
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (out.startsWith(QStringLiteral("Col1")))  // the tool's title line is never quoted
        out.remove(0, out.indexOf(u'\n') + 1);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return parseCsv(out);
}

// The first sheet as Gnumeric reads it, converted by ssconvert to UTF-8 CSV;
// `error` receives what the tool said.
inline std::vector<QStringList> readWithGnumeric(const QString& path, const QString& csvPath,
                                                 QString* error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("ssconvert"), {QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), path, csvPath});
    p.waitForFinished(60000);
    if (error)
        *error = QString::fromUtf8(p.readAllStandardError());
    QFile csv(csvPath);
    if (!csv.open(QIODevice::ReadOnly))
        return {};
    return parseCsv(QString::fromUtf8(csv.readAll()));
}

} // namespace sheettest
