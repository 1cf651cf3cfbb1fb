#include "platform/ui/pictures.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QtGlobal>

namespace tessaro {
namespace {

// The scales a picture may be drawn at, the design size first.
constexpr int kScales[] = {1, 2, 3};

// The files that may hold a picture drawn at `scale`: "name@2x.jpg" beside
// "name.jpg", or its PNG.
QStringList FilesAt(const QString& resource, int scale) {
    if (scale == 1) {
        return {resource};
    }
    const qsizetype slash = resource.lastIndexOf(u'/');
    qsizetype dot = resource.lastIndexOf(u'.');
    if (dot <= slash) {
        dot = resource.size();  // a name without a suffix
    }
    const QString stem = resource.left(dot) + QStringLiteral("@%1x").arg(scale);
    const QString suffix = resource.mid(dot);
    QStringList files{stem + suffix};
    if (suffix.compare(QLatin1String(".png"), Qt::CaseInsensitive) != 0) {
        files << stem + QStringLiteral(".png");
    }
    return files;
}

// Keeps a label's picture drawn for the label's size and device pixel ratio.
class PictureKeeper final : public QObject {
  public:
    PictureKeeper(QLabel& label, const QString& resource)
        : QObject(&label), label_(label), resource_(resource) {
        label.installEventFilter(this);
        Refresh();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_) {
            switch (event->type()) {
                case QEvent::Resize:
                case QEvent::ContentsRectChange:
                case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
                case QEvent::DevicePixelRatioChange:
#endif
                    Refresh();
                    break;
                default:
                    break;
            }
        }
        return false;
    }

  private:
    // Loads the picture again only when what it is drawn for has changed.
    void Refresh() {
        const QSize size = label_.contentsRect().size();
        const qreal ratio = label_.devicePixelRatio();
        if (size == size_ && qFuzzyCompare(ratio, ratio_)) {
            return;
        }
        size_ = size;
        ratio_ = ratio;
        label_.setPixmap(LoadPicture(resource_, size, ratio));
    }

    QLabel& label_;
    QString resource_;
    QSize size_;
    qreal ratio_ = 0;
};

}  // namespace

QPixmap LoadPicture(const QString& resource, QSize logicalSize, qreal ratio) {
    const QSize needed = logicalSize * ratio;  // rounded to whole device pixels
    if (needed.isEmpty()) {
        return {};
    }
    QString chosen;
    for (const int scale : kScales) {
        QString found;
        QSize size;
        for (const QString& file : FilesAt(resource, scale)) {
            size = QImageReader(file).size();  // reads no more than the header
            if (size.isValid()) {
                found = file;
                break;
            }
        }
        if (found.isEmpty()) {
            continue;
        }
        chosen = found;
        if (size.width() >= needed.width() && size.height() >= needed.height()) {
            break;
        }
    }
    if (chosen.isEmpty()) {
        return {};
    }
    QPixmap picture(chosen);
    if (picture.isNull()) {
        return {};
    }
    if (picture.size() != needed) {
        picture = picture.scaled(needed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QSize PictureSize(const QString& resource) {
    const QSize size = QImageReader(resource).size();
    return size.isValid() ? size : QSize(0, 0);
}

void ShowPicture(QLabel& label, const QString& resource) {
    new PictureKeeper(label, resource);  // owned by the label
}

}  // namespace tessaro
