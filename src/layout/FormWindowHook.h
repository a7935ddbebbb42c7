#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QResizeEvent;
class QWindowStateChangeEvent;
class TElasticForm;

// Drives the resizing component from its form's life. An event filter on the form
// translates Qt's events into the window messages the component answers, and
// hands each to one entry point, message(): first set-up and placement, size
// changes, showing, activation, maximise, minimise and restore, close, the
// tracking limits, a change of screen and the background picture.
//
// What the window system does not report is stood in for:
// - No event marks the start and end of a border drag. A burst of size changes
//   that the window system made (spontaneous ones, once the placement has
//   settled) counts as a drag: it starts at the first, and ends after QuietMs
//   without another.
// - Whether the window is being maximised or restored may arrive before or after
//   its new size; the size is taken when it comes, or after QuietMs when it does
//   not (no window manager, or one that refused).
// - A program cannot place or size a maximised window on X11 or Wayland: only the
//   minimum and maximum tracking sizes apply, as the form's size limits.
// - Wayland ignores the position a window asks for; only its size takes effect.
class FormWindowHook : public QObject {
    Q_OBJECT
public:
    enum class Msg {
        Size,               // param: SizeRestored, SizeMinimized or SizeMaximized
        Activate,
        EraseBackground,    // the client area is about to be painted
        ShowWindow,
        SetCursor,
        GetMinMaxInfo,
        WindowPosChanging,
        DisplayChange,
        SysCommand,         // param: one of the Sc values
        Sizing,
        EnterSizeMove,      // size: the form's outer size before the drag
        ExitSizeMove,
    };
    enum { SizeRestored = 0, SizeMinimized = 1, SizeMaximized = 2 };
    enum { ScSize = 0xF000, ScMove = 0xF010, ScMinimize = 0xF020, ScMaximize = 0xF030, ScClose = 0xF060, ScRestore = 0xF120 };
    struct Message {
        Message(Msg m, int p = 0, QSize s = {}) : id(m), param(p), size(s) {}
        Msg id;
        int param;
        QSize size;
    };
    static constexpr int QuietMs = 250;
    // The pause taken as a drag's end from now on (QuietMs unless set): a test holds
    // a drag open with a long one, so that a slow machine cannot end it between steps.
    static void setQuietPeriod(int milliseconds);

    explicit FormWindowHook(TElasticForm& component);
    ~FormWindowHook() override;

    // Returns true when the message was answered and goes no further.
    bool message(const Message& m);

    // Outer bounds, frame included, as a form's Left, Top, Width and Height are.
    static QMargins frameMargins(const QWidget* form);
    static void setBounds(QWidget* form, const QRect& outer);
    static QRect bounds(const QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gateOpen() const;
    void firstSetUp();
    void onResize(QResizeEvent* e);
    void onStateChange(QWindowStateChangeEvent* e);
    void onQuiet();
    void size(int type, QWidget* focus);
    void activate(QWidget* focus);
    void show(QWidget* focus, bool justSetUp);
    void trackingLimits();
    void displayChange();
    void sysCommand(int command);
    void exitSizeMove();
    void adoptStatusBars();
    bool paintBackground();
    void watchScreen();
    void rememberActiveControl();
    void restoreFocus(QWidget* focus) const;
    void setBounds(int left, int top, int width, int height);
    bool changedSinceLastPass() const;
    bool isMdiChild() const;
    bool isNormalStyle() const;   // neither an MDI parent or child nor kept on top
    QWidget* paintSurface() const;

    TElasticForm& c;
    QWidget* form;
    QPointer<QWidget> surface;
    QTimer quiet;
    QMetaObject::Connection screenLink;
    bool dragging = false;
    bool awaitingStateSize = false;
};
