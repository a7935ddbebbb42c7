#pragma once

#include <QFont>
#include <QList>
#include <QMetaProperty>
#include <QVariant>

class QObject;
class QTableView;
class QWidget;

namespace layout {

// The resizing component knows the controls it scales only through Qt's
// meta-object system: it asks whether a class publishes a property of a given
// name (compared without regard to case) and reads and writes the value through
// it, so any control class that publishes the names works, without the layout
// library depending on the widget libraries that define them.

QMetaProperty publishedProperty(const QObject* object, const char* name);   // invalid when not published
bool publishes(const QObject* object, const char* name);
QVariant readProperty(const QObject* object, const char* name);             // invalid when not published
bool writeProperty(QObject* object, const char* name, const QVariant& value);
QObject* objectProperty(const QObject* object, const char* name);           // nullptr when not set
bool boolProperty(const QObject* object, const char* name);                 // false when not published

// Font sizes are whole numbers in the unit the font was given in (pixels or points).
int fontSize(const QFont& font);
void setFontSize(QFont& font, int size);
int fontSizeOf(const QObject* object, const char* fontProperty);            // 0 when not published
void setFontSizeOf(QObject* object, const char* fontProperty, int size);

// The control's name; Qt's own inner parts ("qt_...") count as nameless.
QString controlName(const QObject* object);
// The control's own visibility flag, whether or not its parent is showing.
bool visibleFlag(const QWidget* w);
// A control's font stops following its parent's.
void makeFontIndependent(QWidget* w);
// A widget whose place a Qt layout of its parent manages.
bool managedByLayout(const QWidget* w);
// A page of a paged control (any stacked page), and a tab widget's page.
bool isPage(const QWidget* w);
bool isTabSheet(const QWidget* w);
// Whether the widget's children are controls placed on it, rather than the inner
// parts of one of Qt's compound controls (a grid's headers and cell editors, a tab
// bar's scroll buttons, a spin box's editor).
bool holdsPlacedControls(const QWidget* w);
// The platform's grid class and its descendants; nullptr for any other control.
QTableView* asGrid(QObject* object);
// Height of the text "1" in the control's font, as its canvas would measure it.
int textHeight(const QWidget* w);

enum class Align { None, Top, Bottom, Left, Right, Client, Custom };
Align alignOf(const QObject* object);    // None when the class publishes no Align

} // namespace layout
