#pragma once

#include <QHash>
#include <QTabWidget>
#include <functional>

namespace dbw {

// A page control whose tabs can be drawn as buttons, with enter and exit events:
// for the whole control, the first focus into it and the last focus out of it;
// for a page, the same for the controls on that page. Focus moving to another
// window (a message box) is neither.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    using Event = std::function<void()>;

    explicit PageControl(QWidget* parent = nullptr);
    ~PageControl() override;

    void setTabsAsButtons(bool on);
    void setPageEnter(QWidget* page, Event e) { pageEnter[page] = std::move(e); }
    void setPageExit(QWidget* page, Event e) { pageExit[page] = std::move(e); }

    Event onEnter;
    Event onExit;

protected:
    void changeEvent(QEvent* e) override;

private:
    void focusMoved(QWidget* old, QWidget* now);
    QWidget* pageOf(QWidget* w) const;   // the page holding w, or this control itself for its tab bar; nullptr outside

    QHash<QWidget*, Event> pageEnter;
    QHash<QWidget*, Event> pageExit;
};

} // namespace dbw
