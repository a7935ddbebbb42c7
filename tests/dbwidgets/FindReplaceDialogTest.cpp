/*
 * Exercises the find-and-replace dialog on line edits, plain and rich text edits, a data-bound
 * edit and grid cells. Each test opens the dialog through the shared Find or Replace action while
 * a control has the focus (openFor) and sets its fields and check boxes by object name (fill). It
 * then calls findNext, replace or replaceAll, or clicks a button, and reads the control back
 * through helpers that treat the three text-control kinds alike. Scripted dialogs capture the
 * messages the dialog shows, so tests assert their exact wording. Selections are compared as
 * "start+length" strings.
 */
#include "WidgetFixture.h"

#include "dbwidgets/DBEdit.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/FindReplaceDialog.h"
#include "dbwidgets/SharedActions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using dbw::FindReplaceDialog;

namespace {

// Text, selection and caret of the three kinds of text control, read alike.
QString textOf(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return plain->toPlainText();
    // Anything that is neither a line edit nor a plain text edit is read as a QTextEdit.
    return qobject_cast<QTextEdit*>(w)->toPlainText();
}

void setTextOf(QWidget* w, const QString& text, bool caretAtEnd = false)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(text);
        // A search runs from the caret, so the caret goes to the end for an upward search and to
        // the start for a downward one.
        line->setCursorPosition(caretAtEnd ? int(text.size()) : 0);
        return;
    }
    auto* plain = qobject_cast<QPlainTextEdit*>(w);
    auto* rich = qobject_cast<QTextEdit*>(w);
    plain ? plain->setPlainText(text) : rich->setPlainText(text);
    // QTextCursor is a value, so the moved copy has to be set back on the control before it takes
    // effect.
    QTextCursor c = plain ? plain->textCursor() : rich->textCursor();
    c.movePosition(caretAtEnd ? QTextCursor::End : QTextCursor::Start);
    plain ? plain->setTextCursor(c) : rich->setTextCursor(c);
}

// "start+length" of the selection, so a failure shows both.
QString selectionOf(QWidget* w)
{
    // QLineEdit reports a start of -1 when nothing is selected, so no selection reads as "-1+0". A
    // text edit reports its caret position instead, e.g. "5+0".
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return QString("%1+%2").arg(line->selectionStart()).arg(line->selectedText().size());
    auto* plain = qobject_cast<QPlainTextEdit*>(w);
    const QTextCursor c = plain ? plain->textCursor() : qobject_cast<QTextEdit*>(w)->textCursor();
    return QString("%1+%2").arg(c.selectionStart()).arg(c.selectionEnd() - c.selectionStart());
}

void select(QWidget* w, int start, int length)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->setSelection(start, length);
    auto* plain = qobject_cast<QPlainTextEdit*>(w);
    QTextCursor c = plain ? plain->textCursor() : qobject_cast<QTextEdit*>(w)->textCursor();
    // The first setPosition places the anchor; KeepAnchor then extends the selection to
    // start+length.
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    plain ? plain->setTextCursor(c) : qobject_cast<QTextEdit*>(w)->setTextCursor(c);
}

// Focuses `control` in its window and runs the shared Find or Replace action.
FindReplaceDialog* openFor(QWidget* control, FindReplaceDialog::Mode mode)
{
    // The action works on the focused control, so the window is shown and the control focused
    // first; processEvents lets the dialog appear. One dialog of each mode serves a whole window,
    // so it is looked up among the window's children by mode. nullptr means the action opened
    // none.
    showAndFocus(*control->window(), control);
    QAction* action = mode == FindReplaceDialog::Mode::Find ? sharedActions().SearchFind1 : sharedActions().SearchReplace1;
    action->trigger();
    QApplication::processEvents();
    for (auto* d : control->window()->findChildren<FindReplaceDialog*>())
        if (d->mode() == mode)
            return d;
    return nullptr;
}

// Fields are filled by position in braces: {"air", {}, true} means match case, and {"AIR", {},
// false, true, true} means whole word, searching up.
struct Options {
    QString what;
    QString with = {};
    bool matchCase = false;
    bool wholeWord = false;
    bool up = false;
};

