#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class DataSource;
}

namespace dbw {

// One column of a DBGrid: a field, its title and its display width in characters.
struct GridColumn {
    // How the cell is edited in place. Auto: check box for Boolean fields, date
    // editor for dates, the memo's text for memos, a plain edit otherwise.
    enum class Editor { Auto, Text, LookupList, ComboBox, CheckBox, Date, Memo };

    QString field;
    QString title;                 // empty: the field's display label
    int width = 0;                 // characters; 0: the field's display width
    bool readOnly = false;
    Editor editor = Editor::Auto;
    QString mask;                  // picture mask of a Text cell (see InputMask)
    QString editorName;            // objectName of the in-cell control ("dblkcbPart")

    // LookupList: the values of one field of a lookup data set; only those are taken.
    db::DataSource* lookupSource = nullptr;
    QString lookupField;
    // ComboBox: free text with these choices, offered sorted.
    QStringList items;
    // CheckBox: the stored texts of the two states (a Boolean field stores true/false).
    QString checkedValue = QStringLiteral("True");
    QString uncheckedValue = QStringLiteral("False");

    // Events. Enter and exit are the first focus into and the last focus out of the
    // cell's control and receive its text; change follows each value the cell's
    // control writes into the row (typed, picked, or taken as a navigator button is
    // pressed), with the control's text, also where the control never loses the focus
    // (closed by Enter, a Post pressed from the cell). The mouse-press hook of a check
    // box cell returns true to consume the click, so that the box does not toggle.
    std::function<void(const QString& text)> onEnter;
    std::function<void(const QString& text)> onExit;
    std::function<void(const QString& text)> onChange;
    std::function<void()> onDoubleClick;
    std::function<bool()> onMousePress;
};

} // namespace dbw
