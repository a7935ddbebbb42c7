#include "WidgetFixture.h"

#include "dbengine/Error.h"
#include "dbwidgets/DBDateEdit.h"
#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBNavigator.h"
#include "dbwidgets/FilterDialog.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/MemoDialog.h"
#include "dbwidgets/RecordViewDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using dbw::FilterDialog;
using dbw::LocateDialog;

namespace {

class DataDialogsTest : public WidgetTest {
protected:
    QStringList titlesShown()
    {
        QStringList r;
        for (titles->first(); !titles->eof(); titles->next())
            r << titles->fieldByName("Title").asString();
        titles->first();
        return r;
    }

    template <class T>
    static T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

} // namespace

TEST_F(DataDialogsTest, FilterFindsQuoteAndPercentAsPlainText)
{
    createTitleList({{1, "Elgar", "O'Brien's March"},
                  {2, "Elgar", "OBriens March"},
                  {3, "Holst", "50% Off"},
                  {4, "Holst", "500 Off"},
                  {5, "Ives", "Fifty percent"}});
    titles->setFilter("ReferenceNum > 1");
    titles->setFiltered(true);

    struct Case {
        const char* value;
        FilterDialog::Match match;
        QStringList expected;
    };
    const Case cases[] = {
        {"'", FilterDialog::Match::Contains, {}},   // the one title with a quote is outside the own filter
        {"%", FilterDialog::Match::Contains, {"50% Off"}},
        {"50%", FilterDialog::Match::StartsWith, {"50% Off"}},
        {"obriens", FilterDialog::Match::StartsWith, {"OBriens March"}},
        {"x' OR '1'='1", FilterDialog::Match::Equals, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        FilterDialog dlg(dsTitles.get());
        dialogs.answerDialog([&](QDialog& d) {
            auto* field = child<QComboBox>(d, "cbField");
            field->setCurrentIndex(field->findText("Title"));
            auto* match = child<QComboBox>(d, "cbMatch");
            match->setCurrentIndex(match->findData(int(c.match)));
            QTest::keyClicks(child<QLineEdit>(d, "edValue"), c.value);
            QTest::mouseClick(child<QPushButton>(d, "btnApply"), Qt::LeftButton);
            return d.result();
        });
        EXPECT_EQ(dlg.execute(), QDialog::Accepted);
        EXPECT_EQ(titlesShown(), c.expected);
        EXPECT_EQ(titles->filter(), "ReferenceNum > 1");
    }

    // Without the own filter the quote is found exactly; Clear leaves the own filter alone.
    titles->setFiltered(false);
    EXPECT_EQ(titlesShown(), QStringList());   // the last user filter still holds
    FilterDialog dlg(dsTitles.get());
    dlg.addCondition("title", FilterDialog::Match::Contains, "'");
    dlg.apply();
    EXPECT_EQ(titlesShown(), QStringList({"O'Brien's March"}));
    titles->setFiltered(true);
    dlg.clear();
    EXPECT_EQ(titlesShown().size(), 4);
    EXPECT_THROW(dlg.addCondition("Title) OR (1=1", FilterDialog::Match::Equals, "x"), db::Error);
}

TEST_F(DataDialogsTest, LocateFindsByPrefixIgnoringCaseAndFindsNext)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Bartok", "Dances"}, {3, "Brahms", "Lullaby"}, {4, "bartók", "Quartet"}});
    LocateDialog dlg(dsTitles.get());
    dlg.setInitialField("Composer");
    dialogs.answerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Locate Field Value");
        auto* fields = child<QComboBox>(d, "cbFields");
        QStringList names;
        for (int i = 0; i < fields->count(); ++i)
            names << fields->itemText(i);
        EXPECT_EQ(names, QStringList({"Composer", "CompositionYear", "DueDate", "Notes", "ReferenceNum", "Rental", "Title"}));
        EXPECT_EQ(fields->currentText(), "Composer");
        QTest::keyClicks(child<QLineEdit>(d, "edValue"), "BAR");
        QTest::mouseClick(child<QPushButton>(d, "btnFindFirst"), Qt::LeftButton);
        EXPECT_EQ(current("Title"), "Dances");
        QTest::mouseClick(child<QPushButton>(d, "btnFindNext"), Qt::LeftButton);
        EXPECT_EQ(current("Title"), "Quartet");
        QTest::mouseClick(child<QPushButton>(d, "btnFindNext"), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    dlg.execute();
    EXPECT_EQ(current("Title"), "Quartet");   // a failed search leaves the cursor
    EXPECT_EQ(dialogs.lastMessage(), LocateDialog::NotFoundMessage);

    dialogs.clear();
    dlg.setCaseSensitive(true);
    dlg.setValue("bar");
    EXPECT_TRUE(dlg.findFirst());
    EXPECT_EQ(current("Title"), "Quartet");
    dlg.setMatch(LocateDialog::Match::Exact);
    dlg.setValue("Bar");
    EXPECT_FALSE(dlg.findFirst());
    EXPECT_EQ(dialogs.messages(), QStringList({LocateDialog::NotFoundMessage}));
}

TEST_F(DataDialogsTest, NavigatorLocateAndFilterButtonsOpenTheirDialogs)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    dbw::DBNavigator nav;
    nav.setDataSource(dsTitles.get());
    nav.setButtons({dbw::NavButton::Filter, dbw::NavButton::Locate});
    LocateDialog locate(dsTitles.get());
    locate.setInitialField("Composer");
    nav.setLocateDialog(&locate);
    QStringList opened;
    for (int i = 0; i < 2; ++i)
        dialogs.answerDialog([&](QDialog& d) {
            opened << d.objectName();
            return int(QDialog::Rejected);
        });
    QTest::mouseClick(nav.button("nbFilter"), Qt::LeftButton);
    QTest::mouseClick(nav.button("nbLocate"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"FilterDialog", "LocateDialog"}));
}