void fill(FindReplaceDialog* d, const Options& o)
{
    d->findChild<QLineEdit*>("edFindWhat")->setText(o.what);
    // The Find dialog has no replace field and the Replace dialog has no direction buttons, so
    // each is set only when present. Searching down is chosen by checking rbDown.
    if (auto* with = d->findChild<QLineEdit*>("edReplaceWith"))
        with->setText(o.with);
    d->findChild<QCheckBox*>("chkMatchCase")->setChecked(o.matchCase);
    d->findChild<QCheckBox*>("chkWholeWord")->setChecked(o.wholeWord);
    if (auto* up = d->findChild<QRadioButton*>("rbUp"))
        (o.up ? up : d->findChild<QRadioButton*>("rbDown"))->setChecked(true);
}

void click(FindReplaceDialog* d, const char* button)
{
    d->findChild<QPushButton*>(button)->click();
}

// A window with one control of each kind.
class FindReplaceDialogTest : public ::testing::Test {
protected:
    platform::ScriptedDialogs script;
    QWidget window;
    QLineEdit* line = new QLineEdit(&window);
    QPlainTextEdit* plain = new QPlainTextEdit(&window);
    QTextEdit* rich = new QTextEdit(&window);
    // The tests loop over the controls in this order. All three share one window, and so one
    // dialog per mode.
    QList<QWidget*> controls{line, plain, rich};

    void SetUp() override
    {
        auto* box = new QVBoxLayout(&window);
        for (QWidget* w : controls)
            box->addWidget(w);
    }
};

} // namespace

TEST_F(FindReplaceDialogTest, FindNextSelectsEachMatchInTurnThenSaysItCannotFindMore)
{
    struct Case {
        const char* text;
        Options options;
        QList<int> starts;
        bool multiLine = false;
    };
    // Offsets in this text: "Air" 0, "air" 7, "AIR" 12, inside "repair" 23, before "_pump" 31, and
    // the last "air" 40. Whole word drops 23 and 31, so the underscore counts as part of a word.
    // Match case keeps 7, 23, 31 and 40. Searching up lists the same matches from the end.
    const char* words = "Air on air, AIR and repair the air_pump air";
    const QList<Case> cases = {
        {words, {"air"}, {0, 7, 12, 23, 31, 40}},
        {words, {"air", {}, true}, {7, 23, 31, 40}},
        {words, {"air", {}, false, true}, {0, 7, 12, 40}},
        {words, {"AIR", {}, false, true, true}, {40, 12, 7, 0}},
        {words, {"air", {}, true, true, true}, {40, 7}},
        {words, {"air", {}, false, false, true}, {40, 31, 23, 12, 7, 0}},
        {"Bach\nbach suites\nBACH", {"bach", {}, false, true}, {0, 5, 17}, true},
        {"Bach\nbach suites\nBACH", {"bach", {}, true, true, true}, {5}, true},
    };
    for (QWidget* control : controls) {
        FindReplaceDialog* d = openFor(control, FindReplaceDialog::Mode::Find);
        ASSERT_NE(d, nullptr);
        for (const Case& c : cases) {
            // A QLineEdit holds a single line, so the multi-line cases run only on the two text
            // edits.
            if (c.multiLine && control == line)
                continue;
            SCOPED_TRACE((control->metaObject()->className() + QString(" ") + c.text + " / " + c.options.what
                          + (c.options.up ? " up" : " down"))
                             .toStdString());
            setTextOf(control, c.text, c.options.up);
            fill(d, c.options);
            script.clear();
            QList<int> starts;
            // The loop stops at the first failed search; the cap of ten ends it should findNext
            // keep succeeding.
            while (d->findNext() && starts.size() < 10)
                starts << selectionOf(control).section('+', 0, 0).toInt();
            EXPECT_EQ(starts, c.starts);
            // The script was cleared before the loop, so a single message means the failing search
            // reported once and the successful ones said nothing.
            EXPECT_EQ(script.messages(), QStringList{QString("Cannot find \"%1\"").arg(c.options.what)});
            // A failed search leaves the last match selected.
            EXPECT_EQ(selectionOf(control), QString("%1+%2").arg(c.starts.last()).arg(c.options.what.size()));
            EXPECT_EQ(textOf(control), c.text);
        }
    }
}

