#include "WidgetFixture.h"
#include "common/Keyboard.h"

#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DateEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A typed text and the date it stores; a null date: refused, the date before stays.
struct TypedDate {
    QString typed;
    QDate stored;
};

const QList<TypedDate> TypedDates{{"15 Mar 2025", QDate(2025, 3, 15)}, {"1 Feb 2024", QDate(2024, 2, 1)},
                                  {"29 Feb 2024", QDate(2024, 2, 29)}, {"31 Apr 2024", QDate()},
                                  {"29 Feb 2023", QDate()},           {"15/3/25", QDate(2025, 3, 15)}};

// A row with a due date, shown in a grid cell and in a bound date edit.
class DateEditTest : public WidgetTest {
protected:
    QWidget window;
    dbw::DBGrid* grid = new dbw::DBGrid(&window);
    dbw::DBDateEdit* dtDue = new dbw::DBDateEdit(&window);
    QLineEdit* other = new QLineEdit(&window);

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

    // Enters the control from the keyboard, types, and leaves it; returns the date stored.
    QDate typeInto(QWidget* control, const QString& text)
    {
        control->setFocus(Qt::TabFocusReason);
        QWidget* typedInto = QApplication::focusWidget();
        typeOnKeyboard(typedInto, text);
        // Until it is left the control shows the text as typed, even one that names no date.
        EXPECT_EQ(typedInto->findChild<QLineEdit*>()->text(), text);
        other->setFocus(Qt::TabFocusReason);
        if (titles->isEditing())
            titles->post();
        return titles->fieldByName("DueDate").asDate();
    }
};

} // namespace

TEST_F(DateEditTest, TypedDatesAreStoredAsTypedInGridCellsAndBoundEdits)
{
    for (const QDate& before : {QDate(), QDate(2020, 7, 4)}) {
        for (const TypedDate& c : TypedDates) {
            for (const QString& kind : {"grid cell", "bound edit"}) {
                SCOPED_TRACE(QString("%1 over '%2' in the %3").arg(c.typed, before.toString(), kind).toStdString());
                setDue(before);
                QWidget* control = kind == "grid cell" ? static_cast<QWidget*>(grid) : dtDue;
                EXPECT_EQ(typeInto(control, c.typed), c.stored.isValid() ? c.stored : before);
                // Leaving the control shows the date kept, in the control's own form.
                const QString shown = c.stored.isValid() ? c.stored.toString("d MMM yyyy")
                                                        : before.isValid() ? before.toString("d MMM yyyy") : " ";
                EXPECT_EQ(dtDue->text(), shown);
            }
        }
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
