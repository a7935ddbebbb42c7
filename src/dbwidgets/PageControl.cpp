#include "dbwidgets/PageControl.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QTabBar>

namespace dbw {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &PageControl::focusMoved);
}

PageControl::~PageControl()
{
    disconnect(qApp, nullptr, this, nullptr);
}

void PageControl::setTabsAsButtons(bool on)
{
    tabBar()->setStyleSheet(on ? QStringLiteral("QTabBar::tab { border: 2px outset palette(mid); background: palette(button);"
                                                " padding: 3px 12px; margin: 2px; }"
                                                "QTabBar::tab:selected { border-style: inset; background: palette(midlight); }")
                               : QString());
    setDocumentMode(on);
}

void PageControl::changeEvent(QEvent* e)
{
    QTabWidget::changeEvent(e);
    // The tab bar's style sheet keeps it from following the control's font by itself.
    if (e->type() == QEvent::FontChange)
        tabBar()->setFont(font());
}

QWidget* PageControl::pageOf(QWidget* w) const
{
    for (; w; w = w->parentWidget()) {
        if (w == this)
            return const_cast<PageControl*>(this);
        const int i = indexOf(w);
        if (i >= 0)
            return w;
    }
    return nullptr;
}

void PageControl::focusMoved(QWidget* old, QWidget* now)
{
    if (now && now->window() != window())
        return;   // a dialog over the window takes the focus for a while
    QWidget* from = pageOf(old);
    QWidget* to = pageOf(now);
    if (from == to)
        return;
    auto run = [](const Event& e) {
        if (e)
            platform::guarded(e);
    };
    if (from && from != this)
        run(pageExit.value(from));
    if (from && !to)
        run(onExit);
    if (!from && to)
        run(onEnter);
    if (to && to != this)
        run(pageEnter.value(to));
}

} // namespace dbw
