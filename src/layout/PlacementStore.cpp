#include "layout/PlacementStore.h"

#include "layout/ControlAccess.h"
#include "layout/ElasticMath.h"
#include "layout/FormWindowHook.h"
#include "layout/TElasticForm.h"

#include <QSettings>
#include <QStandardPaths>

using namespace layout;

namespace {

constexpr int ShowHide = 0, ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3;
// The record's own size in bytes, which it stores first ("wp length"): three
// numbers, two points and a rectangle of four-byte values.
constexpr int PlacementRecordLength = 3 * 4 + 2 * 8 + 16;

// Booleans are kept as the texts "0" and "1" and read back as numbers.
QString boolText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

int readInt(const QSettings& s, const char* name, int fallback) { return s.value(name, fallback).toInt(); }

} // namespace

QString PlacementStore::fileOf(const QString& key)
{
    QString relative = key;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.startsWith(QLatin1Char('/'))) relative.remove(0, 1);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + relative +
           QStringLiteral(".ini");
}

WindowPlacement PlacementStore::placementOf(const QWidget* form)
{
    WindowPlacement p;
    p.length = PlacementRecordLength;
    const Qt::WindowStates state = form->windowState();
    p.showCmd = !form->isVisible()                    ? ShowHide
                : state & Qt::WindowMinimized          ? ShowMinimized
                : state & Qt::WindowMaximized          ? ShowMaximized
                                                       : ShowNormal;
    // The system chooses where minimised and maximised windows go.
    p.minPosition = p.maxPosition = QPoint(-1, -1);
    const QRect normal = state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)
                             ? form->normalGeometry() + FormWindowHook::frameMargins(form)
                             : form->frameGeometry();
    p.normalPosition = normal;
    return p;
}

void PlacementStore::applyPlacement(QWidget* form, const WindowPlacement& p)
{
    const Qt::WindowStates state = form->windowState();
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) && p.normalPosition.isValid())
        FormWindowHook::setBounds(form, p.normalPosition);
    // A hidden show state only records the normal bounds: a window that hid itself
    // while being laid out would never be shown again.
    if (p.showCmd == ShowMaximized) form->setWindowState((state & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void PlacementStore::save(TElasticForm& c)
{
    if (c.ElFrmIniFile.isEmpty()) return;
    QWidget* form = c.form();
    QSettings s(fileOf(c.ElFrmIniFile), QSettings::IniFormat);
    s.beginGroup(form->objectName());
    s.setValue("Total Controls", c.ControlCount);
    int ws = c.IsMaximized ? 2 : 0;
    s.setValue("Window State", ws);
    if (c.StoredMaximized) ws = 2;
    const QRect outer = form->isVisible() ? form->frameGeometry() : form->geometry();
    if (ws == 0) {
        s.setValue("Left", screenFraction(outer.left(), c.MaxScreenWidth));
        s.setValue("Top", screenFraction(outer.top(), c.MaxScreenHeight));
        s.setValue("Width", screenFraction(outer.width(), c.MaxScreenWidth));
        s.setValue("Height", screenFraction(outer.height(), c.MaxScreenHeight));
        c.Placement = placementOf(form);
    }
    if (c.IsMaximized) {
        c.MaximumTrackWidth = maximizedTrackPercent(outer.width(), c.MaxScreenWidth);
        c.MaximumTrackHeight = maximizedTrackPercent(outer.height(), c.MaxScreenHeight);
    }
    s.setValue("MaxTrackWidth", c.MaximumTrackWidth);
    s.setValue("MaxTrackHeight", c.MaximumTrackHeight);
    for (int i = 0; i < c.ControlCount && i < c.ControlList.size(); ++i)
        s.setValue(QStringLiteral("Visible %1").arg(i), boolText(c.ControlList[i] && visibleFlag(c.ControlList[i])));
    const WindowPlacement& p = c.Placement;
    s.setValue("wp length ", p.length);
    s.setValue("wp flags", p.flags);
    s.setValue("wp showCmd", p.showCmd);
    s.setValue("wp MinPosX", p.minPosition.x());
    s.setValue("wp MinPosY", p.minPosition.y());
    s.setValue("wp MaxPosX", p.maxPosition.x());
    s.setValue("wp MaxPosY", p.maxPosition.y());
    s.setValue("wp NormPosLeft", p.normalPosition.left());
    s.setValue("wp NormPosTop", p.normalPosition.top());
    s.setValue("wp NormPosRight", p.normalPosition.left() + p.normalPosition.width());
    s.setValue("wp NormPosBottom", p.normalPosition.top() + p.normalPosition.height());
    s.endGroup();
    s.sync();
}

void PlacementStore::load(TElasticForm& c)
{
    if (c.ElFrmIniFile.isEmpty()) return;
    QWidget* form = c.form();
    QSettings s(fileOf(c.ElFrmIniFile), QSettings::IniFormat);
    if (!s.childGroups().contains(form->objectName())) return;
    s.beginGroup(form->objectName());
    if (readInt(s, "Total Controls", 0) != c.ControlCount) return;

    const int ws = readInt(s, "Window State", 0);
    if (!(form->windowState() & Qt::WindowMaximized) && ws == 2) c.MaximizedRestorePending = true;
    if (ws != 0) {
        c.StoredMaximized = true;
    } else {
        c.RestorePositionPending = true;
        c.StoredLeft = s.value("Left", 0.0).toDouble();
        c.StoredTop = s.value("Top", 0.0).toDouble();
        c.RestoreSizePending = true;
        c.StoredWidth = s.value("Width", 0.0).toDouble();
        c.StoredHeight = s.value("Height", 0.0).toDouble();
    }
    c.MaximumTrackWidth = readInt(s, "MaxTrackWidth", 0);
    c.MaximumTrackHeight = readInt(s, "MaxTrackHeight", 0);
    for (int i = 0; i < c.ControlCount && i < c.ControlList.size(); ++i) {
        if (!c.ControlList[i]) continue;
        c.ControlList[i]->setVisible(readInt(s, qPrintable(QStringLiteral("Visible %1").arg(i)), 1) != 0);
        if (i < int(c.Frames.size())) c.Frames[size_t(i)]->SavedVisible = visibleFlag(c.ControlList[i]);
    }
    WindowPlacement& p = c.Placement;
    p.length = readInt(s, "wp length ", p.length);
    p.flags = readInt(s, "wp flags", p.flags);
    p.showCmd = readInt(s, "wp showCmd", p.showCmd);
    p.minPosition = {readInt(s, "wp MinPosX", 0), readInt(s, "wp MinPosY", p.minPosition.y())};
    p.maxPosition = {readInt(s, "wp MaxPosX", p.maxPosition.x()), readInt(s, "wp MaxPosY", p.maxPosition.y())};
    const QRect n = p.normalPosition;
    const int left = readInt(s, "wp NormPosLeft", n.left());
    const int top = readInt(s, "wp NormPosTop", n.top());
    const int right = readInt(s, "wp NormPosRight", n.left() + n.width());
    const int bottom = readInt(s, "wp NormPosBottom", n.top() + n.height());
    p.normalPosition = QRect(left, top, right - left, bottom - top);
    c.PlacementLoaded = true;
}
