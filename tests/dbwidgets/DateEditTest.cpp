#include "WidgetFixture.h"
#include "common/Keyboard.h"

#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/NavigatorButton.h"
#include "dbwidgets/DateEdit.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A typed text and the date it stores; a null date: the text names no date the control
// takes (a day the month lacks, the month first where the day comes first, a year before
// the control's range), and leaving it is refused.
struct TypedDate {
    QString typed;
    QDate stored;
};

const QList<TypedDate> TypedDates{{"15 Mar 2025", QDate(2025, 3, 15)}, {"1 Feb 2024", QDate(2024, 2, 1)},
                                  {"29 Feb 2024", QDate(2024, 2, 29)}, {"31 Apr 2024", QDate()},
                                  {"29 Feb 2023", QDate()},           {"31 Feb 2024", QDate()},
                                  {"1/20/2024", QDate()},             {"15 Mar 0099", QDate()},
                                  {"15/3/25", QDate(2025, 3, 15)},    {"2025-03-15", QDate(2025, 3, 15)},
                                  {"2024-02-30", QDate()}};

QString refusal(const QString& typed)
{
    return QString("\"%1\" is not a valid date. Type the day, month and year, for example 15 Mar 2025.").arg(typed);
}

// A row with a due date, shown in a grid cell and in a bound date edit.
class DateEditTest : public WidgetTest {
protected:
    QWidget window;
    dbw::DBGrid* grid = new dbw::DBGrid(&window);
    dbw::DBDateEdit* dtDue = new dbw::DBDateEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    dbw::DBNavigator* nav = new dbw::DBNavigator(&window);

    void SetUp() override
    {
        // The typed texts and the texts shown are in the form of this locale's short dates.
        QLocale::setDefault(QLocale::c());
        WidgetTest::SetUp();
        dtDue->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        auto* box = new QVBoxLayout(&window);
        box->addWidget(grid);
        box->addWidget(dtDue);
        box->addWidget(other);
        box->addWidget(nav);
        dtDue->setObjectName("dtDue");
        window.resize(600, 400);
        createTitleList({{1, "Bach", "Air"}}, true);
        grid->setDataSource(dsTitles.get());
        dbw::GridColumn due;
        due.field = "DueDate";
        due.title = "Due";
        due.width = 12;
        grid->setColumns({due});
        dtDue->setDataSource(dsTitles.get());
        dtDue->setDataField("DueDate");
        nav->setDataSource(dsTitles.get());
        nav->setButtons({dbw::NavButton::Post});
        showAndFocus(window, other);
    }

    void TearDown() override
    {
        WidgetTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    void setDue(const QDate& d)
    {
        titles->edit();
        titles->fieldByName("DueDate").setValue(d.isValid() ? QVariant(d) : QVariant());
        titles->post();
    }

    QDate stored() const { return titles->fieldByName("DueDate").asDate(); }

    // One notch of the wheel turned up over the control, as the platform delivers it.
    static void turnWheel(QWidget* control)
    {
        const QPointF at = QRectF(control->rect()).center();
        QWheelEvent wheel(at, control->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(control, &wheel);
    }

    // The control's calendar pop-up, opened by a click on its arrow.
    static QCalendarWidget* openCalendar(dbw::DateEdit* control)
    {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() - 4, control->height() / 2));
        auto* calendar = control->findChild<QCalendarWidget*>();
        EXPECT_TRUE(calendar && calendar->isVisible());
        return calendar;
    }

    // Enters the control from the keyboard, types, and leaves it by Tab; returns the date stored.
    // A text that is refused stays, with the focus, until Esc brings back the date from before.
    QDate typeInto(QWidget* control, const TypedDate& c, const QDate& before)
    {
        control->setFocus(Qt::TabFocusReason);
        QWidget* typedInto = QApplication::focusWidget();
        QLineEdit* text = typedInto->findChild<QLineEdit*>();
        typeOnKeyboard(typedInto, c.typed);
        // Until it is left the control shows the text as typed, even one that names no date.
        EXPECT_EQ(text->text(), c.typed);
        dialogs.clear();
        QTest::keyClick(typedInto, Qt::Key_Tab);
        if (!c.stored.isValid()) {
            EXPECT_EQ(dialogs.messages(), QStringList{refusal(c.typed)});
            EXPECT_EQ(QApplication::focusWidget(), typedInto);
            EXPECT_EQ(text->text(), c.typed);
            // Neither Enter nor a click elsewhere nor Post takes it; nothing is stored meanwhile.
            QTest::keyClick(typedInto, Qt::Key_Return);
            QTest::mouseClick(other, Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), typedInto);
            QTest::mouseClick(nav->button(dbw::NavButton::Post), Qt::LeftButton);
            EXPECT_TRUE(titles->isEditing());
            EXPECT_EQ(text->text(), c.typed);
            EXPECT_EQ(dialogs.messages(), QStringList(4, refusal(c.typed)));
            EXPECT_EQ(stored(), before);
            QTest::keyClick(typedInto, Qt::Key_Escape);
            EXPECT_EQ(text->text(), before.isValid() ? before.toString("d MMM yyyy") : " ");
        }
        other->setFocus(Qt::TabFocusReason);
        if (titles->isEditing())
            titles->post();
        return stored();
    }
};

} // namespace

