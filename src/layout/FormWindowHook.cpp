#include "layout/FormWindowHook.h"

#include "layout/ControlAccess.h"
#include "layout/ControlScaler.h"
#include "layout/ElasticMath.h"
#include "layout/PlacementStore.h"
#include "layout/TElasticForm.h"
#include "platform/Dialogs.h"
#include "platform/ScreenMetrics.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>
#include <QWindowStateChangeEvent>

using namespace layout;

namespace {

constexpr Qt::WindowStates MinMax = Qt::WindowMinimized | Qt::WindowMaximized;
int quietPeriod = FormWindowHook::QuietMs;

QString styleOf(const QWidget* form) { return readProperty(form, "FormStyle").toString(); }

bool isMaximized(const QWidget* form) { return form->windowState() & Qt::WindowMaximized; }

int sizeType(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized) return FormWindowHook::SizeMinimized;
    if (state & Qt::WindowMaximized) return FormWindowHook::SizeMaximized;
    return FormWindowHook::SizeRestored;
}

QPixmap pictureOf(const QWidget* image)
{
    if (auto* label = qobject_cast<const QLabel*>(image)) return label->pixmap();
    const QVariant v = readProperty(image, "Picture");
    if (v.canConvert<QPixmap>()) return v.value<QPixmap>();
    if (v.canConvert<QImage>()) return QPixmap::fromImage(v.value<QImage>());
    return {};
}

} // namespace

FormWindowHook::FormWindowHook(TElasticForm& component) : c(component), form(component.form())
{
    form->installEventFilter(this);
    surface = paintSurface();
    if (surface != form) surface->installEventFilter(this);
    quiet.setSingleShot(true);
    connect(&quiet, &QTimer::timeout, this, [this] { platform::guarded([this] { onQuiet(); }); });
    watchScreen();
}

FormWindowHook::~FormWindowHook()
{
    form->removeEventFilter(this);
    if (surface) surface->removeEventFilter(this);
}

void FormWindowHook::setQuietPeriod(int milliseconds) { quietPeriod = milliseconds; }

QMargins FormWindowHook::frameMargins(const QWidget* form)
{
    return form->isVisible() && form->windowHandle() ? form->windowHandle()->frameMargins() : QMargins();
}

QRect FormWindowHook::bounds(const QWidget* form) { return form->isVisible() ? form->frameGeometry() : form->geometry(); }

void FormWindowHook::setBounds(QWidget* form, const QRect& outer)
{
    form->setGeometry(outer.marginsRemoved(frameMargins(form)));
}

void FormWindowHook::setBounds(int left, int top, int width, int height)
{
    setBounds(form, QRect(left, top, width, height));
}

QWidget* FormWindowHook::paintSurface() const
{
    QWidget* client = c.clientArea();
    if (auto* mdi = qobject_cast<QMdiArea*>(client)) return mdi->viewport();
    return client;
}

bool FormWindowHook::isMdiChild() const { return styleOf(form) == QLatin1String("fsMDIChild"); }

bool FormWindowHook::isNormalStyle() const
{
    const QString style = styleOf(form);
    return style.isEmpty() || style == QLatin1String("fsNormal");
}

bool FormWindowHook::changedSinceLastPass() const
{
    return sizeChanged(bounds(form).size(), {c.LastPassWidth, c.LastPassHeight});
}

void FormWindowHook::watchScreen()
{
    disconnect(screenLink);
    // A change of the screen's resolution or work area rescales the form.
    if (QScreen* screen = form->screen())
        screenLink = connect(screen, &QScreen::availableGeometryChanged, this, [this] {
            platform::guarded([this] { message({Msg::DisplayChange}); });
        });
}

// ---------------------------------------------------------------- translation

