#include "dbwidgets/DateEdit.h"

#include "platform/Dialogs.h"

#include <QCalendarWidget>
#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

namespace dbw {
namespace {

enum class Part { Day, Month, Year };

// Day, month and year in the order the display format shows them (quoted text and
// weekday names left out).
QList<Part> partOrder(const QString& format)
{
    QList<std::pair<qsizetype, Part>> found;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (!quoted) {
            const auto seen = [&](Part p) {
                return std::any_of(found.cbegin(), found.cend(), [p](const auto& f) { return f.second == p; });
            };
            if (c == QLatin1Char('d') && run <= 2 && !seen(Part::Day))
                found.append({i, Part::Day});
            else if (c == QLatin1Char('M') && !seen(Part::Month))
                found.append({i, Part::Month});
            else if (c == QLatin1Char('y') && !seen(Part::Year))
                found.append({i, Part::Year});
        }
        i += run - 1;
    }
    if (found.size() != 3)
        return {Part::Day, Part::Month, Part::Year};
    QList<Part> order;
    for (const auto& f : found)
        order.append(f.second);
    return order;
}

// The month a typed name stands for (its short name, or at least three letters of
// its full name), or 0.
int monthNamed(const QString& name, const QLocale& locale)
{
    QString n = name;
    if (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    for (int m = 1; m <= 12; ++m) {
        for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
            QString known = locale.monthName(m, f);
            if (known.endsWith(QLatin1Char('.')))
                known.chop(1);
            if (known.compare(n, Qt::CaseInsensitive) == 0
                || (n.size() >= 3 && f == QLocale::LongFormat && known.startsWith(n, Qt::CaseInsensitive)))
                return m;
        }
    }
    return 0;
}

// A two-digit year is the one nearest to now, reaching twenty years ahead at most.
int fullYear(int twoDigits)
{
    int year = 2000 + twoDigits;
    if (year > QDate::currentDate().year() + 20)
        year -= 100;
    return year;
}

// A key that only changes what the next key means (Shift before a capital letter).
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool isDateChar(QChar c)
{
    return c.isLetterOrNumber() || QStringLiteral(" ./-,").contains(c);
}

// The form the program's own imports and exports write ("2025-03-15"), whatever the
// display format; an invalid date when the text is not in that form.
QDate isoDate(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = iso.match(text);
    return m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
}

QDate parseTyped(const QString& text, const QString& format, const QLocale& locale)
{
    if (const QDate iso = isoDate(text); iso.isValid())
        return iso;
    QStringList numbers;
    QString name;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        qsizetype end = i + 1;
        if (c.isDigit()) {
            while (end < text.size() && text.at(end).isDigit())
                ++end;
            numbers.append(text.mid(i, end - i));
        } else if (c.isLetter()) {
            while (end < text.size() && text.at(end).isLetter())
                ++end;
            if (!name.isEmpty())
                return {};
            name = text.mid(i, end - i);
        } else if (!isDateChar(c)) {
            return {};
        }
        i = end;
    }
    QList<Part> wanted = partOrder(format);
    int day = 0;
    int month = 0;
    int year = 0;
    if (!name.isEmpty()) {
        month = monthNamed(name, locale);
        if (month == 0)
            return {};
        wanted.removeOne(Part::Month);
    }
    if (numbers.size() != wanted.size())
        return {};
    for (int i = 0; i < wanted.size(); ++i) {
        const QString& n = numbers.at(i);
        switch (wanted.at(i)) {
        case Part::Day:
            if (n.size() > 2)
                return {};
            day = n.toInt();
            break;
        case Part::Month:
            if (n.size() > 2)
                return {};
            month = n.toInt();
            break;
        case Part::Year:
            if (n.size() == 2)
                year = fullYear(n.toInt());
            else if (n.size() == 4)
                year = n.toInt();
            else
                return {};
            break;
        }
    }
    return QDate(year, month, day);   // invalid for a day the month lacks
}

} // namespace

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
    // A wheel turned over the control while the caret is elsewhere is no change of its date.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QDateEdit::dateChanged, this, [this] { emit nullableDateChanged(nullableDate()); });
    lineEdit()->installEventFilter(this);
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
    QLineEdit* line = lineEdit();
    const bool clearKey = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace;
    if (clearKey && !typing && (line->selectedText() == line->text() || isEmpty())) {
        setNullableDate(QDate());
        e->accept();
        return;
    }
    if (!isReadOnly() && typeKey(e)) {
        e->accept();
        return;
    }
    // A keyboard sends Shift on its own before a capital ("15 Mar"): the typing goes on.
    if (typing && isModifierKey(e->key())) {
        e->accept();
        return;
    }
    // Selecting the whole typed text (to type it again) keeps it: the date from before is not
    // shown in its place.
    if (typing && e->matches(QKeySequence::SelectAll)) {
        lineEdit()->selectAll();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape && dropTyped()) {
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !takeTyped()) {
        e->accept();
        return;
    }
    finishTyping();
    QDateEdit::keyPressEvent(e);
}

