#pragma once

#include <QDate>
#include <QDateEdit>

namespace dbw {

// A date editor with a calendar drop-down that can also be empty: an empty date
// shows blank, and Delete or Backspace over the whole text empties it.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    QDate nullableDate() const;                 // null QDate when empty
    void setNullableDate(const QDate& d);
    bool isEmpty() const { return !nullableDate().isValid(); }

signals:
    void nullableDateChanged(const QDate& d);   // by the user or by code

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    static QDate emptyDate();
};

} // namespace dbw
