#pragma once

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

} // namespace layout
