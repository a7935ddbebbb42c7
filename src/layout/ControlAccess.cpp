#include "layout/ControlAccess.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QTabBar>
#include <QLayout>
#include <QMetaObject>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>

namespace layout {

QMetaProperty publishedProperty(const QObject* object, const char* name)
{
    if (!object) return {};
    const QMetaObject* mo = object->metaObject();
    for (int i = mo->propertyCount() - 1; i >= 0; --i) {
        const QMetaProperty p = mo->property(i);
        if (qstricmp(p.name(), name) == 0) return p;
    }
    return {};
}

bool publishes(const QObject* object, const char* name) { return publishedProperty(object, name).isValid(); }

QVariant readProperty(const QObject* object, const char* name)
{
    const QMetaProperty p = publishedProperty(object, name);
    return p.isValid() ? p.read(object) : QVariant();
}

bool writeProperty(QObject* object, const char* name, const QVariant& value)
{
    const QMetaProperty p = publishedProperty(object, name);
    return p.isValid() && p.isWritable() && p.write(object, value);
}

QObject* objectProperty(const QObject* object, const char* name)
{
    const QVariant v = readProperty(object, name);
    if (!v.isValid() || !(v.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
    return v.value<QObject*>();
}

bool boolProperty(const QObject* object, const char* name)
{
    const QVariant v = readProperty(object, name);
    return v.isValid() && v.toBool();
}

int fontSize(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSize(); }

void setFontSize(QFont& font, int size)
{
    // Qt refuses sizes below 1; such a font keeps the smallest size it can have.
    size = qMax(size, 1);
    if (font.pixelSize() > 0)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
}

int fontSizeOf(const QObject* object, const char* fontProperty)
{
    const QVariant v = readProperty(object, fontProperty);
    return v.canConvert<QFont>() ? fontSize(v.value<QFont>()) : 0;
}

void setFontSizeOf(QObject* object, const char* fontProperty, int size)
{
    const QVariant v = readProperty(object, fontProperty);
    if (!v.canConvert<QFont>()) return;
    QFont f = v.value<QFont>();
    if (fontSize(f) == qMax(size, 1)) return;
    setFontSize(f, size);
    writeProperty(object, fontProperty, f);
}

QString controlName(const QObject* object)
{
    const QString n = object->objectName();
    return n.startsWith(QLatin1String("qt_")) ? QString() : n;
}

bool visibleFlag(const QWidget* w)
{
    // A child not yet shown counts as hidden to Qt until its window shows; only an
    // explicit hide turns the control's own flag off.
    return !w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void makeFontIndependent(QWidget* w)
{
    if (writeProperty(w, "ParentFont", false)) return;
    QFont f = w->font();
    f.setResolveMask(QFont::AllPropertiesResolved);
    w->setFont(f);
}

namespace {
bool layoutHolds(const QLayout* layout, const QWidget* w)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) return true;
        if (item->layout() && layoutHolds(item->layout(), w)) return true;
    }
    return false;
}
} // namespace

bool managedByLayout(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() && layoutHolds(parent->layout(), w);
}

bool isPage(const QWidget* w)
{
    if (publishes(w, "PageIndex") && !publishes(w, "Pages") && QLatin1String(w->metaObject()->className()) != "TOvcNotebook")
        return true;
    return qobject_cast<const QStackedWidget*>(w->parentWidget()) != nullptr;
}

bool isTabSheet(const QWidget* w)
{
    const QWidget* stack = w->parentWidget();
    return qobject_cast<const QStackedWidget*>(stack) && qobject_cast<const QTabWidget*>(stack->parentWidget());
}

bool holdsPlacedControls(const QWidget* w)
{
    if (qobject_cast<const QScrollArea*>(w)) return true;
    return !(qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabBar*>(w) ||
             qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
             qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
             qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QMenuBar*>(w));
}

QTableView* asGrid(QObject* object) { return qobject_cast<QTableView*>(object); }

int textHeight(const QWidget* w) { return QFontMetrics(w->font()).height(); }

Align alignOf(const QObject* object)
{
    const QMetaProperty p = publishedProperty(object, "Align");
    if (!p.isValid()) return Align::None;
    const QVariant v = p.read(object);
    QString name = v.toString();
    if (p.isEnumType()) name = QString::fromLatin1(p.enumerator().valueToKey(v.toInt()));
    static const struct {
        const char* key;
        Align align;
    } names[] = {{"alTop", Align::Top},       {"alBottom", Align::Bottom}, {"alLeft", Align::Left},
                 {"alRight", Align::Right},   {"alClient", Align::Client}, {"alCustom", Align::Custom}};
    for (const auto& n : names)
        if (name.compare(QLatin1String(n.key), Qt::CaseInsensitive) == 0) return n.align;
    return Align::None;
}

} // namespace layout
