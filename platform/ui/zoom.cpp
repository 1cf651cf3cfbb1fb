#include "platform/ui/zoom.h"

#include <QKeySequence>
#include <QList>
#include <QMdiSubWindow>
#include <QShortcut>
#include <algorithm>
#include <optional>

#include "platform/ui/mdi_frame.h"

namespace tessaro {

double MdiChild::Zoom() const {
    return ZoomOf(*this);
}

void MdiChild::StepZoom(int steps) {
    // A little leeway, so that a fitted zoom a hair off a step counts as on it.
    constexpr double kLeeway = 1e-6;
    const double now = Zoom();
    std::optional<double> next;
    if (steps > 0) {
        const auto* above = std::find_if(kZoomSteps.begin(), kZoomSteps.end(),
                                         [now](double step) { return step > now + kLeeway; });
        if (above != kZoomSteps.end()) {
            next = *above;
        }
    } else if (steps < 0) {
        const auto below = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(),
                                        [now](double step) { return step < now - kLeeway; });
        if (below != kZoomSteps.rend()) {
            next = *below;
        }
    }
    if (next) {
        fitting_ = false;
        ApplyZoom(*next);
    }
}

void MdiChild::ResetZoom() {
    fitting_ = false;
    ApplyZoom(1.0);
}

bool MdiChild::FitToWindow() {
    const std::optional<TwipsRect> extent = FitExtent();
    if (!extent) {
        return false;
    }
    fitting_ = true;
    ApplyZoom(FitZoom(*extent));
    return true;
}

double MdiChild::FitZoom(const TwipsRect& extent) const {
    // Smaller than this, no text would be legible any more.
    constexpr double kSmallest = 0.25;
    const double dpi = logicalDpiX();
    const double width = (extent.left + extent.width) * dpi / kTwipsPerInch;
    const double height = (extent.top + extent.height) * dpi / kTwipsPerInch;
    const QSize client = ClientSize();
    return std::max(kSmallest, std::min(client.width() / width, client.height() / height));
}

void MdiChild::ClientAreaResized() {
    if (fitting_) {
        ApplyZoom(FitZoom(*FitExtent()));
    }
}

void MdiChild::ApplyZoom(double zoom) {
    if (zoom == Zoom()) {
        return;
    }
    SetZoom(*this, zoom);
    KeepDesignReachable();
    // A window of fixed size grows with its design; a sizable one keeps the
    // size the user gave it, and one with a designed size takes that size
    // again when it is not maximised.
    if (style_.fixedSize) {
        const auto [width, height] = *style_.fixedSize;
        setFixedSize(TwipsSize(*this, width, height));
        if (subWindow_ != nullptr) {
            subWindow_->setFixedSize(size().grownBy(subWindow_->contentsMargins()));
        }
    } else if (style_.designedSize && subWindow_ != nullptr && !subWindow_->isMaximized() &&
               !subWindow_->isMinimized()) {
        const auto [width, height] = *style_.designedSize;
        subWindow_->resize(TwipsSize(*this, width, height).grownBy(subWindow_->contentsMargins()));
    }
}

void MdiFrame::AddViewKeys() {
    // Each action on the desktop's own keys for it and on the usual ones.
    const auto bind = [this](QKeySequence::StandardKey standard, QList<QKeySequence> usual,
                             auto act) {
        for (const QKeySequence& keys : QKeySequence::keyBindings(standard)) {
            if (!usual.contains(keys)) {
                usual.append(keys);
            }
        }
        for (const QKeySequence& keys : usual) {
            connect(new QShortcut(keys, this), &QShortcut::activated, this, act);
        }
    };
    const auto onChild = [this](auto zoom) {
        return [this, zoom] {
            if (MdiChild* child = CurrentChild()) {
                zoom(*child);
            }
        };
    };
    // Ctrl and the plus key, shifted or not: Ctrl+= on keyboards where plus
    // is a shifted equals sign.
    bind(QKeySequence::ZoomIn,
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         onChild([](MdiChild& child) { child.StepZoom(+1); }));
    bind(QKeySequence::ZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
         onChild([](MdiChild& child) { child.StepZoom(-1); }));
    bind(QKeySequence::UnknownKey, {QKeySequence(Qt::CTRL | Qt::Key_0)},
         onChild([](MdiChild& child) { child.ResetZoom(); }));
    bind(QKeySequence::UnknownKey, {QKeySequence(Qt::CTRL | Qt::Key_F)},
         onChild([](MdiChild& child) { child.FitToWindow(); }));
    bind(QKeySequence::FullScreen, {QKeySequence(Qt::Key_F11)},
         [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });
}

}  // namespace tessaro