// The spin box would read typed text section by section, keeping the sections
// typing does not reach (today's day, say): typed text is edited here as a whole.
bool DateEdit::typeKey(QKeyEvent* e)
{
    QLineEdit* line = lineEdit();
    const auto mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::NoModifier)
        return false;
    // The blank an empty date shows is no text to type into.
    const bool blank = !typing && isEmpty();
    QString text = blank ? QString() : line->text();
    int cursor = blank ? 0 : line->cursorPosition();
    const bool hasSelection = !blank && line->hasSelectedText();
    if (hasSelection) {
        cursor = line->selectionStart();
        text.remove(cursor, line->selectedText().size());
    }
    switch (e->key()) {
    case Qt::Key_Backspace:
        if (!hasSelection && cursor > 0)
            text.remove(--cursor, 1);
        break;
    case Qt::Key_Delete:
        if (!hasSelection && cursor < text.size())
            text.remove(cursor, 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!typing)
            return false;
        {
            // Moves the caret in the typed text without the spin box choosing a section.
            const QSignalBlocker quiet(line);
            QCoreApplication::sendEvent(line, e);
        }
        return true;
    default:
        if (e->text().size() != 1 || !isDateChar(e->text().at(0)))
            return false;
        text.insert(cursor++, e->text());
        break;
    }
    if (!typing) {
        typing = true;
        beforeTyping = nullableDate();
    }
    showTyped(text.trimmed().isEmpty() ? QString() : text, cursor);
    return true;
}

void DateEdit::showTyped(const QString& text, int cursor)
{
    if (text.isEmpty()) {
        setNullableDate(QDate());
    } else {
        const QDate typed = typedDate(text);
        setNullableDate(typed.isValid() ? typed : beforeTyping);
    }
    // Setting the date writes the date's own form into the text: the typed text stays shown.
    // The spin box's validator is kept off it, as it would mend a day the month lacks ("31 Apr"
    // shown as "30 Apr") while the date kept is another.
    QLineEdit* line = lineEdit();
    const QSignalBlocker quiet(line);
    const QValidator* validator = line->validator();
    line->setValidator(nullptr);
    line->setText(text);
    line->setValidator(validator);
    line->setCursorPosition(cursor);
}

QDate DateEdit::typedDate(const QString& text) const
{
    const QDate typed = parseTyped(text, displayFormat(), locale());
    return typed.isValid() && typed > emptyDate() && typed <= maximumDate() ? typed : QDate();
}

QString DateEdit::refusal(const QString& text) const
{
    QStringList parts;
    for (Part p : partOrder(displayFormat()))
        parts << (p == Part::Day ? QStringLiteral("day") : p == Part::Month ? QStringLiteral("month") : QStringLiteral("year"));
    return QStringLiteral("\"%1\" is not a valid date. Type the %2, %3 and %4, for example %5.")
        .arg(text.trimmed(), parts.at(0), parts.at(1), parts.at(2), locale().toString(QDate(2025, 3, 15), displayFormat()));
}

