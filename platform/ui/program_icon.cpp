#include "platform/ui/program_icon.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <bitset>
#include <iterator>

#include "resources/icon_sizes.h"

namespace tessaro {
namespace {

// The largest drawing a window is offered. A window manager on X11 is handed
// every size a window's icon offers, decoded, at the window's first showing;
// the 256-pixel drawing alone would cost more than all the others together,
// for task switchers that draw at most 128 pixels. Desktops that show larger
// icons take them from the installed icon theme, as on Windows from the
// program's own icon resource.
constexpr int kLargestWindowIcon = 128;

// The sizes a window is offered, smallest first.
constexpr std::size_t kWindowIconSizes =
    std::size_t(std::ranges::upper_bound(kIconSizes, kLargestWindowIcon) - std::begin(kIconSizes));
static_assert(kWindowIconSizes > 0 && kIconSizes[kWindowIconSizes - 1] == kLargestWindowIcon);

// Reads the drawing of the window size at `index` in kIconSizes.
QImage ReadDrawing(std::size_t index) {
    // PNG and nothing else: the toolkit would otherwise load every picture
    // format it has a plugin for, to ask each whether it reads the file.
    QImageReader reader(QString(":/images/icon-%1.png").arg(kIconSizes[index]), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Picks the drawing the toolkit's own icon would pick among those sizes: the
// smallest that covers the size asked for, else the largest. The drawings are
// read as they are first picked, and handed to an ordinary icon, which scales
// them and makes the disabled and selected looks from them.
class ProgramIconEngine final : public QIconEngine {
  public:
    explicit ProgramIconEngine(std::shared_future<std::vector<QImage>> readAhead)
        : readAhead_(std::move(readAhead)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Read(size);
        return drawings_.pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        // Every drawing is for a ratio of 1, so only the size in device
        // pixels counts.
        return pixmap(size, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Read(size);
        return drawings_.actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (std::size_t i = 0; i < kWindowIconSizes; ++i) {
                sizes.append(QSize(kIconSizes[i], kIconSizes[i]));
            }
        }
        return sizes;
    }

    QString key() const override { return QStringLiteral("tessaro-program-icon"); }

    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }

  private:
    void Read(const QSize& size) {
        const qint64 wanted = qint64(size.width()) * size.height();
        std::size_t pick = kWindowIconSizes - 1;
        for (std::size_t i = 0; i < kWindowIconSizes; ++i) {
            if (qint64(kIconSizes[i]) * kIconSizes[i] >= wanted) {
                pick = i;
                break;
            }
        }
        if (readSizes_.test(pick)) {
            return;
        }
        readSizes_.set(pick);
        QImage image;
        if (readAhead_.valid() && readAhead_.get().size() == kWindowIconSizes) {
            image = readAhead_.get()[pick];
        } else {
            image = ReadDrawing(pick);
        }
        if (!image.isNull()) {
            drawings_.addPixmap(QPixmap::fromImage(image));
        }
    }

    std::shared_future<std::vector<QImage>> readAhead_;
    QIcon drawings_;
    std::bitset<kWindowIconSizes> readSizes_;
};

}  // namespace

QIcon ProgramIcon(std::shared_future<std::vector<QImage>> readAhead) {
    return QIcon(new ProgramIconEngine(std::move(readAhead)));
}

std::vector<QImage> ReadWindowIconDrawings() {
    std::vector<QImage> drawings;
    drawings.reserve(kWindowIconSizes);
    for (std::size_t i = 0; i < kWindowIconSizes; ++i) {
        drawings.push_back(ReadDrawing(i));
    }
    return drawings;
}

}  // namespace tessaro
