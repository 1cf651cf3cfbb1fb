#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tessaro {

// Window positions and sizes are designed in twips: 1440 to the inch, so 15 to
// a pixel at 96 dots per inch. Everything that turns twips into pixels goes
// through the functions below, which follow the screen's logical DPI (and with
// it Qt's high-DPI scaling).
inline constexpr int kTwipsPerInch = 1440;

// A control's place in its window's client area: left, top, width, height.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// Pixels for a length in twips at the given logical DPI, rounded to the nearest.
int TwipsToPixels(int twips, double logicalDpi);
// Twips for a length in pixels at the given logical DPI.
int PixelsToTwips(int pixels, double logicalDpi);

// The size in pixels, on the widget's screen, of a client area given in twips.
QSize TwipsSize(const QWidget& widget, int width, int height);

// Places a widget at a rectangle given in twips. The widget keeps its twips
// rectangle, so its place reads back exactly as it was set, whatever the pixel
// rounding did.
void SetTwipsGeometry(QWidget& widget, TwipsRect rect);
// Moves a widget's left edge to a position in twips, keeping the rest.
void SetTwipsLeft(QWidget& widget, int left);
// The rectangle last set in twips; for a widget never placed in twips, its pixel
// geometry converted.
TwipsRect TwipsGeometry(const QWidget& widget);

// Lays every child placed in twips out again, for a window that moved to a
// screen of another DPI.
void RelayoutTwips(QWidget& window);

}  // namespace tessaro
