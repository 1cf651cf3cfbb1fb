#include "platform/ui/client_area.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QScrollBar>

#include "platform/ui/mdi_frame.h"

namespace tessaro {

ClientArea::ClientArea(MdiChild& child) : child_(child) {
    setFrameShape(QFrame::NoFrame);
    // The controls take the focus, never the area around them.
    setFocusPolicy(Qt::NoFocus);
    // The child fills the area, and grows past it only as far as its design
    // needs: then the scroll bars appear.
    setWidgetResizable(true);
    setWidget(&child);
    setWindowTitle(child.windowTitle());
    child.installEventFilter(this);
    // However the focus comes (Tab, a click, a screen reader, the program), the
    // control that has it is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { ShowFocused(now); });
}

ClientArea::~ClientArea() {
    // The child goes with the area: it no longer reports to it meanwhile.
    disconnect(qApp, nullptr, this, nullptr);
    child_.removeEventFilter(this);
}

bool ClientArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &child_ && event->type() == QEvent::WindowTitleChange) {
        setWindowTitle(child_.windowTitle());
    }
    return QScrollArea::eventFilter(watched, event);
}

void ClientArea::closeEvent(QCloseEvent* event) {
    // The child decides whether it closes (a child without a close box does not).
    event->setAccepted(child_.close());
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Scroll bars that the new size may no longer need go at once. The
    // toolkit decides them only at its next pass, so the next paint would
    // still show the bars of the old size: at start, a frame first laid out
    // smaller than it opens.
    if (horizontalScrollBar()->isVisible() || verticalScrollBar()->isVisible()) {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }
    child_.ClientAreaResized();
}

void ClientArea::DesignResized() {
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    ShowFocused(QApplication::focusWidget());
}

void ClientArea::ShowFocused(QWidget* focused) {
    // Room for the focus frame around the control.
    constexpr int kMargin = 4;
    if (focused == nullptr || !child_.isAncestorOf(focused)) {
        return;
    }
    const QRect place(focused->mapTo(&child_, QPoint(0, 0)), focused->size());
    ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + kMargin,
                  place.height() / 2 + kMargin);
}

}  // namespace tessaro
