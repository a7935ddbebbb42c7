#pragma once

#include "dbwidgets/DateEdit.h"

namespace db {
class DataSource;
}

namespace dbw {

class DataLink;

// A date picker bound to a date field; an empty field shows blank and the user
// can empty it again.
class DBDateEdit : public DateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;

private:
    void showField();
    void write(const QDate& d);

    DataLink* link;
    bool filling = false;
};

} // namespace dbw
