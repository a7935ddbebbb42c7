#pragma once

#include <QCheckBox>
#include <functional>

namespace db {
class DataSource;
}

namespace dbw {

class DataLink;

// A check box bound to a field storing "True"/"False" (or a Boolean); an empty
// value shows unchecked. The mouse-press hook runs before the box reacts and
// returns true to consume the press, so that the box does not toggle.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(const QString& text, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;
    void setValues(const QString& checked, const QString& unchecked);
    void setReadOnly(bool on) { readOnly = on; }

    std::function<bool()> onMousePress;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void nextCheckState() override;

private:
    void showField();

    DataLink* link;
    QString checkedValue = QStringLiteral("True");
    QString uncheckedValue = QStringLiteral("False");
    bool readOnly = false;
};

} // namespace dbw
