#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace layout {

// The three rounding rules of the resize arithmetic. Each is used where its
// result was fixed when the layouts were designed; swapping one for another
// moves controls by a pixel.
int roundEven(double x);     // nearest, halves to the even neighbour: 2.5 -> 2, 3.5 -> 4
int truncToZero(double x);   // toward zero
int elasticRound(double x);  // up only past the half: 2.5 -> 2, 2.51 -> 3, 3.5 -> 3, -2.7 -> -2

// Where a form first opens (its Position setting).
enum class FormPosition { Designed, ScreenCenter, DesktopCenter, MainFormCenter, Other };
FormPosition formPositionFromName(const QString& name);

// Left or top of a maximised window: pixels when positive, a percentage of the
// design screen's extent when negative, 0 for the system's own value.
int maximizedOffset(int setting, int designScreenExtent);

// The largest size with the design form's aspect that fits the maximised area,
// less the 6 and 5 pixels the window frame needs.
QSize proportionalMaximum(QSize designForm, QSize maxScreen);

// The pass's font scale: the smaller of the form's outer height and width, each
// against the base client size, applied to the base font size (unrounded).
double passFontScale(QSize outer, QSize baseClient, int baseFontSize);

// Floors of a data grid's rows once scaled: a row squeezed below 0.8 of its
// reference height never gets lower than 0.7 of the text, and the title row keeps
// at least the proportion its font has to the cells' font.
int rowHeightFloor(int rowHeight, double rowRatio, int textHeight);
int titleRowFloor(int titleRowHeight, int rowHeight, double titleFontRatio);

struct PlacementInput {
    QRect designForm;          // design left, top, width, height (outer, or client when borderless)
    double ratioH = 1.0;
    double ratioV = 1.0;
    QSize maxScreen;
    FormPosition position = FormPosition::Designed;
    QRect mainForm;            // the main form's bounds, for MainFormCenter
};

// The bounds a form gets on the current screen: the design bounds scaled by the
// screen ratios, centred as its Position asks, centred again on an axis where it
// would reach past the screen, never at a negative left or top.
QRect targetBounds(const PlacementInput& in);

// A tracking limit in pixels: a positive setting is pixels, a negative one a
// percentage of the maximised screen's extent; 0 is no limit.
int trackLimit(int setting, int screenExtent);

// The largest size a maximised form keeps, as the negative percentage of the
// maximised screen that a tracking limit takes; 0 when it fills the screen.
int maximizedTrackPercent(int extent, int screenExtent);

// Whether a form's size differs from the size of the last pass by more than the
// five pixels that do not warrant a new layout.
bool sizeChanged(QSize now, QSize lastPass);

// The size a user's drag ends at when the form keeps its proportions: the side
// that moved more leads, the other follows the aspect of the size at the start.
QSize keepProportions(QSize start, QSize now);

// Where the copies of a background picture go to tile an area: neighbouring tiles
// overlap by one pixel, and the last row and column may reach past the area.
QList<QPoint> tilePositions(QSize picture, QSize area);

// The bounds after the screen changed from oldScreen to newScreen, scaled on each axis.
QRect rescaled(QRect bounds, QSize oldScreen, QSize newScreen);

// A placement is stored as fractions of the maximised screen, so that it lands
// in the same place on a screen of another size.
double screenFraction(int pixels, int screenExtent);
int fromScreenFraction(double fraction, int screenExtent);

} // namespace layout
