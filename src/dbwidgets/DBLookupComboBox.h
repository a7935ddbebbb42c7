#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class DataSource;
}

namespace dbw {

class DataLink;

// A pick list: offers the values of one field of a lookup data set and takes only
// those. Bound (data source and field) it shows and writes the field of the
// current row; unbound (a grid cell's editor) it reports the value chosen. The
// current value shows even when the list does not hold it. The list is read
// without ever moving the lookup data set's cursor.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;
    void setLookupSource(db::DataSource* source, const QString& field);
    QString lookupField() const { return lookupFieldName; }

    QStringList listValues() const;
    QString value() const { return currentText(); }
    void setValue(const QString& v);             // shown as it is, listed or not
    void setReadOnly(bool on);
    bool isReadOnly() const { return readOnly; }

    // Unbound use: asked before the value changes; false refuses the change.
    std::function<bool()> editGate;
    std::function<void()> onDoubleClick;

signals:
    void valueChosen(const QString& value);      // a listed value the user picked or typed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPopup() override;

private:
    void reloadList();
    void showField();
    void commit(const QString& text);
    bool requestChange();

    DataLink* link;
    DataLink* lookupLink;
    QString lookupFieldName;
    QString shown;
    bool readOnly = false;
    bool filling = false;
};

} // namespace dbw
