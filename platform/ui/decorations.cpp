#include "platform/ui/decorations.h"

#include <QPainter>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/controls.h"

namespace tessaro {
namespace {

// Lines and rectangle outlines: drawn decorations that let clicks through.
// Straight ones are drawn on whole device pixels inside the widget: on a screen
// of a fractional device pixel ratio a widget's edge need not fall on a pixel
// edge, and a pen centred on it would lose its outer half to the clip.
class Decoration final : public QWidget {
  public:
    enum class Kind { Line, Rectangle };

    Decoration(QWidget& parent, Kind kind, QColor colour, int pixels = 1)
        : QWidget(&parent), kind_(kind), colour_(colour), pixels_(pixels) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // The ends of a line, in twips from the widget's top left corner.
    void SetEnds(QPoint from, QPoint to) {
        from_ = from;
        to_ = to;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QTransform toDevice = painter.deviceTransform();
        const bool straight =
            kind_ == Kind::Rectangle || from_.x() == to_.x() || from_.y() == to_.y();
        if (!straight || toDevice.type() > QTransform::TxScale) {
            PaintInLogicalPixels(painter);
            return;
        }
        // The device pixels the widget paints: those whose centres lie inside it.
        const QRectF area = toDevice.mapRect(QRectF(rect()));
        const QRect pixels(QPoint(qRound(area.left()), qRound(area.top())),
                           QPoint(qRound(area.right()) - 1, qRound(area.bottom()) - 1));
        // The pen across a vertical and a horizontal stroke, in device pixels.
        const int penX = std::max(1, qRound(PenPixels() * toDevice.m11()));
        const int penY = std::max(1, qRound(PenPixels() * toDevice.m22()));
        painter.setWorldTransform(toDevice.inverted(), true);  // counts in device pixels
        if (kind_ == Kind::Rectangle) {
            painter.fillRect(QRect(pixels.left(), pixels.top(), pixels.width(), penY), colour_);
            painter.fillRect(QRect(pixels.left(), pixels.bottom() - penY + 1, pixels.width(), penY),
                             colour_);
            painter.fillRect(QRect(pixels.left(), pixels.top(), penX, pixels.height()), colour_);
            painter.fillRect(QRect(pixels.right() - penX + 1, pixels.top(), penX, pixels.height()),
                             colour_);
        } else {
            const auto toPixel = [&](QPoint twips) {
                const QPointF at = toDevice.map(QPointF(LogicalPoint(twips)));
                return QPoint(qRound(at.x()), qRound(at.y()));
            };
            // A wide line grows right and down from its ends.
            const QRect band =
                QRect(toPixel(from_), toPixel(to_)).normalized().adjusted(0, 0, penX - 1, penY - 1);
            painter.fillRect(band & pixels, colour_);
        }
    }

  private:
    // The pen's width in logical pixels: the design's, zoomed with the window.
    int PenPixels() const { return std::max(1, qRound(pixels_ * ZoomOf(*this))); }

    QPoint LogicalPoint(QPoint twips) const {
        const double dpi = TwipsDpi(*this);
        return {TwipsToPixels(twips.x(), dpi), TwipsToPixels(twips.y(), dpi)};
    }

    // A slanting line, or a painter that rotates or shears.
    void PaintInLogicalPixels(QPainter& painter) const {
        const int pen = PenPixels();
        painter.setPen(QPen(colour_, pen));
        if (kind_ == Kind::Rectangle) {
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
            return;
        }
        // A wide pen is centred on the line: move it so it starts at the ends.
        const QPoint offset(pen / 2, pen / 2);
        painter.drawLine(LogicalPoint(from_) + offset, LogicalPoint(to_) + offset);
    }

    Kind kind_;
    QColor colour_;
    int pixels_;
    QPoint from_;
    QPoint to_;
};

}  // namespace

QWidget* AddLine(QWidget& window, const QString& name, const QString& accessibleName, int x1,
                 int y1, int x2, int y2, QColor colour, int pixels) {
    auto* line = new Decoration(window, Decoration::Kind::Line, colour, pixels);
    line->setObjectName(name);
    SetAccessibleName(*line, accessibleName);
    // The widget spans the line's bounding box plus its pen.
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int pen = PixelsToTwips(pixels, TwipsDpi(window));
    SetTwipsGeometry(*line, {left, top, std::abs(x2 - x1) + pen, std::abs(y2 - y1) + pen});
    line->SetEnds(QPoint(x1 - left, y1 - top), QPoint(x2 - left, y2 - top));
    return line;
}

QWidget* AddRectangle(QWidget& window, const QString& name, const QString& accessibleName,
                      TwipsRect rect) {
    auto* outline = new Decoration(window, Decoration::Kind::Rectangle, Qt::black);
    outline->setObjectName(name);
    SetAccessibleName(*outline, accessibleName);
    SetTwipsGeometry(*outline, rect);
    return outline;
}

bool IsDecoration(const QObject& object) {
    return dynamic_cast<const Decoration*>(&object) != nullptr;
}

}  // namespace tessaro