TEST_F(FindReplaceDialogTest, ActionsOpenOneNonModalDialogPerWindowForTheFocusedTextControl)
{
    line->setText("Symphony No. 5");
    // Selects "No. 5", characters 9 to 13.
    line->setSelection(9, 5);
    FindReplaceDialog* find = openFor(line, FindReplaceDialog::Mode::Find);
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(find->isModal());
    EXPECT_EQ(find->target(), line);
    EXPECT_EQ(find->findChild<QLineEdit*>("edFindWhat")->text(), "No. 5");   // the selection is what is sought
    EXPECT_EQ(find->findChild<QLineEdit*>("edReplaceWith"), nullptr);

    // Asked again for another control of the window, the same dialog turns to it.
    EXPECT_EQ(openFor(plain, FindReplaceDialog::Mode::Find), find);
    EXPECT_EQ(find->target(), plain);
    // Replace gets a second dialog of its own, with a replace field and without direction buttons.
    FindReplaceDialog* replace = openFor(rich, FindReplaceDialog::Mode::Replace);
    ASSERT_NE(replace, nullptr);
    EXPECT_NE(replace, find);
    EXPECT_NE(replace->findChild<QLineEdit*>("edReplaceWith"), nullptr);
    EXPECT_EQ(replace->findChild<QRadioButton*>("rbUp"), nullptr);
    EXPECT_EQ(replace->target(), rich);

    // An editable combo box is searched through its line edit; a button or a password is not searched.
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    window.layout()->addWidget(combo);
    // The Find dialog from above is reused and turned to the combo box's inner line edit.
    EXPECT_EQ(openFor(combo, FindReplaceDialog::Mode::Find)->target(), combo->lineEdit());
    auto* button = new QPushButton("OK", &window);
    auto* password = new QLineEdit("secret", &window);
    password->setEchoMode(QLineEdit::Password);
    window.layout()->addWidget(button);
    window.layout()->addWidget(password);
    EXPECT_EQ(FindReplaceDialog::textControlFor(button), nullptr);
    EXPECT_EQ(FindReplaceDialog::textControlFor(password), nullptr);

    // A control gone from under the dialog is reported, not searched.
    delete combo;
    // The Find dialog still targets the combo's line edit, which was deleted with the combo, so
    // findNext has nothing to search and returns false.
    fill(find, {"secret"});
    EXPECT_FALSE(find->findNext());
    EXPECT_EQ(script.messages(), QStringList{"The text this dialog was opened for is no longer shown."});
    script.clear();

    // Find Next stays off while there is nothing to find; Cancel hides the dialog.
    fill(find, {""});
    EXPECT_FALSE(find->findChild<QPushButton*>("btnFindNext")->isEnabled());
    click(find, "btnCancel");
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(FindReplaceDialogTest, ReplaceChangesOnlyAMatchingSelectionAndMovesToTheNextMatch)
{
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        script.clear();
        setTextOf(control, "cat Cat cat");
        // The same Replace dialog is turned to each control in turn. Match case is on, so "Cat"
        // never matches.
        FindReplaceDialog* d = openFor(control, FindReplaceDialog::Mode::Replace);
        fill(d, {"cat", "lion", true});
        click(d, "btnReplace");   // nothing selected yet: only finds
        EXPECT_EQ(textOf(control), "cat Cat cat");
        EXPECT_EQ(selectionOf(control), "0+3");
        // The selection now matches, so it is replaced, and the search moves on past "Cat" at 5 to
        // "cat" at 9.
        click(d, "btnReplace");
        EXPECT_EQ(textOf(control), "lion Cat cat");
        EXPECT_EQ(selectionOf(control), "9+3");
        select(control, 5, 3);    // "Cat" does not match case: left alone
        // A selection that does not match is not replaced; the click only searches on from it,
        // landing on 9 again.
        click(d, "btnReplace");
        EXPECT_EQ(textOf(control), "lion Cat cat");
        EXPECT_EQ(selectionOf(control), "9+3");
        // Replaces the last match; the search after it fails and reports once.
        click(d, "btnReplace");
        EXPECT_EQ(textOf(control), "lion Cat lion");
        EXPECT_EQ(script.messages(), QStringList{"Cannot find \"cat\""});
    }
}

