#pragma once

#include "reports/ReportCriteria.h"

#include <QDialog>
#include <QString>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TdmTamblorMain;

namespace dbw {
class DateEdit;
}

// The plain OK / Cancel dialog others build on: a fixed border, centred, the
// framed bevel `Bevel1` and, below it, `OKBtn` (the default button, accepts) and
// `CancelBtn` (answers Escape, rejects).
class TOKBottomDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOKBottomDlg(QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    QVBoxLayout* bevelLayout = nullptr;   // the bevel's content
    QHBoxLayout* buttonRow = nullptr;
};

// Report Criteria: the sort fields, the "field is value" rows, the date of the
// last performance, the part grouping and the instrument of a customised
// listing. OK builds the listing's result tables; criteria that could not be
// built close the dialog as Cancel would, so nothing older gets printed.
// Controls by objectName as the fields below; the date match buttons are
// rbAfter, rbBefore and rbOn.
class TfrmReportCriteria : public TOKBottomDlg {
    Q_OBJECT
public:
    TfrmReportCriteria(TdmTamblorMain& dm, const QString& libraryTitle, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QPushButton* HelpBtn = nullptr;
    QCheckBox* ckbSortedBy = nullptr;
    std::array<QComboBox*, 4> cbSortFieldNames{};
    QCheckBox* ckbFoundBy = nullptr;
    std::array<QComboBox*, 3> cbFindFieldNames{};
    std::array<QComboBox*, 3> cbFindFieldValue{};
    QCheckBox* cbLastPlayed = nullptr;
    QGroupBox* rgDateMatchType = nullptr;
    dbw::DateEdit* dtpLastPlayed = nullptr;
    QLineEdit* edPartGrouping = nullptr;
    QComboBox* cbPartInstrument = nullptr;

    // The readable criteria of the last OK, which the report title ends with.
    QString CriteriaText;

    void FormCreate();
    void PopulateFieldNameMenus();
    void PopulateValueMenu(QComboBox* findList);
    void cbLastPlayedClick();
    void HelpBtnClick();
    void OKBtnClick();

    // The dialog's choices as plain values.
    ReportCriteria criteria() const;
    // True once OK has written the result tables.
    bool resultsBuilt() const { return built; }

private:
    void buildControls();

    TdmTamblorMain& dm;
    QString libraryTitle;
    QButtonGroup* dateMatch = nullptr;
    bool built = false;
};
