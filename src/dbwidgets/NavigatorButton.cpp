#include "dbwidgets/NavigatorButton.h"

#include "dbwidgets/DBNavigator.h"

#include <QEvent>

namespace dbw {

namespace {

struct ButtonText {
    NavButton kind;
    const char* name;
    const char* caption;
    const char* hint;
};

const ButtonText texts[] = {
    {NavButton::Filter, "Filter", "Filter", "Filter records"},
    {NavButton::Locate, "Locate", "Locate", "Locate a record"},
    {NavButton::First, "First", "First", "Move to first record"},
    {NavButton::Prior, "Prior", "Prior", "Move to prior record"},
    {NavButton::Next, "Next", "Next", "Move to next record"},
    {NavButton::Last, "Last", "Last", "Move to last record"},
    {NavButton::Insert, "Insert", "Insert", "Insert new record"},
    {NavButton::Delete, "Delete", "Delete", "Delete current record"},
    {NavButton::Edit, "Edit", "Edit", "Edit current record"},
    {NavButton::Post, "Post", "Post", "Post changes of current record"},
    {NavButton::Cancel, "Cancel", "Cancel", "Cancel changes made to current record"},
    {NavButton::Refresh, "Refresh", "Refresh", "Refresh the contents of the dataset"},
    {NavButton::View, "View", "View", "View current record"},
    {NavButton::PriorPage, "PriorPage", "Prior Page", "Move to prior page"},
    {NavButton::NextPage, "NextPage", "Next Page", "Move to next page"},
    {NavButton::RestoreBookmark, "RestoreBookmark", "Restore Bookmark", "Restore saved bookmark"},
    {NavButton::Custom, "Custom", "", ""},
};

const ButtonText& textOf(NavButton k)
{
    for (const ButtonText& t : texts)
        if (t.kind == k)
            return t;
    return texts[std::size(texts) - 1];
}

} // namespace

NavigatorButton::NavigatorButton(NavButton kind, QWidget* parent) : QToolButton(parent), k(kind)
{
    setCaption(defaultCaption(kind));
    setToolTip(defaultHint(kind));
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    styleGlyph = iconSize();
    fitGlyph();
}

void NavigatorButton::changeEvent(QEvent* e)
{
    QToolButton::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        fitGlyph();
}

void NavigatorButton::fitGlyph()
{
    // The glyph stands as high as the caption's text and its margin, so that it grows
    // with the font when a window scales its controls, as the captions do.
    const int edge = qMax(styleGlyph.height(), fontMetrics().height() + 2);
    setIconSize(QSize(edge, edge));
}

void NavigatorButton::setStickyDisabled(bool on)
{
    sticky = on;
    setEnabled(stateOn && !sticky);
}

void NavigatorButton::setStateEnabled(bool on)
{
    stateOn = on;
    setEnabled(stateOn && !sticky);
}

void NavigatorButton::setImageIndex(int index)
{
    image = index;
    if (auto* nav = qobject_cast<DBNavigator*>(parentWidget()))
        nav->updateGlyph(this);
}

void NavigatorButton::setCaption(const QString& caption)
{
    captionText = caption;
    setText(caption);
}

QString NavigatorButton::defaultCaption(NavButton kind)
{
    return QString::fromLatin1(textOf(kind).caption);
}

QString NavigatorButton::defaultHint(NavButton kind)
{
    return QString::fromLatin1(textOf(kind).hint);
}

QString NavigatorButton::defaultName(NavButton kind)
{
    return QStringLiteral("nb") + QString::fromLatin1(textOf(kind).name);
}

} // namespace dbw
