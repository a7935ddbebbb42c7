#pragma once

#include <QToolButton>
#include <functional>

namespace dbw {

enum class NavButton {
    Filter, Locate, First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh,
    View, PriorPage, NextPage, RestoreBookmark, Custom
};

// One button of a DBNavigator. A handler runs before the button's own action and
// may stop it by setting `doAction` to false (or by throwing); a custom button has
// only its handler. A sticky disable keeps the button off whatever the data set's
// state does.
class NavigatorButton : public QToolButton {
    Q_OBJECT
public:
    using Handler = std::function<void(bool& doAction)>;

    NavigatorButton(NavButton kind, QWidget* parent);
    NavButton kind() const { return k; }

    Handler onClick;

    void setStickyDisabled(bool on);
    bool isStickyDisabled() const { return sticky; }
    void setImageIndex(int index);                      // glyph from the navigator's image list; -1: the built-in one
    int imageIndex() const { return image; }
    void setCaption(const QString& caption);
    QString caption() const { return captionText; }

    // The enabling the data set's state asks for; the sticky disable still wins.
    void setStateEnabled(bool on);

    static QString defaultCaption(NavButton kind);
    static QString defaultHint(NavButton kind);
    static QString defaultName(NavButton kind);          // "nbFirst", "nbPost"...

protected:
    void changeEvent(QEvent* e) override;

private:
    void fitGlyph();

    QSize styleGlyph;                                    // the style's glyph size, the smallest a glyph gets
    NavButton k;
    bool sticky = false;
    bool stateOn = true;
    int image = -1;
    QString captionText;
};

} // namespace dbw
