#include "LendingFixture.h"

#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DBNavigator.h"

#include <QKeyEvent>

namespace {

class TfrmChooseBorrowerTest : public LendingTest {
protected:
    void SetUp() override
    {
        LendingTest::SetUp();
        setup::appendRows(*dm->dbTamblorMain, "Borrowers", {"BorrowerNum", "LastName", "FirstName", "Active"},
                          {{7, "Adler", "Ruth", false}});
        chooser = std::make_unique<TfrmChooseBorrower>();
    }

    void TearDown() override
    {
        chooser.reset();
        LendingTest::TearDown();
    }

    db::Table& borrowers() { return *dm->tbBorrowers; }
    void pressNew() { chooser->dbNavBorrowers->press(chooser->dbNavBorrowers->button("nbNew")); }
    QStringList chosen() const
    {
        const WorkingSession& s = workingSession();
        return {QString::number(s.ChosenBorrowerNum), s.ChosenBorrowerLastName, s.ChosenBorrowerFirstName};
    }

    std::unique_ptr<TfrmChooseBorrower> chooser;
};

TEST_F(TfrmChooseBorrowerTest, ListsActiveBorrowersUntilShowAllAndLeavesTheTableUnfiltered)
{
    EXPECT_TRUE(chooser->rbShowOnlyActive->isChecked());
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 2);
    chooser->rbShowAll->click();
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(borrowers().fieldByName("LastName").asString(), "Adler");   // listed by name
    chooser->rbShowOnlyActive->click();
    EXPECT_EQ(chooser->wwDBGrid1->model()->rowCount(), 2);

    chooser->btnOK->click();
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    EXPECT_EQ(chosen(), (QStringList{"1", "Lindqvist", "Maja"}));
    EXPECT_FALSE(borrowers().isActive());
    EXPECT_FALSE(borrowers().filtered());
}

TEST_F(TfrmChooseBorrowerTest, NewBorrowersTakeTheNextNumbersAndTheLastIsChosenOnceSaved)
{
    pressNew();
    borrowers().fieldByName("LastName").setValue("Berg");
    pressNew();   // the first one is saved with what was typed
    EXPECT_EQ(borrowers().fieldByName("BorrowerNum").asInteger(), 4);
    borrowers().fieldByName("LastName").setValue("Cole");
    borrowers().fieldByName("FirstName").setValue("Ada");
    chooser->btnOK->click();

    EXPECT_EQ(chosen(), (QStringList{"4", "Cole", "Ada"}));
    EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum > 2 and BorrowerNum < 7 order by BorrowerNum",
                   {"BorrowerNum", "LastName", "Active", "MtceDate"}),
              (QStringList{"3|Berg|True|" + day(0), "4|Cole|True|" + day(0)}));
}

TEST_F(TfrmChooseBorrowerTest, CancelKeepsTheEarlierChoiceAndSavesATypedBorrower)
{
    WorkingSession& s = workingSession();
    s.ChosenBorrowerNum = 2;
    s.ChosenBorrowerLastName = "Okafor";
    s.ChosenBorrowerFirstName = "Daniel";
    pressNew();
    borrowers().fieldByName("LastName").setValue("Berg");
    chooser->Button2->click();
    EXPECT_EQ(chooser->result(), QDialog::Rejected);
    EXPECT_EQ(chosen(), (QStringList{"2", "Okafor", "Daniel"}));
    EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum = 3", {"LastName"}), QStringList{"Berg"});
    EXPECT_FALSE(borrowers().isActive());
}

TEST_F(TfrmChooseBorrowerTest, ADoubleClickChoosesTheRowAndCloses)
{
    ASSERT_TRUE(borrowers().locate("LastName", "Okafor"));
    chooser->wwDBGrid1->onDoubleClick();
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    EXPECT_EQ(chosen(), (QStringList{"2", "Okafor", "Daniel"}));
}

TEST_F(TfrmChooseBorrowerTest, ABorrowerThatCannotBeSavedKeepsTheDialogOpenAndNothingChosen)
{
    chooser->show();
    pressNew();
    borrowers().fieldByName("BorrowerNum").setValue(1);   // taken by Lindqvist
    borrowers().fieldByName("LastName").setValue("Twin");
    chooser->btnOK->click();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(script.messages().size(), 1);
    EXPECT_EQ(chosen(), (QStringList{"-1", "", ""}));
    EXPECT_TRUE(borrowers().isActive());

    // Cancel meets the same refusal; once the number is put right the dialog closes.
    chooser->Button2->click();
    EXPECT_TRUE(chooser->isVisible());
    borrowers().fieldByName("BorrowerNum").setValue(3);
    chooser->Button2->click();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(libraryRows("select * from Borrowers where BorrowerNum = 3", {"LastName"}), QStringList{"Twin"});
}

TEST_F(TfrmChooseBorrowerTest, TheGridTakesNoKeyboardInsert)
{
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    EXPECT_FALSE(chooser->wwDBGrid1->handleGridKey(&insert));
    EXPECT_EQ(borrowers().state(), db::DataSetState::Browse);
}

} // namespace
