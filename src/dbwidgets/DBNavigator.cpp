#include "dbwidgets/DBNavigator.h"

#include "dbengine/DataSource.h"
#include "dbwidgets/DBGrid.h"
#include "dbwidgets/DataLink.h"
#include "dbwidgets/FilterDialog.h"
#include "dbwidgets/LocateDialog.h"
#include "dbwidgets/RecordViewDialog.h"
#include "dbwidgets/TypedText.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

namespace dbw {

namespace {

QIcon loadGlyph(const QStyle* style, NavButton kind)
{
    QStyle::StandardPixmap sp;
    switch (kind) {
    case NavButton::First: sp = QStyle::SP_MediaSkipBackward; break;
    case NavButton::Prior: sp = QStyle::SP_MediaSeekBackward; break;
    case NavButton::Next: sp = QStyle::SP_MediaSeekForward; break;
    case NavButton::Last: sp = QStyle::SP_MediaSkipForward; break;
    case NavButton::PriorPage: sp = QStyle::SP_ArrowUp; break;
    case NavButton::NextPage: sp = QStyle::SP_ArrowDown; break;
    case NavButton::Insert: sp = QStyle::SP_FileDialogNewFolder; break;
    case NavButton::Delete: sp = QStyle::SP_TrashIcon; break;
    case NavButton::Edit: sp = QStyle::SP_FileDialogDetailedView; break;
    case NavButton::Post: sp = QStyle::SP_DialogApplyButton; break;
    case NavButton::Cancel: sp = QStyle::SP_DialogCancelButton; break;
    case NavButton::Refresh: sp = QStyle::SP_BrowserReload; break;
    case NavButton::Filter: sp = QStyle::SP_FileDialogContentsView; break;
    case NavButton::Locate: sp = QStyle::SP_FileDialogInfoView; break;
    case NavButton::View: sp = QStyle::SP_FileDialogListView; break;
    case NavButton::RestoreBookmark: sp = QStyle::SP_ArrowBack; break;
    default: return {};
    }
    return style->standardIcon(sp);
}

// A window holds a dozen navigators of a dozen buttons: each glyph is read and
// decoded once per style, and the buttons share it.
QIcon builtInGlyph(const QStyle* style, NavButton kind)
{
    static QHash<std::pair<QString, int>, QIcon> glyphs;
    const auto key = std::make_pair(style->name(), int(kind));
    auto it = glyphs.find(key);
    if (it == glyphs.end())
        it = glyphs.insert(key, loadGlyph(style, kind));
    return *it;
}

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent), link(new DataLink(this)), box(new QHBoxLayout(this))
{
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addStretch();
    // Disabled captions in the desktop's usual grey, which stays readable on the
    // silver and cream backgrounds of the windows: the style's own light grey
    // all but vanishes there, and a user cannot tell which buttons exist.
    QPalette pal = palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        pal.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    setPalette(pal);
    connect(link, &DataLink::stateChanged, this, &DBNavigator::updateButtons);
    connect(link, &DataLink::recordChanged, this, &DBNavigator::updateButtons);
    connect(link, &DataLink::rowsChanged, this, &DBNavigator::updateButtons);
    connect(link, &DataLink::layoutChanged, this, &DBNavigator::updateButtons);
}

void DBNavigator::setDataSource(db::DataSource* source)
{
    link->setDataSource(source);
    updateButtons();
}

db::DataSource* DBNavigator::dataSource() const
{
    return link->dataSource();
}

db::DataSet* DBNavigator::activeDataSet() const
{
    return link->active() ? link->dataSet() : nullptr;
}

NavigatorButton* DBNavigator::addButton(NavButton kind, const QString& caption, const QString& name)
{
    auto* b = new NavigatorButton(kind, this);
    if (!caption.isEmpty())
        b->setCaption(caption);
    QString objName = name.isEmpty() ? NavigatorButton::defaultName(kind) : name;
    if (name.isEmpty()) {
        // Duplicates of one kind are told apart by a number.
        int n = 1;
        while (button(n == 1 ? objName : objName + QString::number(n)))
            ++n;
        if (n > 1)
            objName += QString::number(n);
    }
    b->setObjectName(objName);
    connect(b, &QToolButton::clicked, this, [this, b] { press(b); });
    box->insertWidget(box->count() - 1, b);
    list << b;
    updateGlyph(b);
    updateButtons();
    return b;
}

NavigatorButton* DBNavigator::addCustomButton(const QString& name, const QString& caption, NavigatorButton::Handler handler)
{
    NavigatorButton* b = addButton(NavButton::Custom, caption, name);
    b->setToolTip(caption);
    b->onClick = std::move(handler);
    return b;
}

void DBNavigator::setButtons(const QList<NavButton>& kinds)
{
    qDeleteAll(list);
    list.clear();
    for (NavButton k : kinds)
        addButton(k);
}

NavigatorButton* DBNavigator::button(NavButton kind) const
{
    for (NavigatorButton* b : list)
        if (b->kind() == kind)
            return b;
    return nullptr;
}

NavigatorButton* DBNavigator::button(const QString& name) const
{
    for (NavigatorButton* b : list)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void DBNavigator::setShowCaptions(bool on)
{
    captions = on;
    for (NavigatorButton* b : list)
        updateGlyph(b);
}

void DBNavigator::setImageList(const QList<QIcon>& imgs)
{
    images = imgs;
    for (NavigatorButton* b : list)
        updateGlyph(b);
}

void DBNavigator::setFlat(bool on)
{
    for (NavigatorButton* b : list)
        b->setAutoRaise(on);
}

void DBNavigator::updateGlyph(NavigatorButton* b)
{
    QIcon icon;
    if (b->imageIndex() >= 0 && b->imageIndex() < images.size())
        icon = images.at(b->imageIndex());
    if (icon.isNull())
        icon = builtInGlyph(style(), b->kind());
    b->setIcon(icon);
    b->setToolButtonStyle(captions || icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
}

void DBNavigator::saveBookmark()
{
    if (db::DataSet* ds = activeDataSet())
        saved = ds->bookmark();
    updateButtons();
}

void DBNavigator::updateButtons()
{
    db::DataSet* ds = activeDataSet();
    const bool active = ds != nullptr;
    const bool editing = active && ds->isEditing();
    const bool canModify = active && ds->canModify() && (!link->dataSource() || link->dataSource()->enabled());
    const bool bof = !active || ds->bof();
    const bool eof = !active || ds->eof();
    bool empty = true;
    if (active)
        platform::guarded([&] { empty = ds->isEmpty(); });
    // A detail row hangs on its master's row: with the master closed or empty a new
    // or edited detail row would belong to nothing.
    bool masterRow = true;
    if (active && ds->masterSource() && !ds->masterFields().isEmpty()) {
        const db::DataSet* master = ds->masterSource()->dataSet();
        masterRow = master && master->isActive();
        if (masterRow && master->state() != db::DataSetState::Insert)
            platform::guarded([&] { masterRow = !master->isEmpty(); });
    }
    for (NavigatorButton* b : list) {
        bool on = active;
        switch (b->kind()) {
        case NavButton::First:
        case NavButton::Prior:
        case NavButton::PriorPage: on = active && !bof; break;
        case NavButton::Next:
        case NavButton::Last:
        case NavButton::NextPage: on = active && !eof; break;
        // A window's own handler may answer an Insert without a master row (it explains).
        case NavButton::Insert: on = canModify && (masterRow || b->onClick); break;
        case NavButton::Delete: on = canModify && !empty; break;
        case NavButton::Edit: on = canModify && !editing && masterRow; break;
        case NavButton::Post:
        case NavButton::Cancel: on = editing; break;
        case NavButton::Refresh: on = active && !editing; break;
        case NavButton::RestoreBookmark: on = active && saved != db::NoBookmark; break;
        // A window's command on the rows needs them there to work on.
        case NavButton::Custom: on = active; break;
        default: break;
        }
        b->setStateEnabled(on);
    }
}

void DBNavigator::press(NavigatorButton* b)
{
    if (!b || !b->isEnabled())
        return;
    // The buttons take no focus: an edit the user is typing into still holds it,
    // and a pick list takes its typed value only when its edit is finished.
    QWidget* focused = QApplication::focusWidget();
    if (TypedText* typed = TypedText::of(focused)) {
        if (b->kind() == NavButton::Cancel)
            typed->dropTyped();
        else if (!typed->takeTyped())
            return;
    }
    auto* typing = qobject_cast<QLineEdit*>(focused);
    if (auto* combo = qobject_cast<QComboBox*>(focused))
        typing = combo->lineEdit();
    if (typing && b->kind() != NavButton::Cancel)
        emit typing->editingFinished();
    if (b->kind() != NavButton::Cancel)
        DBGrid::finishFocusedCell();
    platform::guarded([&] {
        bool doAction = true;
        if (b->onClick)
            b->onClick(doAction);
        if (doAction && b->kind() != NavButton::Custom)
            runAction(b->kind());
    });
    updateButtons();
}

void DBNavigator::runAction(NavButton kind)
{
    db::DataSet* ds = activeDataSet();
    if (!ds)
        return;
    switch (kind) {
    case NavButton::First: ds->first(); break;
    case NavButton::Prior: ds->prior(); break;
    case NavButton::Next: ds->next(); break;
    case NavButton::Last: ds->last(); break;
    case NavButton::PriorPage: ds->moveBy(-pageRows); break;
    case NavButton::NextPage: ds->moveBy(pageRows); break;
    case NavButton::Insert: ds->insert(); break;
    case NavButton::Delete:
        if (platform::messageDlg("Delete record?", platform::MsgType::Confirmation, platform::mbOK | platform::mbCancel)
            == platform::mbOK)
            ds->deleteRecord();
        break;
    case NavButton::Edit: ds->edit(); break;
    case NavButton::Post:
        if (ds->isEditing())
            ds->post();
        break;
    case NavButton::Cancel:
        if (ds->isEditing())
            ds->cancel();
        break;
    case NavButton::Refresh: ds->refresh(); break;
    case NavButton::Filter: {
        FilterDialog dlg(link->dataSource(), window());
        dlg.execute();
        break;
    }
    case NavButton::Locate:
        if (locateDlg) {
            locateDlg->execute();
        } else {
            LocateDialog dlg(link->dataSource(), window());
            dlg.execute();
        }
        break;
    case NavButton::View:
        if (viewDlg)
            viewDlg->execute();
        break;
    case NavButton::RestoreBookmark:
        if (saved != db::NoBookmark && ds->bookmarkValid(saved))
            ds->gotoBookmark(saved);
        break;
    case NavButton::Custom:
        break;
    }
}

} // namespace dbw
