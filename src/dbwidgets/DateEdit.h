#pragma once

#include "dbwidgets/TypedText.h"

#include <QDate>
#include <QDateEdit>

namespace dbw {

// A date editor with a calendar drop-down that can also be empty: an empty date
// shows blank, and Delete or Backspace over the whole text empties it.
//
// Typed text is taken as a whole date, as a line edit takes it: the typed
// characters replace the selection (all of it when the control is entered by Tab,
// opened in a grid cell or clicked; a click into text being typed places the
// caret), and each time the text names a date ("15 Mar 2025", "15/3/2025",
// "15 3 25", with day, month and year in the order of the display format and the
// month as a number or a name) that date is the control's date at once. While
// the text names no date ("31 Apr 2024") the control holds the date it had before
// the typing; leaving such a text is refused with a message that gives the form
// of a date, and the text stays for mending (Esc shows the date from before
// again). A date in the form "2025-03-15" is taken whatever the display format.
// The arrow keys and the wheel step a date (the wheel only in the control that has
// the focus), and the calendar pop-up picks one; an empty date is not stepped, and
// its calendar opens on today. Tab and Shift+Tab leave the control.
class DateEdit : public QDateEdit, public TypedText {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    QDate nullableDate() const;                 // null QDate when empty
    void setNullableDate(const QDate& d);
    bool isEmpty() const { return !nullableDate().isValid(); }

    bool takeTyped() override;
    bool holdsRefusedText() const override;
    bool dropTyped() override;

signals:
    void nullableDateChanged(const QDate& d);   // by the user or by code

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    static QDate emptyDate();
    void showCalendarOnToday(QWidget* popup);
    bool typeKey(QKeyEvent* e);
    void showTyped(const QString& text, int cursor);
    void finishTyping();
    QDate typedDate(const QString& text) const;   // null when the text names no date the control takes
    QString refusal(const QString& text) const;

    bool typing = false;
    bool refusing = false;   // while the refusal is shown
    QDate beforeTyping;   // the date kept while the typed text names none
};

} // namespace dbw
