#pragma once

class QFocusEvent;
class QWidget;

namespace dbw {

// A control whose typed text may be one it cannot take: a date that names no day,
// a pick-list text that begins no entry. Whatever leaves the text (Tab, Enter, a
// click elsewhere, a navigator's button) first asks the control to take it. A
// control that refuses has said why and keeps the text and the focus for mending;
// Esc drops the typing and shows the value from before it again.
class TypedText {
public:
    virtual ~TypedText() = default;

    // True when the typed text was taken (or nothing was being typed); false after
    // the refusal was shown.
    virtual bool takeTyped() = 0;
    // True when a typed text that cannot be taken is still shown.
    virtual bool holdsRefusedText() const = 0;
    // Drops the typing; true when there was any.
    virtual bool dropTyped() = 0;

    // On the control's focus-out: true when the focus move leaves a typed text the
    // control refused (the refusal shown, the click that moved the focus dropped);
    // the focus-out then goes no further.
    bool refusedOnLeaving(const QFocusEvent* e);

    // The control `w` is, or sits in; nullptr when there is none.
    static TypedText* of(QWidget* w);
    // The control holding the focus takes its typed text; true when it did or there is none.
    static bool takeFocused();
    // A focus move that leaves the text: not one to a pop-up of the control, nor one
    // to another window (a message box) from which the focus comes back.
    static bool leavesText(const QFocusEvent* e);
    // After a refusal on `leaving`: the press of a click that took the focus away is
    // delivered after the focus moved, and is dropped (the clicked button does nothing).
    static void dropClickOf(const QFocusEvent* leaving);
};

} // namespace dbw
