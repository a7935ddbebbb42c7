#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QButtonGroup;
class QGroupBox;

// Where a report goes: the items of the Print Options dialog in order, with the
// engine's device name and the output file's extension each one stands for.
struct ReportDeviceRow {
    const char* caption;
    const char* deviceType;
    const char* fileExt;
};
inline constexpr std::array<ReportDeviceRow, 6> ReportDevices{{
    {"Preview", "Screen", ".rtm"},
    {"Directly to Printer", "Printer", ".rtm"},
    {"Quattro Spread Sheet", "QuattroFile", ".wb1"},
    {"Excel Spread Sheet", "ExcelFile", ".xls"},
    {"Rich Text File", "RTFFile", ".rtf"},
    {"PDF File", "PDFFile", ".pdf"},
}};

// The Print Options dialog. It opens with "Preview" chosen; OK writes the chosen
// row into the session's ReportDeviceType and ReportFileExt, Cancel (and Escape,
// and the close box) leaves them alone. Controls by objectName: rgPrintOptions
// (its radio buttons rbPrintOption0..5), OKBtn, CancelBtn.
class TdlgRptFormat : public QDialog {
    Q_OBJECT
public:
    explicit TdlgRptFormat(QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);

    void OKBtnClick();

private:
    QGroupBox* rgPrintOptions;
    QButtonGroup* options;
};
