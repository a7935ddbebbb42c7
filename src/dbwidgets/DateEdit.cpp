#include "dbwidgets/DateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace dbw {

// The smallest date of the editor stands for "no date": Qt shows the special
// value text (a blank) there instead of the date.
QDate DateEdit::emptyDate()
{
    return QDate(100, 1, 1);
}

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setMinimumDate(emptyDate());
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    setDate(emptyDate());
    connect(this, &QDateEdit::dateChanged, this, [this] { emit nullableDateChanged(nullableDate()); });
}

QDate DateEdit::nullableDate() const
{
    return date() == emptyDate() ? QDate() : date();
}

void DateEdit::setNullableDate(const QDate& d)
{
    if (d == nullableDate())
        return;
    setDate(d.isValid() ? d : emptyDate());
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    const bool clearKey = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
    if (clearKey && (lineEdit()->selectedText() == lineEdit()->text() || isEmpty())) {
        setNullableDate(QDate());
        e->accept();
        return;
    }
    if (isEmpty() && !e->text().isEmpty() && e->text().at(0).isDigit()) {
        // Typing into an empty date starts from today rather than the placeholder.
        setDate(QDate::currentDate());
        selectAll();
    }
    QDateEdit::keyPressEvent(e);
}

} // namespace dbw