TEST_F(FindReplaceDialogTest, ReplaceAllChangesEveryMatchAsOneUndoStep)
{
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        script.clear();
        const QString before = "one two one, someone; One";
        setTextOf(control, before);
        FindReplaceDialog* d = openFor(control, FindReplaceDialog::Mode::Replace);
        // Case-insensitive whole-word search: matches at 0, 8 and 22 ("One"), while "one" inside
        // "someone" is skipped, giving 3.
        fill(d, {"one", "three", false, true});
        EXPECT_EQ(d->replaceAll(), 3);
        EXPECT_EQ(textOf(control), "three two three, someone; three");
        // undo is a slot on all three control kinds. One call restores the whole text, so the
        // three replacements formed a single undo step.
        QMetaObject::invokeMethod(control, "undo");
        EXPECT_EQ(textOf(control), before);

        fill(d, {"four"});
        click(d, "btnReplaceAll");
        EXPECT_EQ(textOf(control), before);
        EXPECT_EQ(script.messages(), QStringList{"Cannot find \"four\""});
    }
}

TEST_F(FindReplaceDialogTest, RefusedReplacementSaysWhyAndLeavesTheTextAsItWas)
{
    struct Case {
        const char* name;
        QWidget* control;
        std::function<void()> setUp;
        const char* text;
        Options options;
        QString message;
    };
    // Each case makes its control refuse the change. Either the control is read-only, or "Aria"
    // would make "Air" four characters in a three-character field, or "17" replaced by "x" gives
    // "x12", which the integer validator refuses.
    const QList<Case> cases = {
        {"read-only line", line, [this] { line->setReadOnly(true); }, "Air", {"Air", "Aria"},
         "This text is read-only; nothing was replaced."},
        {"read-only memo", plain, [this] { plain->setReadOnly(true); }, "Air", {"Air", "Aria"},
         "This text is read-only; nothing was replaced."},
        {"too long", line, [this] { line->setMaxLength(3); }, "Air", {"Air", "Aria"},
         "The text would be 4 characters long, but this field holds at most 3; nothing was replaced."},
        {"not valid", line, [this] { line->setValidator(new QIntValidator(0, 9999, line)); }, "1712",
         {"17", "x"}, "\"x12\" is not a valid value for this field; nothing was replaced."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's controls, so each case restores the defaults that earlier
        // cases changed before applying its own setup.
        line->setReadOnly(false);
        line->setMaxLength(32767);
        line->setValidator(nullptr);
        plain->setReadOnly(false);
        setTextOf(c.control, c.text);
        c.setUp();
        FindReplaceDialog* d = openFor(c.control, FindReplaceDialog::Mode::Replace);
        fill(d, c.options);
        script.clear();
        EXPECT_EQ(d->replaceAll(), 0);
        // Selecting the match makes replace() try to change it rather than only search, so both
        // paths must refuse; hence two identical messages.
        select(c.control, 0, int(c.options.what.size()));
        EXPECT_FALSE(d->replace());
        EXPECT_EQ(textOf(c.control), c.text);
        EXPECT_EQ(script.messages(), QStringList({c.message, c.message}));
        EXPECT_EQ(script.shown().last().type, platform::MsgType::Error);
    }
}

namespace {

class FindReplaceDataTest : public WidgetTest {};

} // namespace

TEST_F(FindReplaceDataTest, ABoundEditReplacesOnlyWhenItsRowMayBeEdited)
{
    // autoEdit is left false, so the data source stays in Browse and typing would not start an
    // edit.
    createTitleList({{1, "Bach", "Air on the G String"}});
    QWidget window;
    auto* edTitle = new dbw::DBEdit(&window);
    edTitle->setDataSource(dsTitles.get());
    edTitle->setDataField("Title");
    FindReplaceDialog* d = openFor(edTitle, FindReplaceDialog::Mode::Replace);
    fill(d, {"G String", "Fourth String"});

    EXPECT_EQ(d->replaceAll(), 0);   // browsing, and typing would not start an edit
    EXPECT_EQ(dialogs.lastMessage(), "The record is not being edited (press Edit first); nothing was replaced.");
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);
    EXPECT_EQ(edTitle->text(), "Air on the G String");

    dsTitles->setAutoEdit(true);
    // With auto-edit, the replacement puts the dataset into Edit and writes the field; current()
    // reads it before any post.
    EXPECT_EQ(d->replaceAll(), 1);
    EXPECT_EQ(titles->state(), db::DataSetState::Edit);
    EXPECT_EQ(current("Title"), "Air on the Fourth String");
}

