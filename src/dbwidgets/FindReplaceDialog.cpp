#include "dbwidgets/FindReplaceDialog.h"

#include "dbwidgets/DBGrid.h"
#include "dbwidgets/EditGate.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QValidator>
#include <QVBoxLayout>

namespace dbw {
namespace {

// A data-aware control takes a change only while its record is being edited.
constexpr const char* CannotChange = "The record is not being edited (press Edit first); nothing was replaced.";
constexpr const char* FindNowhere =
    "Find works in a text field of the record being edited (click into the field first); nothing was searched.";
constexpr const char* ReplaceNowhere =
    "Replace works in a text field of the record being edited (click into the field first); nothing was replaced.";

struct Range {
    int start = 0;
    int end = 0;
};

// `text` with each range (in ascending order) made `with`.
QString replaced(QString text, const QList<Range>& ranges, const QString& with)
{
    for (auto r = ranges.crbegin(); r != ranges.crend(); ++r)
        text.replace(r->start, r->end - r->start, with);
    return text;
}

// One view of the text controls the dialogs serve: their text, selection and edits.
// Positions in a text document's plain text are its cursor positions, one for one.
class TextAccess {
public:
    explicit TextAccess(QWidget* w)
        : line(qobject_cast<QLineEdit*>(w)), plain(qobject_cast<QPlainTextEdit*>(w)), rich(qobject_cast<QTextEdit*>(w))
    {
    }

    QLineEdit* lineEdit() const { return line; }

    QString text() const { return line ? line->text() : document()->toPlainText(); }

    bool isReadOnly() const
    {
        return line ? line->isReadOnly() : plain ? plain->isReadOnly() : rich->isReadOnly();
    }

    Range selection() const
    {
        if (line) {
            if (!line->hasSelectedText())
                return {line->cursorPosition(), line->cursorPosition()};
            return {line->selectionStart(), line->selectionEnd()};
        }
        const QTextCursor c = cursor();
        return {c.selectionStart(), c.selectionEnd()};
    }

    void select(Range r)
    {
        if (line) {
            line->setSelection(r.start, r.end - r.start);
            return;
        }
        QTextCursor c(document());
        c.setPosition(r.start);
        c.setPosition(r.end, QTextCursor::KeepAnchor);
        setCursor(c);
    }

    // Each range (in ascending order) becomes `with`, as one step of the control's undo.
    void replace(const QList<Range>& ranges, const QString& with)
    {
        if (line) {
            if (ranges.size() == 1) {
                select(ranges.first());
                line->insert(with);
                return;
            }
            // A line edit undoes a selection's replacement in one step; setText would drop its undo history.
            const QString t = replaced(line->text(), ranges, with);
            line->selectAll();
            line->insert(t);
            return;
        }
        QTextCursor c(document());
        c.beginEditBlock();
        for (auto r = ranges.crbegin(); r != ranges.crend(); ++r) {
            c.setPosition(r->start);
            c.setPosition(r->end, QTextCursor::KeepAnchor);
            c.insertText(with);
        }
        c.endEditBlock();
        if (ranges.size() == 1)
            setCursor(c);
    }

private:
    QTextDocument* document() const { return plain ? plain->document() : rich->document(); }
    QTextCursor cursor() const { return plain ? plain->textCursor() : rich->textCursor(); }

    void setCursor(const QTextCursor& c)
    {
        if (plain) {
            plain->setTextCursor(c);
            plain->ensureCursorVisible();
        } else {
            rich->setTextCursor(c);
            rich->ensureCursorVisible();
        }
    }

    QLineEdit* line;
    QPlainTextEdit* plain;
    QTextEdit* rich;
};

struct Search {
    QString what;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    bool wholeWord = false;

    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    bool isMatch(const QString& text, int at) const
    {
        if (at < 0 || at + what.size() > text.size() || QStringView(text).mid(at, what.size()).compare(what, cs) != 0)
            return false;
        if (!wholeWord)
            return true;
        const qsizetype end = at + what.size();
        return (at == 0 || !isWordChar(text.at(at - 1))) && (end == text.size() || !isWordChar(text.at(end)));
    }

    // The first match starting at or after `from`, or ending at or before it going up.
    int find(const QString& text, int from, bool down) const
    {
        if (what.isEmpty())
            return -1;
        if (down) {
            for (qsizetype i = text.indexOf(what, from, cs); i >= 0; i = text.indexOf(what, i + 1, cs))
                if (isMatch(text, int(i)))
                    return int(i);
            return -1;
        }
        // lastIndexOf reads a negative start as counted from the end, so the walk stops at 0 itself.
        for (qsizetype i = from - what.size(); i >= 0; --i) {
            i = text.lastIndexOf(what, i, cs);
            if (i < 0)
                break;
            if (isMatch(text, int(i)))
                return int(i);
        }
        return -1;
    }

