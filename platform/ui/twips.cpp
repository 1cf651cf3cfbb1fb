#include "platform/ui/twips.h"

#include <QFont>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace tessaro {
namespace {

// The twips rectangle rides on the widget as a property, so it lives and dies
// with the widget and needs no table of its own.
constexpr char kTwipsProperty[] = "tessaroTwips";
constexpr char kZoomProperty[] = "tessaroZoom";
// A widget's own font at zoom 1, kept from its first zoom on.
constexpr char kDesignFontProperty[] = "tessaroDesignFont";

QRect ToPixels(const QWidget& widget, TwipsRect rect) {
    const double dpi = TwipsDpi(widget);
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

double ZoomOf(const QWidget& widget) {
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        const QVariant zoom = w->property(kZoomProperty);
        if (zoom.isValid()) {
            return zoom.toDouble();
        }
    }
    return 1.0;
}

void SetZoom(QWidget& window, double zoom) {
    window.setProperty(kZoomProperty, zoom);
    // Parents first, so that a control's own font is set after the one it
    // would otherwise inherit.
    QList<QWidget*> widgets{&window};
    widgets += window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->testAttribute(Qt::WA_SetFont)) {
            continue;
        }
        QVariant design = widget->property(kDesignFontProperty);
        if (!design.isValid()) {
            design = widget->font();
            widget->setProperty(kDesignFontProperty, design);
        }
        QFont font = design.value<QFont>();
        font.setPointSizeF(font.pointSizeF() * zoom);
        widget->setFont(font);
    }
    RelayoutTwips(window);
}

double TwipsDpi(const QWidget& widget) {
    return widget.logicalDpiX() * ZoomOf(widget);
}

QSize TwipsSize(const QWidget& widget, int width, int height) {
    const double dpi = TwipsDpi(widget);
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
    const double dpi = TwipsDpi(widget);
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
