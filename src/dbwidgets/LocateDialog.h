#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class DataSource;
}

namespace dbw {

// "Locate Field Value": finds the first or the next row whose chosen field
// matches a value and makes it the data set's current row. Controls: cbFields
// (every field, sorted by name), edValue, rbExact / rbPartialStart,
// chkCaseSensitive, btnFindFirst, btnFindNext, btnClose.
class LocateDialog : public QDialog {
    Q_OBJECT
public:
    enum class Match { Exact, Start };
    enum class DefaultButton { FindFirst, FindNext };
    static constexpr const char* NotFoundMessage = "Value not found";

    explicit LocateDialog(db::DataSource* source, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { src = source; }
    void setInitialField(const QString& field) { initialField = field; }
    void setMatch(Match m);
    void setCaseSensitive(bool on);
    void setDefaultButton(DefaultButton b);
    void setShowMessages(bool on) { messages = on; }

    void setField(const QString& field);
    QString field() const;
    void setValue(const QString& value);
    QString value() const;

    bool findFirst();
    bool findNext();
    // Shows the dialog modally (through the dialog seam).
    int execute();

private:
    bool find(bool next);
    void fillFields();

    QPointer<db::DataSource> src;
    QString initialField;
    bool messages = true;
    QComboBox* cbFields;
    QLineEdit* edValue;
    QRadioButton* rbExact;
    QRadioButton* rbStart;
    QCheckBox* chkCase;
    QPushButton* btnFirst;
    QPushButton* btnNext;
};

} // namespace dbw