TEST_F(DateEditTest, TypedDatesAreStoredAsTypedAndUnreadableOnesRefusedInGridCellsAndBoundEdits)
{
    for (const QDate& before : {QDate(), QDate(2020, 7, 4)}) {
        for (const TypedDate& c : TypedDates) {
            for (const QString& kind : {"grid cell", "bound edit"}) {
                SCOPED_TRACE(QString("%1 over '%2' in the %3").arg(c.typed, before.toString(), kind).toStdString());
                setDue(before);
                QWidget* control = kind == "grid cell" ? static_cast<QWidget*>(grid) : dtDue;
                EXPECT_EQ(typeInto(control, c, before), c.stored.isValid() ? c.stored : before);
                // Leaving the control shows the date kept, in the control's own form.
                const QString shown = c.stored.isValid() ? c.stored.toString("d MMM yyyy")
                                                        : before.isValid() ? before.toString("d MMM yyyy") : " ";
                EXPECT_EQ(dtDue->text(), shown);
            }
        }
    }
}

TEST_F(DateEditTest, ARefusedDateIsMendedWhereItStands)
{
    for (QWidget* control : {static_cast<QWidget*>(grid), static_cast<QWidget*>(dtDue)}) {
        SCOPED_TRACE(control == grid ? "grid cell" : "bound edit");
        setDue(QDate(2020, 7, 4));
        control->setFocus(Qt::TabFocusReason);
        QWidget* typedInto = QApplication::focusWidget();
        typeOnKeyboard(typedInto, "31 Apr 2024");
        QTest::keyClick(typedInto, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), typedInto);
        // Selecting the typed text keeps it; typing over it mends it.
        QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(typedInto->findChild<QLineEdit*>()->selectedText(), "31 Apr 2024");
        typeOnKeyboard(typedInto, "30 Apr 2024");
        QTest::keyClick(typedInto, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), typedInto);
        EXPECT_EQ(stored(), QDate(2024, 4, 30));
        other->setFocus();
        titles->post();
    }
}