bool DateEdit::holdsRefusedText() const
{
    const QString text = lineEdit()->text();
    return typing && !text.trimmed().isEmpty() && !typedDate(text).isValid();
}

bool DateEdit::takeTyped()
{
    if (!holdsRefusedText()) {
        finishTyping();
        return true;
    }
    if (refusing)
        return false;
    const QString text = lineEdit()->text();
    const int cursor = lineEdit()->cursorPosition();
    refusing = true;
    platform::showError(refusal(text));
    refusing = false;
    setFocus(Qt::OtherFocusReason);
    showTyped(text, cursor);   // the spin box shows its date again as it takes the focus
    return false;
}

bool DateEdit::dropTyped()
{
    if (!typing)
        return false;
    setNullableDate(beforeTyping);
    finishTyping();
    return true;
}

void DateEdit::finishTyping()
{
    if (!typing)
        return;
    typing = false;
    setDate(date());   // shows the date kept in the control's format
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    QDateEdit::focusInEvent(e);
    // Where the spin box chose a section to select on entry (from the keyboard, in a
    // grid cell), typing replaces the whole date.
    const Qt::FocusReason r = e->reason();
    if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason && lineEdit()->hasSelectedText())
        selectAll();
}

bool DateEdit::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Show && watched != lineEdit() && watched->isWidgetType())
        showCalendarOnToday(static_cast<QWidget*>(watched));
    // A date typed after a click into a filled control replaces it rather than mixing with its
    // text. A drag or double-click that selected part of the text keeps that selection, and
    // within a text being typed a click places the caret to mend it.
    if (watched == lineEdit() && e->type() == QEvent::MouseButtonRelease && !typing
        && !lineEdit()->hasSelectedText())
        selectAll();
    return QDateEdit::eventFilter(watched, e);
}

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    // A message box or another window takes the focus for a while: the typing goes on when
    // it comes back (the spin box would put its last date over the text).
    if (typing && e->reason() == Qt::ActiveWindowFocusReason) {
        QWidget::focusOutEvent(e);
        return;
    }
    if (refusedOnLeaving(e))
        return;   // the focus is back here, with the text
    QDateEdit::focusOutEvent(e);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab leave the control rather than walk its sections (an empty date
    // has none to walk, and the spin box would keep the focus for good).
    if (!takeTyped())
        return true;
    return QWidget::focusNextPrevChild(next);
}

void DateEdit::stepBy(int steps)
{
    // The empty date is the editor's smallest date: a step from it would give a day
    // of the year 100. An empty date stays empty until a date is typed or picked.
    if (isEmpty())
        return;
    QDateEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DateEdit::stepEnabled() const
{
    return isEmpty() ? StepNone : QDateEdit::stepEnabled();
}

void DateEdit::wheelEvent(QWheelEvent* e)
{
    // Only the control the librarian is in changes its date: the wheel over another
    // one scrolls what holds it.
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QDateEdit::wheelEvent(e);
}

bool DateEdit::event(QEvent* e)
{
    // The calendar pop-up is a window made as a child of the control the first time it
    // opens: its showing is watched to open an empty date on today.
    if (e->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow())
            child->installEventFilter(this);
    }
    return QDateEdit::event(e);
}

void DateEdit::showCalendarOnToday(QWidget* popup)
{
    auto* calendar = popup->findChild<QCalendarWidget*>();
    if (!calendar || !isEmpty())
        return;
    // Quietly: the pop-up takes a selection it is told of as the date picked. Closed
    // without a pick, it gives the control back its empty date.
    const QSignalBlocker quiet(calendar);
    calendar->setSelectedDate(QDate::currentDate());
}

} // namespace dbw