TEST_F(DataDialogsTest, RecordViewOkPostsAndCancelDrops)
{
    createTitleList({{1, "Bach", "Air"}, {2, "Brahms", "Lullaby"}});
    dbw::RecordViewDialog dlg(dsTitles.get());
    dlg.setCaption("Title Listing");
    dbw::RecordViewField composer;
    composer.field = "Composer";
    dbw::RecordViewField year;
    year.field = "CompositionYear";
    year.label = "Composition Year";
    year.mask = "#[#][#][#]";
    dbw::RecordViewField rental;
    rental.field = "Rental";
    dbw::RecordViewField ref;
    ref.field = "ReferenceNum";
    ref.readOnly = true;
    dlg.setFields({composer, year, rental, ref});
    dlg.setNavigatorButtons({dbw::NavButton::First, dbw::NavButton::Next, dbw::NavButton::Edit, dbw::NavButton::Post});

    auto typeYear = [&](const QString& text, int result) {
        dialogs.answerDialog([&, text, result](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Title Listing");
            EXPECT_EQ(child<QLabel>(d, "lblCompositionYear")->text(), "Composition Year");
            EXPECT_TRUE(child<QLineEdit>(d, "ReferenceNum")->isReadOnly());
            EXPECT_NE(child<QCheckBox>(d, "Rental"), nullptr);
            QTest::mouseClick(child<dbw::NavigatorButton>(d, "nbEdit"), Qt::LeftButton);
            QTest::keyClicks(child<QLineEdit>(d, "CompositionYear"), text);
            return result;
        });
        dlg.execute();
    };
    typeYear("17a21", QDialog::Accepted);   // the mask refuses the letter
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(current("CompositionYear"), "1721");

    titles->next();
    typeYear("1868", QDialog::Rejected);
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(current("CompositionYear"), "");
}

TEST_F(DataDialogsTest, RecordViewMadeBeforeItsTableOpensTakesControlsByFieldType)
{
    // A window builds its record views before its creation handler opens the tables.
    createTitleList({{1, "Bach", "Air", QDate(2026, 3, 1)}});
    titles->close();
    dbw::RecordViewDialog dlg(dsTitles.get());
    dbw::RecordViewField due;
    due.field = "DueDate";
    dbw::RecordViewField rental;
    rental.field = "Rental";
    dlg.setFields({due, rental});
    titles->open();
    auto* date = qobject_cast<dbw::DBDateEdit*>(dlg.panel()->control("DueDate"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->nullableDate(), QDate(2026, 3, 1));
    EXPECT_NE(qobject_cast<QCheckBox*>(dlg.panel()->control("Rental")), nullptr);
}

TEST_F(DataDialogsTest, MemoDialogWritesTheTextIntoTheRow)
{
    createTitleList({{1, "Bach", "Air"}});
    dbw::MemoDialog memo;
    memo.setDataSource(dsTitles.get());
    memo.setDataField("Notes");
    memo.setWindowTitle("Notes about Air");
    dialogs.answerDialog([](QDialog& d) {
        d.findChild<QPlainTextEdit*>("memo")->setPlainText("Two lines\nof notes");
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(memo.execute());
    EXPECT_EQ(titles->state(), db::DataSetState::Edit);
    titles->post();
    EXPECT_EQ(current("Notes"), "Two lines\nof notes");
}
