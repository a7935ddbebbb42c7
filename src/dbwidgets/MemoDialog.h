#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace db {
class DataSource;
}

namespace dbw {

class DataLink;

// A modal editor for a memo field of the current row (561 by 396 pixels). OK
// writes a changed text into the field, putting the row into edit mode; the row
// is saved as any other change. Controls: memo, OKBtn, CancelBtn.
class MemoDialog : public QDialog {
    Q_OBJECT
public:
    explicit MemoDialog(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setDataField(const QString& field) { fieldName = field; }
    void setReadOnly(bool on);
    QPlainTextEdit* editor() const { return memo; }

    // True when OK was pressed.
    bool execute();

private:
    DataLink* link;
    QString fieldName;
    QPlainTextEdit* memo;
    bool readOnly = false;
};

} // namespace dbw
