#pragma once

#include "dbengine/FieldDef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace db {

class DataSet;

// A field of an open data set; reads and writes the current row's value (the
// edit buffer while editing or inserting). Owned by its data set, valid while it is open.
class Field {
public:
    Field(DataSet& owner, int index, const FieldDef& def) : ds(owner), idx(index), fd(def) {}

    int index() const { return idx; }
    const FieldDef& def() const { return fd; }
    QString name() const { return fd.name; }
    FieldType type() const { return fd.type; }
    int size() const { return fd.size; }
    QString displayLabel() const { return fd.displayLabel.isEmpty() ? fd.name : fd.displayLabel; }
    int displayWidth() const;
    DataSet& dataSet() const { return ds; }

    bool isNull() const;
    QVariant value() const;                 // null QVariant when empty; typed otherwise
    void setValue(const QVariant& v);       // needs edit or insert mode; converts to the field's type
    void clear() { setValue(QVariant()); }

    QString asString() const;               // "" when null; dates "yyyy-mm-dd"... see Literals
    int asInteger() const;                  // 0 when null
    bool asBoolean() const;                 // false when null
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    double asFloat() const;
    QString asMemo() const { return asString(); }

    void setAsString(const QString& s);     // "" sets null; parses per type, Error when it cannot
    void setAsInteger(int v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsDate(const QDate& v) { setValue(v); }

    // Value as shown in grids and edits (dates by the platform's short date format).
    QString displayText() const;

private:
    DataSet& ds;
    int idx;
    FieldDef fd;
};

} // namespace db