TEST_F(FindReplaceDataTest, AGridCellIsSearchedInTheEditorTheGridShowsOnIt)
{
    createTitleList({{1, "Bach", "Air and Air"}}, true);
    QWidget window;
    auto* grid = new dbw::DBGrid(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    grid->setDataSource(dsTitles.get());
    showAndFocus(window, grid);
    // Making the Title cell current opens the grid's cell editor on it.
    grid->setCurrentIndex(grid->model()->index(0, grid->columnOf("Title")));
    ASSERT_NE(grid->cellEditor(), nullptr);
    QTest::keyClick(grid->cellEditor(), Qt::Key_Home);   // entering the cell selected all its text

    // The dialog takes the focus from the window, so the grid closes its editor meanwhile.
    FindReplaceDialog* d = openFor(grid->cellEditor(), FindReplaceDialog::Mode::Replace);
    ASSERT_NE(d, nullptr);
    fill(d, {"air", "Aria"});
    // Finding puts an editor back on the cell and selects the match in it. The search is
    // case-insensitive, so "Air" is found at 0 and again at 8.
    EXPECT_TRUE(d->findNext());
    ASSERT_NE(grid->cellEditor(), nullptr);
    EXPECT_EQ(selectionOf(grid->cellEditor()), "0+3");
    EXPECT_TRUE(d->findNext());
    EXPECT_EQ(selectionOf(grid->cellEditor()), "8+3");

    dsTitles->setAutoEdit(false);   // the grid puts back the stored value of a row it may not edit
    EXPECT_EQ(d->replaceAll(), 0);
    EXPECT_EQ(dialogs.messages(), QStringList{"The record is not being edited (press Edit first); nothing was replaced."});
    EXPECT_EQ(textOf(grid->cellEditor()), "Air and Air");
    EXPECT_EQ(titles->state(), db::DataSetState::Browse);

    dialogs.clear();
    dsTitles->setAutoEdit(true);
    // Both matches are replaced and no message is shown.
    EXPECT_EQ(d->replaceAll(), 2);
    EXPECT_EQ(current("Title"), "Aria and Aria");
    EXPECT_EQ(titles->state(), db::DataSetState::Edit);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// With the focus on the grid itself (here on a check-box cell, which has no text
// editor) neither command finds a text: each says where it works and opens nothing.
TEST_F(FindReplaceDataTest, OnAGridWithoutATextCellTheCommandsSayWhereTheyWork)
{
    createTitleList({{1, "Bach", "Air"}}, true);
    QWidget window;
    auto* grid = new dbw::DBGrid(&window);
    (new QVBoxLayout(&window))->addWidget(grid);
    grid->setDataSource(dsTitles.get());
    showAndFocus(window, grid);
    // Rental is a Boolean field, shown as a check-box cell with no text editor, so the grid itself
    // keeps the focus.
    grid->setCurrentIndex(grid->model()->index(0, grid->columnOf("Rental")));
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);

    // Neither action opens a dialog; each shows its own refusal message as an error.
    EXPECT_EQ(openFor(grid, FindReplaceDialog::Mode::Find), nullptr);
    EXPECT_EQ(openFor(grid, FindReplaceDialog::Mode::Replace), nullptr);
    EXPECT_EQ(dialogs.messages(),
              (QStringList{"Find works in a text field of the record being edited (click into the field first); "
                           "nothing was searched.",
                           "Replace works in a text field of the record being edited (click into the field first); "
                           "nothing was replaced."}));
    EXPECT_EQ(dialogs.shown().last().type, platform::MsgType::Error);
}
