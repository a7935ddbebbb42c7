#pragma once

#include <QDialog>
#include <QPointer>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace dbw {

class DBGrid;

// The non-modal Find and Replace dialogs of the Edit menus. Each works on the text
// control that had the focus when it was opened (a line edit, a plain or rich text
// edit, an editable combo box, a grid's in-cell editor) and stays with that control
// while the user moves between the dialog and the window.
// Controls: edFindWhat, edReplaceWith (Replace), chkWholeWord, chkMatchCase,
// rbUp and rbDown (Find), btnFindNext, btnReplace and btnReplaceAll (Replace), btnCancel.
class FindReplaceDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Find, Replace };

    // Shows the window's dialog of this mode (made on first use) for the focused
    // text control and returns it; without a focused text control (a grid, a button)
    // a message says where the command works and the result is null.
    static FindReplaceDialog* openForFocus(Mode mode);

    explicit FindReplaceDialog(Mode mode, QWidget* parent = nullptr);
    ~FindReplaceDialog() override;

    Mode mode() const { return dialogMode; }
    // Works from now on on the text control of `focus` (see textControlFor).
    void setTarget(QWidget* focus);
    QWidget* target();   // the control searched; a grid's editor is reopened when it was closed

    // Selects the next match in the target in the chosen direction (down in the
    // Replace dialog); false, after a "Cannot find" message, when there is none.
    bool findNext();
    // Replaces the selection when it is a match, then finds the next one.
    bool replace();
    // Replaces every match as one change the control can undo; returns how many.
    int replaceAll();

    // The control that findNext() and the rest would work on for `w`, the focus
    // widget: an editable combo box's line edit, a text control, or null.
    static QWidget* textControlFor(QWidget* w);

private:
    QWidget* controlToSearch();   // null, after a message when the control is gone, or with nothing to find

    Mode dialogMode;
    QPointer<QWidget> control;
    QPointer<DBGrid> grid;   // set when the control is a grid's in-cell editor
    std::pair<int, int> gridSelection;   // of the grid's editor when it last lost the focus
    QLineEdit* edFindWhat;
    QLineEdit* edReplaceWith = nullptr;
    QCheckBox* chkWholeWord;
    QCheckBox* chkMatchCase;
    QRadioButton* rbUp = nullptr;
    QPushButton* btnFindNext;
};

} // namespace dbw