bool FormWindowHook::eventFilter(QObject* watched, QEvent* event)
{
    // Most of a form's events (input, painting without a picture) are none of the
    // hook's business and pass straight through.
    switch (event->type()) {
    case QEvent::Paint:
        if (watched != surface || !c.BkGrndImage) return false;
        break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
    case QEvent::Close:
    case QEvent::Enter:
    case QEvent::ScreenChangeInternal:
        if (watched != form) return false;
        break;
    default: return false;
    }
    // Qt's event loop carries no exceptions: a failing pass is shown, not passed on.
    platform::guarded([&] {
        switch (event->type()) {
        case QEvent::Paint:
            if (!isMdiChild()) message({Msg::EraseBackground});
            break;
        case QEvent::Resize: onResize(static_cast<QResizeEvent*>(event)); break;
        case QEvent::Move:
            // The window system moves a window when the user drags it by its title.
            if (event->spontaneous()) message({Msg::SysCommand, ScMove});
            message({Msg::WindowPosChanging});
            break;
        case QEvent::Show: message({Msg::ShowWindow}); break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: message({Msg::Activate}); break;
        case QEvent::WindowStateChange: onStateChange(static_cast<QWindowStateChangeEvent*>(event)); break;
        case QEvent::Close: message({Msg::SysCommand, ScClose}); break;
        case QEvent::Enter: message({Msg::SetCursor}); break;
        case QEvent::ScreenChangeInternal:
            watchScreen();
            message({Msg::DisplayChange});
            break;
        default: break;
        }
    });
    // The form's own handling always follows; a background picture is painted
    // under whatever the client area paints itself.
    return false;
}

void FormWindowHook::onResize(QResizeEvent* e)
{
    // Event filters run before Qt's layouts: bring a main window's client area to
    // the new size first, so that the pass measures the area it lays out.
    if (QLayout* l = form->layout(); l && gateOpen()) {
        l->invalidate();
        l->activate();
    }
    message({Msg::WindowPosChanging});
    message({Msg::GetMinMaxInfo});
    const Qt::WindowStates state = form->windowState();
    if (awaitingStateSize) {
        awaitingStateSize = false;
        quiet.stop();
        message({Msg::Size, sizeType(state)});
        return;
    }
    // Other sizes the window system made are the user's dragging. A window the
    // program asked to maximise may still be dragged: without a window manager,
    // or with one that refused, Qt reports it maximised all the same.
    if (e->spontaneous() && !(state & (Qt::WindowMinimized | Qt::WindowFullScreen)) && c.PlacementSettled) {
        if (!dragging) {
            dragging = true;
            message({Msg::SysCommand, ScSize});
            const QMargins m = frameMargins(form);
            message({Msg::EnterSizeMove, 0, e->oldSize().grownBy(m)});
        }
        message({Msg::Sizing});
        message({Msg::Size, SizeRestored});
        quiet.start(quietPeriod);
        return;
    }
    message({Msg::Size, sizeType(state)});
}

void FormWindowHook::onStateChange(QWindowStateChangeEvent* e)
{
    const Qt::WindowStates was = e->oldState(), now = form->windowState();
    if (dragging) {
        // What looked like a drag was the window system resizing for the new state.
        dragging = false;
        quiet.stop();
        c.Sizing = c.SizedDuringMove = false;
    }
    if ((now & Qt::WindowMinimized) && !(was & Qt::WindowMinimized))
        message({Msg::SysCommand, ScMinimize});
    else if ((now & Qt::WindowMaximized) && !(was & Qt::WindowMaximized))
        message({Msg::SysCommand, ScMaximize});
    else if (!(now & MinMax) && (was & MinMax))
        message({Msg::SysCommand, ScRestore});
    else
        return;
    if (now & Qt::WindowMinimized) {
        message({Msg::Size, SizeMinimized});
    } else if (changedSinceLastPass()) {
        message({Msg::Size, sizeType(now)});
    } else {
        // The new size is still to come; without a window manager it never does.
        awaitingStateSize = true;
        quiet.start(quietPeriod);
    }
}

void FormWindowHook::onQuiet()
{
    if (awaitingStateSize) {
        awaitingStateSize = false;
        message({Msg::Size, sizeType(form->windowState())});
    } else if (dragging) {
        dragging = false;
        message({Msg::ExitSizeMove});
    }
}

