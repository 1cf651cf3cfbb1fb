#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace tessaro {

// Window positions and sizes are designed in twips: 1440 to the inch, so 15 to
// a pixel at 96 dots per inch. Everything that turns twips into pixels goes
// through the functions below, which follow the screen's logical DPI (and with
// it Qt's high-DPI scaling) and the window's zoom.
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

// A window's zoom: the factor its design is drawn at, on top of the screen's
// DPI, 1 unless set. A control takes its window's: the zoom set on the widget
// itself or on its nearest ancestor.
double ZoomOf(const QWidget& widget);
// Sets a window's zoom (a factor above 0): its controls take their places
// again, and every font the window or a control sets grows or shrinks by the
// zoom from its size at 1.
void SetZoom(QWidget& window, double zoom);

// The pixels per inch a widget's twips are drawn at: its screen's logical DPI
// times its zoom.
double TwipsDpi(const QWidget& widget);

// The size in pixels, on the widget's screen and at its zoom, of a client area
// given in twips.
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
// screen of another DPI or changed its zoom.
void RelayoutTwips(QWidget& window);

}  // namespace tessaro
