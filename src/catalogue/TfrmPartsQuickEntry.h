#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class TdmTamblorMain;

namespace dbw {
class DBTreeView;
}

// The instrumentation quick entry (unit UnitPartsQuickEntry): several parts of
// the parts list picked at once, with one publisher, become one part row each of
// the title the main window names as current.
class TfrmPartsQuickEntry : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPartsQuickEntry(QWidget* parent = nullptr);

    dbw::DBTreeView* dbtvlkParts = nullptr;
    QComboBox* cbPublishers = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormCreate();
    void btnOKClick();
    void btnCancelClick();

private:
    TdmTamblorMain& dm;
};

// The hidden instance the program creates at start-up (null before and after).
extern TfrmPartsQuickEntry* frmPartsQuickEntry;