// ---------------------------------------------------------------- the entry point

bool FormWindowHook::gateOpen() const { return c.Active && qApp && form->isVisible(); }

bool FormWindowHook::message(const Message& m)
{
    if (!gateOpen()) return false;
    QWidget* focus = QApplication::focusWidget();
    // The form's font follows the component's, so that controls taking their
    // parent's font scale with it.
    if (fontSize(form->font()) != fontSize(c.Font)) c.setFont(c.Font);
    const bool justSetUp = c.LayoutPending;
    if (justSetUp) firstSetUp();
    if (c.RestorePositionPending) {
        c.RestorePositionPending = false;
        c.TargetLeft = fromScreenFraction(c.StoredLeft, c.MaxScreenWidth);
        c.TargetTop = fromScreenFraction(c.StoredTop, c.MaxScreenHeight);
        setBounds(c.TargetLeft, c.TargetTop, c.TargetWidth, c.TargetHeight);
    }
    switch (m.id) {
    case Msg::Size: size(m.param, focus); break;
    case Msg::Activate: activate(focus); break;
    case Msg::EraseBackground: return paintBackground();
    case Msg::ShowWindow: show(focus, justSetUp); break;
    case Msg::SetCursor:
        if (isNormalStyle()) c.ShowPassSuppressed = true;
        break;
    case Msg::GetMinMaxInfo: trackingLimits(); break;
    case Msg::WindowPosChanging:
        if (++c.PosChangeCount >= TElasticForm::PlacementSettledCount) c.PlacementSettled = true;
        break;
    case Msg::DisplayChange: displayChange(); break;
    case Msg::SysCommand: sysCommand(m.param); break;
    case Msg::Sizing: c.Sizing = c.SizedDuringMove = true; break;
    case Msg::EnterSizeMove:
        c.SizeMoveStartWidth = m.size.width();
        c.SizeMoveStartHeight = m.size.height();
        break;
    case Msg::ExitSizeMove: exitSizeMove(); break;
    }
    return false;
}

void FormWindowHook::firstSetUp()
{
    // Set-up places an MDI child itself; every other form is placed here.
    c.SetUp();
    if (c.StoredMaximized) {
        c.Placement.showCmd = 0;
        PlacementStore::applyPlacement(form, c.Placement);
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    }
    if (!isMdiChild()) {
        c.HideControls();
        if (!isMaximized(form)) setBounds(c.TargetLeft, c.TargetTop, c.TargetWidth, c.TargetHeight);
        c.RestoreControls();
    }
}

void FormWindowHook::restoreFocus(QWidget* focus) const
{
    if (focus && focus != form && focus->window() == form) focus->setFocus();
}

void FormWindowHook::rememberActiveControl()
{
    if (QWidget* active = form->focusWidget(); active && active != form) c.EFActiveControl = active->objectName();
}

// ---------------------------------------------------------------- the messages

void FormWindowHook::size(int type, QWidget* focus)
{
    if (c.Sizing || type == SizeMinimized) return;
    const QSize outer = bounds(form).size();
    if (type == SizeMaximized && !c.IsMaximized) {
        if (qAbs(outer.width() - c.LastPassWidth) > 5 && qAbs(outer.height() - c.LastPassHeight) > 5) c.HideControls();
        c.PlacementSettled = c.IsMaximized = true;
        c.setFont(c.Font);
    }
    if (c.PlacementSettled && type == SizeRestored) {
        if (c.IsMaximized) {
            c.HideControls();
            c.StoredMaximized = false;
        }
        c.IsMaximized = false;
        c.setFont(c.Font);
    }
    // Until the placement has settled, every size change goes back to the target.
    if ((c.borderless() || !c.PlacementSettled) && !isMaximized(form))
        setBounds(c.TargetLeft, c.TargetTop, c.TargetWidth, c.TargetHeight);
    const bool changed = changedSinceLastPass();
    if (isMdiChild() && changed) c.HideControls();
    if (changed) {
        c.ResizeControls();
        form->repaint();
        c.RestoreControls();
        const QSize now = bounds(form).size();
        c.LastPassWidth = now.width();
        c.LastPassHeight = now.height();
    }
    restoreFocus(focus);
    c.SavePlacement();
    c.RestoreControls();
}

