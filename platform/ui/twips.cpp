#include "platform/ui/twips.h"

#include <QVariant>
#include <QWidget>
#include <cmath>

namespace tessaro {
namespace {

// The twips rectangle rides on the widget as a property, so it lives and dies
// with the widget and needs no table of its own.
constexpr char kTwipsProperty[] = "tessaroTwips";

QRect ToPixels(const QWidget& widget, TwipsRect rect) {
    const double dpi = widget.logicalDpiX();
    const int left = TwipsToPixels(rect.left, dpi);
    const int top = TwipsToPixels(rect.top, dpi);
    // Sizes come from the rounded edges, so neighbouring controls meet exactly.
    return QRect(left, top, TwipsToPixels(rect.left + rect.width, dpi) - left,
                 TwipsToPixels(rect.top + rect.height, dpi) - top);
}

}  // namespace

int TwipsToPixels(int twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips * logicalDpi / kTwipsPerInch));
}

int PixelsToTwips(int pixels, double logicalDpi) {
    return static_cast<int>(std::lround(pixels * kTwipsPerInch / logicalDpi));
}

QSize TwipsSize(const QWidget& widget, int width, int height) {
    const double dpi = widget.logicalDpiX();
    return {TwipsToPixels(width, dpi), TwipsToPixels(height, dpi)};
}

void SetTwipsGeometry(QWidget& widget, TwipsRect rect) {
    widget.setProperty(kTwipsProperty, QRect(rect.left, rect.top, rect.width, rect.height));
    widget.setGeometry(ToPixels(widget, rect));
}

void SetTwipsLeft(QWidget& widget, int left) {
    TwipsRect rect = TwipsGeometry(widget);
    rect.left = left;
    widget.setProperty(kTwipsProperty, QRect(rect.left, rect.top, rect.width, rect.height));
    widget.move(ToPixels(widget, rect).topLeft());
}

TwipsRect TwipsGeometry(const QWidget& widget) {
    const QVariant stored = widget.property(kTwipsProperty);
    if (stored.isValid()) {
        const QRect r = stored.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    const double dpi = widget.logicalDpiX();
    const QRect g = widget.geometry();
    return {PixelsToTwips(g.x(), dpi), PixelsToTwips(g.y(), dpi), PixelsToTwips(g.width(), dpi),
            PixelsToTwips(g.height(), dpi)};
}

void RelayoutTwips(QWidget& window) {
    for (QWidget* child : window.findChildren<QWidget*>()) {
        const QVariant stored = child->property(kTwipsProperty);
        if (stored.isValid()) {
            const QRect r = stored.toRect();
            child->setGeometry(ToPixels(*child, {r.x(), r.y(), r.width(), r.height()}));
        }
    }
}

}  // namespace tessaro
