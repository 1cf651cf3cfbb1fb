#include "platform/ui/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tessaro {

namespace {

// The window a message box belongs to: the active one, or while the program is
// in the background, its main window on screen.
QWidget* MessageOwner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window) {
            return window;
        }
    }
    return nullptr;
}

// The width a window manager's title bar needs to show a caption whole: the
// caption in a bold title font beside a window icon and three buttons, each
// about as wide as the title bar is high, with some room between them. (Qt's
// own allowance is less than some window managers take: openbox cuts "Tessaro"
// to "Te... ro".)
int TitleBarWidth(const QString& caption, const QFont& font, const QWidget* owner) {
    constexpr int kIconAndButtons = 4;
    constexpr int kRoomBetween = 2;
    QFont title = font;
    title.setBold(true);
    const QFontMetrics metrics(title);
    int bar = metrics.lineSpacing() * 3 / 2;
    if (owner != nullptr && owner->windowHandle() != nullptr) {
        bar = std::max(bar, owner->windowHandle()->frameMargins().top());
    }
    return metrics.horizontalAdvance(caption) + (kIconAndButtons + kRoomBetween) * bar;
}

// A message box is at least as wide as its caption needs.
void FitCaption(QMessageBox& box, const QWidget* owner) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    const int width = TitleBarWidth(box.windowTitle(), box.font(), owner);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void QtMessageBox::Show(const QString& text) {
    QWidget* owner = MessageOwner();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    owner);
    FitCaption(box, owner);
    // Messages quote values and paths from files and fields: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace tessaro