void FormWindowHook::activate(QWidget* focus)
{
    c.PosChangeCount = TElasticForm::PlacementSettledCount;
    adoptStatusBars();
    if (c.PlacementLoaded && c.StoredMaximized) {
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
        c.PlacementLoaded = c.StoredMaximized = false;
        c.Placement.showCmd = 3;
        PlacementStore::applyPlacement(form, c.Placement);
        c.RestoreControls();
    }
    restoreFocus(focus);
}

void FormWindowHook::adoptStatusBars()
{
    if (c.StatusBarsPending && !c.StatusBarList.isEmpty()) {
        c.StatusBarsPending = false;
        const QList<QPointer<QWidget>> bars = c.StatusBarList;
        for (QWidget* bar : bars) {
            if (!bar) continue;
            c.AddControl(bar);
            const double v = c.InitialRatioV, h = c.InitialRatioH, f = c.PassFontRatio;
            bar->resize(bar->width(), roundEven(bar->height() * v));
            bar->resize(roundEven(bar->width() * h), bar->height());
            bar->move(bar->x(), roundEven(bar->y() * v * f));
            bar->move(roundEven(bar->x() * h * f), bar->y());
            if (auto* status = qobject_cast<QStatusBar*>(bar))
                for (QWidget* panel : ControlScaler::panelsOf(status)) panel->setFixedWidth(roundEven(panel->width() * h));
            setFontSizeOf(bar, "Font", roundEven(fontSizeOf(bar, "Font") * (c.InitialFontRatio * f)));
            c.RebaseControl(bar);
        }
    }
    c.StatusBarsPending = false;
}

void FormWindowHook::show(QWidget* focus, bool justSetUp)
{
    if (c.RestoreSizePending) {
        if (!c.ResolutionIndependence) c.HideControls();
        c.RestoreSizePending = false;
        c.TargetWidth = fromScreenFraction(c.StoredWidth, c.MaxScreenWidth);
        c.TargetHeight = fromScreenFraction(c.StoredHeight, c.MaxScreenHeight);
        setBounds(c.TargetLeft, c.TargetTop, c.TargetWidth, c.TargetHeight);
    }
    // Qt tells of a showing once the window is visible, when the first set-up has
    // just laid the form out at its place: another pass would only repeat that one.
    if (!c.ShowPassSuppressed && (!justSetUp || changedSinceLastPass())) {
        c.HideControls();
        c.ResizeControls();
        c.RestoreControls();
        c.MaximizedRestorePending = false;
    }
    restoreFocus(focus);
}

void FormWindowHook::trackingLimits()
{
    if (c.FirstPass && isMaximized(form)) c.ResizeControls();
    const int sum = c.ProportionalMaxWidth + c.ProportionalMaxHeight + c.MaximizedPosX + c.MaximizedPosY +
                    c.MinimumTrackWidth + c.MinimumTrackHeight + c.MaximumTrackWidth + c.MaximumTrackHeight;
    if (sum == 0 || c.FirstPass) return;
    // Where a maximised window goes and how large it gets is the window manager's
    // choice here; the tracking sizes become the form's size limits, which it honours.
    const QMargins m = frameMargins(form);
    const int frameW = m.left() + m.right(), frameH = m.top() + m.bottom();
    if (const int w = trackLimit(c.MinimumTrackWidth, c.MaxScreenWidth); w && form->minimumWidth() != w - frameW)
        form->setMinimumWidth(qMax(0, w - frameW));
    if (const int h = trackLimit(c.MinimumTrackHeight, c.MaxScreenHeight); h && form->minimumHeight() != h - frameH)
        form->setMinimumHeight(qMax(0, h - frameH));
    if (const int w = trackLimit(c.MaximumTrackWidth, c.MaxScreenWidth); w && form->maximumWidth() != w - frameW)
        form->setMaximumWidth(qMax(0, w - frameW));
    if (const int h = trackLimit(c.MaximumTrackHeight, c.MaxScreenHeight); h && form->maximumHeight() != h - frameH)
        form->setMaximumHeight(qMax(0, h - frameH));
}

