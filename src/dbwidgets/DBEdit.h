#pragma once

#include <QLineEdit>

namespace db {
class DataSource;
}

namespace dbw {

class DataLink;

// An edit bound to one field of the current row. Its maximum length comes from
// the field's size; an optional picture mask limits what can be typed. Typing
// into a browsing row edits it only when the source edits automatically.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;
    void setMask(const QString& picture);      // empty: no mask

private:
    void showField();
    void write();
    void applyValidator();

    DataLink* link;
    QString mask;
    QString validatedFor;
};

} // namespace dbw
