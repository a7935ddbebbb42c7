#include "WidgetFixture.h"
#include "common/Keyboard.h"

#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/NavigatorButton.h"
#include "dbwidgets/DateEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>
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
                                  {"15/3/25", QDate(2025, 3, 15)}};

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
