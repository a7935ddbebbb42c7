#include "layout/ElasticMath.h"

#include <QString>
#include <cmath>

namespace layout {

int roundEven(double x)
{
    // std::round takes halves away from zero; the layouts were designed with the
    // banker's rule, which lrint gives in the default rounding mode.
    return static_cast<int>(std::lrint(x));
}

int truncToZero(double x) { return static_cast<int>(std::trunc(x)); }

int elasticRound(double x)
{
    const int t = truncToZero(x);
    return x - t > 0.5 ? t + 1 : t;
}

FormPosition formPositionFromName(const QString& name)
{
    if (name.compare(QLatin1String("poDesigned"), Qt::CaseInsensitive) == 0) return FormPosition::Designed;
    if (name.compare(QLatin1String("poScreenCenter"), Qt::CaseInsensitive) == 0) return FormPosition::ScreenCenter;
    if (name.compare(QLatin1String("poDesktopCenter"), Qt::CaseInsensitive) == 0) return FormPosition::DesktopCenter;
    if (name.compare(QLatin1String("poMainFormCenter"), Qt::CaseInsensitive) == 0)
        return FormPosition::MainFormCenter;
    return FormPosition::Other;
}

int maximizedOffset(int setting, int designScreenExtent)
{
    if (setting > 0) return setting;
    if (setting < 0) return roundEven(-setting * static_cast<double>(designScreenExtent) / 100.0);
    return 0;
}

QSize proportionalMaximum(QSize designForm, QSize maxScreen)
{
    if (designForm.isEmpty() || maxScreen.isEmpty()) return {};
    const double aspect = static_cast<double>(designForm.width()) / designForm.height();
    if (static_cast<double>(designForm.width()) / maxScreen.width() >=
        static_cast<double>(designForm.height()) / maxScreen.height())
        return {maxScreen.width() - 6, roundEven((maxScreen.width() - 6) / aspect)};
    return {roundEven((maxScreen.height() - 5) * aspect), maxScreen.height() - 5};
}

double passFontScale(QSize outer, QSize baseClient, int baseFontSize)
{
    // The products are whole numbers; only the quotients are fractional.
    return qMin(double(outer.height() * baseFontSize) / baseClient.height(),
                double(outer.width() * baseFontSize) / baseClient.width());
}

int rowHeightFloor(int rowHeight, double rowRatio, int textHeight)
{
    return rowRatio < 0.8 && rowHeight <= textHeight * 0.7 ? roundEven(textHeight * 0.7) : rowHeight;
}

int titleRowFloor(int titleRowHeight, int rowHeight, double titleFontRatio)
{
    if (rowHeight > 0 && double(titleRowHeight) / rowHeight < titleFontRatio)
        return roundEven(rowHeight * titleFontRatio) + 1;
    return titleRowHeight;
}

QRect targetBounds(const PlacementInput& in)
{
    int left = roundEven(in.designForm.left() * in.ratioH);
    int top = roundEven(in.designForm.top() * in.ratioV);
    const int width = roundEven(in.designForm.width() * in.ratioH);
    const int height = roundEven(in.designForm.height() * in.ratioV);
    switch (in.position) {
    case FormPosition::ScreenCenter:
    case FormPosition::DesktopCenter:
        left = (in.maxScreen.width() - width) / 2;
        top = (in.maxScreen.height() - height) / 2;
        break;
    case FormPosition::MainFormCenter:
        if (in.mainForm.isValid()) {
            left = in.mainForm.left() + (in.mainForm.width() - width) / 2;
            top = in.mainForm.top() + (in.mainForm.height() - height) / 2;
        }
        break;
    default:
        break;
    }
    if (left + width > in.maxScreen.width()) left = (in.maxScreen.width() - width) / 2;
    if (top + height > in.maxScreen.height()) top = (in.maxScreen.height() - height) / 2;
    return {qMax(left, 0), qMax(top, 0), width, height};
}

int trackLimit(int setting, int screenExtent)
{
    if (setting >= 0) return setting;
    return roundEven(-setting * static_cast<double>(screenExtent) / 100.0);
}

int maximizedTrackPercent(int extent, int screenExtent)
{
    if (screenExtent <= 0) return 0;
    const int percent = -roundEven(static_cast<double>(extent) / screenExtent * 100.0);
    return percent <= -100 ? 0 : percent;
}

bool sizeChanged(QSize now, QSize lastPass)
{
    return qAbs(now.width() - lastPass.width()) > 5 || qAbs(now.height() - lastPass.height()) > 5;
}

QSize keepProportions(QSize start, QSize now)
{
    const int w0 = start.width(), h0 = start.height();
    int w = now.width(), h = now.height();
    if (h0 == 0 || w0 == 0) return now;
    const int dW = w - w0, dH = h - h0;
    const bool growing = w + h > w0 + h0;
    const int followH = roundEven(static_cast<double>(w) * h0 / w0);
    const int followW = roundEven(static_cast<double>(h) * w0 / h0);
    if (dW > dH) {
        if (growing) h = followH; else w = followW;
    } else if (dW < dH) {
        if (growing) w = followW; else h = followH;
    }
    return {w, h};
}

QList<QPoint> tilePositions(QSize picture, QSize area)
{
    QList<QPoint> at;
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0) return at;
    for (int r = 0; r <= area.height() / h; ++r)
        for (int c = 0; c <= area.width() / w; ++c) at << QPoint(c * (w - 1), r * (h - 1));
    return at;
}

QRect rescaled(QRect bounds, QSize oldScreen, QSize newScreen)
{
    if (oldScreen.isEmpty()) return bounds;
    const double rw = static_cast<double>(newScreen.width()) / oldScreen.width();
    const double rh = static_cast<double>(newScreen.height()) / oldScreen.height();
    return {roundEven(bounds.left() * rw), roundEven(bounds.top() * rh), roundEven(bounds.width() * rw),
            roundEven(bounds.height() * rh)};
}

double screenFraction(int pixels, int screenExtent)
{
    return screenExtent > 0 ? static_cast<double>(pixels) / screenExtent : 0.0;
}

int fromScreenFraction(double fraction, int screenExtent) { return roundEven(screenExtent * fraction); }

} // namespace layout
