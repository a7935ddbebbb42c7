#pragma once

#include "dbwidgets/TypedText.h"

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QMouseEvent;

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
//
// Typing searches the list: the first entry that begins with the typed text is
// the one chosen, and leaving the control takes it. A text that begins no entry
// is refused with a message naming the list, and stays for mending.
class DBLookupComboBox : public QComboBox, public TypedText {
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

    bool takeTyped() override;
    bool holdsRefusedText() const override;
    bool dropTyped() override;

    // Unbound use: asked before the value changes; false refuses the change.
    std::function<bool()> editGate;
    std::function<void()> onDoubleClick;

signals:
    void valueChosen(const QString& value);      // a listed value the user picked or typed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPopup() override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    int entryFor(const QString& text) const;     // the entry typing `text` chooses, -1 for none
    void markFirstMatch();
    bool closeListForClick(QMouseEvent* press);
    void deliverClick(QMouseEvent* release);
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
    bool refusing = false;   // while the refusal is shown
    QPointer<QWidget> clickTarget;   // clicked while the list was open, until the button is released
};

} // namespace dbw