void FormWindowHook::displayChange()
{
    // The form is laid out for the screen it was placed or last rescaled on; the
    // design screen only gave the first placement. The same work area reported
    // again (Qt tells of a change of screen and of its work area apart) changes nothing.
    const QSize was(c.MaxScreenWidth, c.MaxScreenHeight);
    const QSize now = platform::screenMetrics().maximized;
    if (was.isEmpty() || now.isEmpty() || now == was) return;
    c.MaxScreenWidth = c.DesignScreenWidth = now.width();
    c.MaxScreenHeight = c.DesignScreenHeight = now.height();
    // A maximised form is sized by the window manager; any other is rescaled and
    // kept within the new work area.
    if (!isMaximized(form)) {
        QRect b = rescaled(bounds(form), was, now);
        b.setSize(b.size().boundedTo(now));
        b.moveTo(qBound(0, b.left(), now.width() - b.width()), qBound(0, b.top(), now.height() - b.height()));
        setBounds(form, b);
    }
    if (changedSinceLastPass()) {
        c.HideControls();
        c.ResizeControls();
        c.RestoreControls();
        const QSize size = bounds(form).size();
        c.LastPassWidth = size.width();
        c.LastPassHeight = size.height();
    }
}

void FormWindowHook::sysCommand(int command)
{
    switch (command) {
    case ScClose:
        c.SavePlacement();
        c.ShowPassSuppressed = true;
        break;
    case ScMinimize: {
        rememberActiveControl();
        c.SavePlacement();
        c.ShowPassSuppressed = true;
        c.IsMaximized = false;
        const QSize now = bounds(form).size();
        c.LastPassWidth = now.width();
        c.LastPassHeight = now.height();
        break;
    }
    case ScMaximize:
        rememberActiveControl();
        c.HideControls();
        break;
    case ScRestore:
        if (isNormalStyle()) {
            rememberActiveControl();
            c.HideControls();
        }
        break;
    default: c.ShowPassSuppressed = false; break;
    }
}

void FormWindowHook::exitSizeMove()
{
    c.PlacementSettled = true;
    c.Sizing = false;
    if (c.SizedDuringMove) {
        QWidget* focus = QApplication::focusWidget();
        c.HideControls();
        if (c.MaintainProportions) {
            const QRect b = bounds(form);
            const QSize kept = keepProportions({c.SizeMoveStartWidth, c.SizeMoveStartHeight}, b.size());
            setBounds(b.left(), b.top(), kept.width(), kept.height());
        }
        // Keeping the proportions resized the form, and a window system that
        // answers at once has had that size laid out already.
        const QSize now = bounds(form).size();
        if (now != QSize(c.LastPassWidth, c.LastPassHeight)) {
            c.ResizeControls();
            form->repaint();
            c.LastPassWidth = now.width();
            c.LastPassHeight = now.height();
        }
        c.RestoreControls();
        restoreFocus(focus);
        c.SizedDuringMove = false;
    }
    c.IsMaximized = false;
    c.SavePlacement();
}

bool FormWindowHook::paintBackground()
{
    const QWidget* image = c.BkGrndImage;
    if (!image || !surface) return false;
    const QPixmap picture = pictureOf(image);
    if (picture.width() == 0 || picture.height() == 0) return false;
    QPainter p(surface);
    if (alignOf(image) == Align::Client)
        p.drawPixmap(QRect(QPoint(0, 0), bounds(form).size()), picture);
    else
        for (const QPoint& at : tilePositions(picture.size(), surface->rect().size())) p.drawPixmap(at, picture);
    return true;
}
