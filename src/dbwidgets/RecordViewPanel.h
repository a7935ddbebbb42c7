#pragma once

#include "dbengine/DataSource.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace dbw {

class DataLink;

// One field of a record view: a labelled control chosen by the field's type (a
// check box for Booleans or when asked, a date picker for dates, a pick list when
// a lookup source is given, else an edit).
struct RecordViewField {
    QString field;
    QString label;                   // empty: the field's display label
    bool readOnly = false;
    QString mask;
    bool checkBox = false;           // "True"/"False" stored in a text field
    db::DataSource* lookupSource = nullptr;
    QString lookupField;
};

// A panel with one labelled control per listed field of the current row (every
// field when none are listed). Horizontal: label beside control, one field per
// line; Grid: labels above controls in columns. Each control is named after its
// field, each label "lbl" + field.
class RecordViewPanel : public QWidget {
    Q_OBJECT
public:
    enum class Layout { Horizontal, Grid };

    explicit RecordViewPanel(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const;
    void setFields(const QList<RecordViewField>& fields);
    void setLayoutStyle(Layout style, int gridColumns = 3);
    void setReadOnly(bool on);
    void setLabelFont(const QFont& f);

    QWidget* control(const QString& field) const;
    QLabel* label(const QString& field) const;

private:
    void rebuild();

    DataLink* link;
    QList<RecordViewField> declared;
    Layout style = Layout::Horizontal;
    int columns = 3;
    bool readOnly = false;
    bool hasLabelFont = false;
    QFont labelFont;
    QWidget* body = nullptr;
    QStringList builtFor;
    QPointer<db::DataSource> builtSource;
    bool builtOpen = false;       // built while the data set was open
};

} // namespace dbw