    QList<Range> findAll(const QString& text) const
    {
        QList<Range> all;
        for (int i = find(text, 0, true); i >= 0; i = find(text, i + int(what.size()), true))
            all.append({i, i + int(what.size())});
        return all;
    }
};

// The control whose gates decide over `control`'s text: an editable combo box owns its line edit.
QWidget* gateOwner(QWidget* control)
{
    auto* combo = qobject_cast<QComboBox*>(control->parentWidget());
    return combo && combo->lineEdit() == control ? combo : control;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

FindReplaceDialog::FindReplaceDialog(Mode mode, QWidget* parent) : QDialog(parent), dialogMode(mode)
{
    const bool replacing = mode == Mode::Replace;
    setObjectName(replacing ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setModal(false);

    edFindWhat = new QLineEdit(this);
    edFindWhat->setObjectName(QStringLiteral("edFindWhat"));
    chkWholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    chkWholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    btnFindNext = button(this, "btnFindNext", QStringLiteral("&Find Next"));
    btnFindNext->setDefault(true);
    btnFindNext->setEnabled(false);

    auto* fields = new QGridLayout;
    auto* lblFind = new QLabel(QStringLiteral("Fi&nd what:"), this);
    lblFind->setBuddy(edFindWhat);
    fields->addWidget(lblFind, 0, 0);
    fields->addWidget(edFindWhat, 0, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnFindNext);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(chkWholeWord);
    checks->addWidget(chkMatchCase);
    options->addLayout(checks);

    if (replacing) {
        edReplaceWith = new QLineEdit(this);
        edReplaceWith->setObjectName(QStringLiteral("edReplaceWith"));
        auto* lblReplace = new QLabel(QStringLiteral("Re&place with:"), this);
        lblReplace->setBuddy(edReplaceWith);
        fields->addWidget(lblReplace, 1, 0);
        fields->addWidget(edReplaceWith, 1, 1);
        auto* btnReplace = button(this, "btnReplace", QStringLiteral("&Replace"));
        auto* btnReplaceAll = button(this, "btnReplaceAll", QStringLiteral("Replace &All"));
        buttons->addWidget(btnReplace);
        buttons->addWidget(btnReplaceAll);
        connect(btnReplace, &QPushButton::clicked, this, [this] { replace(); });
        connect(btnReplaceAll, &QPushButton::clicked, this, [this] { replaceAll(); });
        connect(edFindWhat, &QLineEdit::textChanged, this, [btnReplace, btnReplaceAll](const QString& t) {
            btnReplace->setEnabled(!t.isEmpty());
            btnReplaceAll->setEnabled(!t.isEmpty());
        });
        btnReplace->setEnabled(false);
        btnReplaceAll->setEnabled(false);
    } else {
        auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
        rbUp = new QRadioButton(QStringLiteral("&Up"), direction);
        rbUp->setObjectName(QStringLiteral("rbUp"));
        auto* rbDown = new QRadioButton(QStringLiteral("&Down"), direction);
        rbDown->setObjectName(QStringLiteral("rbDown"));
        rbDown->setChecked(true);
        auto* row = new QHBoxLayout(direction);
        row->addWidget(rbUp);
        row->addWidget(rbDown);
        options->addWidget(direction);
    }
    auto* btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"));
    buttons->addWidget(btnCancel);
    buttons->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addStretch();
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(edFindWhat, &QLineEdit::textChanged, this, [this](const QString& t) { btnFindNext->setEnabled(!t.isEmpty()); });
    connect(btnFindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (QWidget* cell = grid && old && grid->isAncestorOf(old) ? textControlFor(old) : nullptr) {
            const Range r = TextAccess(cell).selection();
            gridSelection = {r.start, r.end};
        }
    });
}

FindReplaceDialog::~FindReplaceDialog()
{
    // Destroying the dialog's own controls moves the focus, and the application reports
    // that before QObject would drop the connection: the handler would read this
    // dialog's members after they are gone.
    disconnect(qApp, nullptr, this, nullptr);
}

FindReplaceDialog* FindReplaceDialog::openForFocus(Mode mode)
{
    QWidget* focus = QApplication::focusWidget();
    // Asked again from within an open dialog, the request is about that dialog's control.
    if (auto* open = qobject_cast<FindReplaceDialog*>(focus ? focus->window() : nullptr))
        focus = open->target();
    QWidget* text = textControlFor(focus);
    if (!text) {
        // A grid, a button or a list has no text to search: say where the command works.
        platform::showError(mode == Mode::Find ? QString::fromLatin1(FindNowhere) : QString::fromLatin1(ReplaceNowhere));
        return nullptr;
    }
    QWidget* window = focus->window();
    FindReplaceDialog* dialog = nullptr;
    for (FindReplaceDialog* d : window->findChildren<FindReplaceDialog*>(Qt::FindDirectChildrenOnly))
        if (d->mode() == mode)
            dialog = d;
    if (!dialog)
        dialog = new FindReplaceDialog(mode, window);
    dialog->setTarget(focus);
    // A selection within one line is what the user most likely wants to find.
    const TextAccess t(text);
    const Range r = t.selection();
    const QString selected = t.text().mid(r.start, r.end - r.start);
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
        dialog->edFindWhat->setText(selected);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->edFindWhat->setFocus();
    dialog->edFindWhat->selectAll();
    return dialog;
}

QWidget* FindReplaceDialog::textControlFor(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    // A password is never searched: the search would tell what it holds.
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->echoMode() == QLineEdit::Normal ? w : nullptr;
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
        return w;
    return nullptr;
}

void FindReplaceDialog::setTarget(QWidget* focus)
{
    control = textControlFor(focus);
    grid = nullptr;
    for (QWidget* p = focus ? focus->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* g = qobject_cast<DBGrid*>(p)) {
            if (g->cellEditor() == focus)
                grid = g;
            break;
        }
    }
}

QWidget* FindReplaceDialog::target()
{
    // A grid closes its cell editor when its window loses the focus to this dialog; the
    // search goes on in the editor it opens again on its current cell.
    if (grid) {
        const bool reopen = !grid->cellEditor() && grid->isVisible();
        if (reopen)
            grid->edit(grid->currentIndex());
        control = textControlFor(grid->cellEditor());
        // A new editor selects its whole text; the search goes on from where the closed one was.
        if (reopen && control && gridSelection.second <= TextAccess(control).text().size())
            TextAccess(control).select({gridSelection.first, gridSelection.second});
    }
    return control;
}

namespace {

Search searchOf(const QLineEdit* what, const QCheckBox* matchCase, const QCheckBox* wholeWord)
{
    return {what->text(), matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive, wholeWord->isChecked()};
}

void cannotFind(const QString& what)
{
    platform::showMessage(QStringLiteral("Cannot find \"%1\"").arg(what));
}

// The reason the control would not take `after` whole, or nothing when it would.
QString refusalOf(QWidget* w, const QString& after)
{
    const TextAccess t(w);
    if (t.isReadOnly())
        return QStringLiteral("This text is read-only; nothing was replaced.");
    if (const QLineEdit* line = t.lineEdit()) {
        QString candidate = after;
        int pos = 0;
        if (after.size() > line->maxLength())
            return QStringLiteral("The text would be %1 characters long, but this field holds at most %2; "
                                  "nothing was replaced.")
                .arg(after.size())
                .arg(line->maxLength());
        if (line->validator() && line->validator()->validate(candidate, pos) == QValidator::Invalid)
            return QStringLiteral("\"%1\" is not a valid value for this field; nothing was replaced.").arg(after);
    }
    // Asked last, since a data-aware control's gate may put its row into edit mode.
    if (!EditGate::allowsChange(gateOwner(w)))
        return QString::fromLatin1(CannotChange);
    return {};
}

// Makes the ranges of the control's text `with`, or says why it did not.
bool replaceIn(QWidget* w, const QList<Range>& ranges, const QString& with)
{
    TextAccess t(w);
    const QString after = replaced(t.text(), ranges, with);
    if (const QString refusal = refusalOf(w, after); !refusal.isEmpty()) {
        platform::showError(refusal);
        return false;
    }
    t.replace(ranges, with);
    // A data-aware control shows its stored value again when its row refused the change.
    if (t.text() == after)
        return true;
    platform::showError(QString::fromLatin1(CannotChange));
    return false;
}

} // namespace

QWidget* FindReplaceDialog::controlToSearch()
{
    if (edFindWhat->text().isEmpty())
        return nullptr;
    QWidget* w = target();
    if (!w)
        platform::showError(QStringLiteral("The text this dialog was opened for is no longer shown."));
    return w;
}

bool FindReplaceDialog::findNext()
{
    QWidget* w = controlToSearch();
    if (!w)
        return false;
    const Search search = searchOf(edFindWhat, chkMatchCase, chkWholeWord);
    TextAccess t(w);
    const bool down = !rbUp || !rbUp->isChecked();
    const Range sel = t.selection();
    const int at = search.find(t.text(), down ? sel.end : sel.start, down);
    if (at < 0) {
        cannotFind(search.what);
        return false;
    }
    t.select({at, at + int(search.what.size())});
    return true;
}

bool FindReplaceDialog::replace()
{
    QWidget* w = controlToSearch();
    if (!w)
        return false;
    const Search search = searchOf(edFindWhat, chkMatchCase, chkWholeWord);
    const TextAccess t(w);
    const Range sel = t.selection();
    const bool selectionMatches = sel.end - sel.start == search.what.size() && search.isMatch(t.text(), sel.start);
    if (selectionMatches && !replaceIn(w, {sel}, edReplaceWith->text()))
        return false;
    return findNext();
}

int FindReplaceDialog::replaceAll()
{
    QWidget* w = controlToSearch();
    if (!w)
        return 0;
    const Search search = searchOf(edFindWhat, chkMatchCase, chkWholeWord);
    const QList<Range> matches = search.findAll(TextAccess(w).text());
    if (matches.isEmpty()) {
        cannotFind(search.what);
        return 0;
    }
    return replaceIn(w, matches, edReplaceWith->text()) ? int(matches.size()) : 0;
}

} // namespace dbw