TEST_F(DateEditTest, TypingReplacesOnlyTheSelectionAndTheArrowKeysStillStep)
{
    setDue(QDate(2020, 7, 4));
    // Ctrl+A and then the date: the whole text goes.
    dtDue->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(dtDue, Qt::Key_A, Qt::ControlModifier);
    typeOnKeyboard(dtDue, "15 Mar 2025");
    EXPECT_EQ(titles->fieldByName("DueDate").asDate(), QDate(2025, 3, 15));

    // A two-digit day over a one-digit one keeps the month and year.
    setDue(QDate(2020, 7, 4));
    other->setFocus();
    dtDue->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(dtDue, Qt::Key_Home);
    QTest::keyClick(dtDue, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(dtDue, "15");
    EXPECT_EQ(titles->fieldByName("DueDate").asDate(), QDate(2020, 7, 15));
    QTest::keyClick(dtDue, Qt::Key_Up);
    EXPECT_EQ(titles->fieldByName("DueDate").asDate(), QDate(2020, 7, 16));

    // Backspace over the whole text empties the date.
    dtDue->selectAll();
    QTest::keyClick(dtDue, Qt::Key_Backspace);
    EXPECT_TRUE(titles->fieldByName("DueDate").isNull());
}

TEST_F(DateEditTest, AClickIntoAFilledDateSelectsItButWithinTypedTextPlacesTheCaret)
{
    setDue(QDate(2020, 7, 4));
    auto* control = window.findChild<dbw::DBDateEdit*>("dtDue");
    ASSERT_NE(control, nullptr);
    QLineEdit* text = control->findChild<QLineEdit*>();
    // Entering by a click, and clicking again once the control has the focus.
    for (const QString& typed : {"15 Mar 2025", "1 Feb 2024"}) {
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        ASSERT_TRUE(control->hasFocus());
        typeOnKeyboard(control, typed);
        EXPECT_EQ(titles->fieldByName("DueDate").asDate(), QDate::fromString(typed, "d MMM yyyy"));
        QTest::keyClick(control, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    }

    // Within a text being typed a click mends it where it falls.
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    typeOnKeyboard(control, "1 Feb 202");
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    EXPECT_FALSE(text->hasSelectedText());
    EXPECT_EQ(text->text(), "1 Feb 202");
}

// The editor's smallest date stands for the empty one: no key, wheel or calendar
// steps off it to a day of the year 100. The row is not even put into edit mode.
TEST_F(DateEditTest, AnEmptyDateStaysEmptyUntilADateIsTypedOrPicked)
{
    const QList<std::pair<const char*, std::function<void(QWidget*)>>> strays{
        {"Up", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Up); }},
        {"Down", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Down); }},
        {"Page Up", [](QWidget* w) { QTest::keyClick(w, Qt::Key_PageUp); }},
        {"wheel", [](QWidget* w) { turnWheel(w); }},
    };
    setDue(QDate());
    for (const auto& [what, stray] : strays) {
        for (QWidget* control : {static_cast<QWidget*>(grid), static_cast<QWidget*>(dtDue)}) {
            SCOPED_TRACE(std::string(what) + (control == grid ? " in the grid cell" : " in the bound edit"));
            control->setFocus(Qt::TabFocusReason);
            QWidget* date = QApplication::focusWidget();
            ASSERT_NE(qobject_cast<dbw::DateEdit*>(date), nullptr);
            stray(date);
            EXPECT_TRUE(qobject_cast<dbw::DateEdit*>(date)->isEmpty());
            EXPECT_FALSE(titles->isEditing());
            EXPECT_TRUE(titles->fieldByName("DueDate").isNull());
            other->setFocus();
        }
    }

    // The calendar opens on today without taking it; closed, the date is still empty.
    dtDue->setFocus(Qt::MouseFocusReason);
    QCalendarWidget* calendar = openCalendar(dtDue);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    EXPECT_EQ(calendar->yearShown(), QDate::currentDate().year());
    calendar->window()->close();
    EXPECT_TRUE(dtDue->isEmpty());
    EXPECT_TRUE(titles->fieldByName("DueDate").isNull());
    // Enter picks the day shown.
    calendar = openCalendar(dtDue);
    ASSERT_NE(calendar, nullptr);
    QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
    EXPECT_EQ(stored(), QDate::currentDate());
}

// The wheel steps the date of the control that has the focus only: turned over another
// one while the caret is elsewhere, it neither moves the focus nor changes a date.
TEST_F(DateEditTest, TheWheelChangesOnlyTheDateOfTheFocusedControl)
{
    setDue(QDate(2024, 1, 12));
    titles->edit();
    other->setFocus();
    turnWheel(dtDue);
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_EQ(titles->fieldByName("DueDate").asDate(), QDate(2024, 1, 12));

    dtDue->setFocus(Qt::MouseFocusReason);
    turnWheel(dtDue);
    EXPECT_NE(titles->fieldByName("DueDate").asDate(), QDate(2024, 1, 12));
    titles->cancel();
}

// Tab and Shift+Tab leave a date control, empty or filled, rather than walk its parts;
// what is typed next goes to the control reached.
TEST_F(DateEditTest, TabAndShiftTabLeaveAnyDateControl)
{
    for (const QDate& due : {QDate(), QDate(2024, 1, 12)}) {
        for (const bool back : {false, true}) {
            SCOPED_TRACE(QString("%1, %2").arg(due.isValid() ? "filled" : "empty", back ? "Shift+Tab" : "Tab").toStdString());
            setDue(due);
            other->clear();
            dtDue->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dtDue, Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_FALSE(dtDue->hasFocus());
            if (!back) {
                EXPECT_EQ(QApplication::focusWidget(), other);
                QTest::keyClicks(QApplication::focusWidget(), "Z");
                EXPECT_EQ(other->text(), "Z");
            }
            EXPECT_EQ(dtDue->nullableDate(), due);
            other->setFocus();
            if (titles->isEditing())
                titles->cancel();
        }
    }
}
