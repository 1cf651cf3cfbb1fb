#include "platform/mdi_frame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "platform/controls.h"
#include "platform/program.h"

namespace tessaro {
namespace {

// The first control in the child's tab order that can take the focus.
QWidget* FirstFocusable(QWidget& window) {
    for (QWidget* w = window.nextInFocusChain(); w != nullptr && w != &window;
         w = w->nextInFocusChain()) {
        if (window.isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(&window) &&
            (w->focusPolicy() & Qt::TabFocus) != 0) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

MdiChild::MdiChild(Style style) : style_(style) {}

MdiChild::~MdiChild() = default;

void MdiChild::Unload() {
    if (frame_ != nullptr) {
        frame_->Unload(*this);
    }
}

QAction* MdiChild::AddMenuItem(const QString& name, const QString& caption) {
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    menuItems_.append(item);
    return item;
}

void MdiChild::closeEvent(QCloseEvent* event) {
    if (unloading_) {
        event->accept();
        return;
    }
    if (!style_.controlBox || frame_ == nullptr) {
        event->ignore();  // only the program closes a child without a control box
        return;
    }
    // The close box: the window closes as the user asked, and unloads with it.
    event->accept();
    frame_->BeginUnload(*this);
    Destroy();
}

bool MdiChild::event(QEvent* event) {
    // On a screen of another DPI the controls take their places again.
    if (event->type() == QEvent::ScreenChangeInternal) {
        RelayoutTwips(*this);
    }
    return QWidget::event(event);
}

void MdiChild::Destroy() {
    // Deferred, as a handler of this window may be what unloads it.
    QObject& window = subWindow_ != nullptr ? static_cast<QObject&>(*subWindow_) : *this;
    Application::DeleteWhenIdle(window);
}

MdiFrame::MdiFrame(Program& program) : program_(program), area_(new QMdiArea(this)) {
    area_->setBackground(Resolve(SystemColour::AppWorkspace, QPalette()));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(area_);
    connect(area_, &QMdiArea::subWindowActivated, this, &MdiFrame::ChildActivated);
}

MdiFrame::~MdiFrame() {
    // Children go before the frame's own members they may point to, and the
    // menu bar no longer follows them as they go.
    disconnect(area_, nullptr, this, nullptr);
    for (QMdiSubWindow* sub : area_->findChildren<QMdiSubWindow*>()) {
        disconnect(sub, nullptr, this, nullptr);
    }
    delete area_;
}

MdiChild* MdiFrame::CurrentChild() const {
    QMdiSubWindow* current = area_->currentSubWindow();
    if (current == nullptr) {
        return nullptr;
    }
    auto* child = qobject_cast<MdiChild*>(current->widget());
    return child != nullptr && !child->unloaded_ && current->isVisible() ? child : nullptr;
}

void MdiFrame::Unload(MdiChild& child) {
    if (child.unloaded_) {
        return;
    }
    BeginUnload(child);
    if (child.subWindow_ != nullptr) {
        child.subWindow_->close();
    }
    child.Destroy();
    UpdateMenuBar();
}

void MdiFrame::RefreshCaption() {
    // The maximised active child names itself in the caption again.
    QMdiSubWindow* current = area_->currentSubWindow();
    if (current != nullptr && current->isVisible() && current->isMaximized() &&
        !windowTitle().endsWith("[" + current->windowTitle() + "]")) {
        current->showNormal();
        current->showMaximized();
    }
}

QAction* MdiFrame::AddMenuItem(const QString& name, const QString& caption) {
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    menuItems_.append(item);
    UpdateMenuBar();
    return item;
}

void MdiFrame::closeEvent(QCloseEvent* event) {
    closing_ = true;
    for (const auto& [kind, child] : std::map(children_)) {
        if (child) {
            Unload(*child);
        }
    }
    event->accept();
    program_.End(0);
}

bool MdiFrame::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange) {
        area_->setBackground(Resolve(SystemColour::AppWorkspace, QPalette()));
    }
    return QMainWindow::event(event);
}

void MdiFrame::Adopt(std::type_index kind, std::unique_ptr<MdiChild> owned) {
    // A sizable child that is not set to open maximised still does when the
    // active one is; a fixed dialog border keeps its size.
    const QMdiSubWindow* active = area_->currentSubWindow();
    const bool maximised = owned->style_.opensMaximised ||
                           (!owned->style_.fixedSize && active != nullptr && active->isMaximized());

    Qt::WindowFlags flags = Qt::SubWindow;
    if (!owned->style_.controlBox) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    }
    MdiChild* child = owned.release();  // the sub-window owns it from here
    child->frame_ = this;
    if (child->style_.fixedSize) {
        const auto [width, height] = *child->style_.fixedSize;
        child->setFixedSize(TwipsSize(*child, width, height));
    }
    QMdiSubWindow* sub = area_->addSubWindow(child, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(
        sub, &QMdiSubWindow::windowStateChanged, this,
        [this, sub, sizable = !child->style_.fixedSize](Qt::WindowStates, Qt::WindowStates now) {
            if (sizable && sub == area_->currentSubWindow() && sub->isVisible()) {
                maximisedMode_ = (now & Qt::WindowMaximized) != 0;
            }
        });
    // A sub-window destroyed while maximised puts the frame's own caption back.
    connect(sub, &QObject::destroyed, this, &MdiFrame::RefreshCaption, Qt::QueuedConnection);
    child->subWindow_ = sub;
    children_[kind] = child;

    if (maximised) {
        sub->showMaximized();
    } else {
        if (!child->style_.fixedSize) {
            // The default size of a new child: three quarters of the area.
            sub->resize(area_->viewport()->size() * 3 / 4);
        }
        sub->show();
    }
    area_->setActiveSubWindow(sub);
    if (QWidget* first = FirstFocusable(*child)) {
        first->setFocus();
    }
    UpdateMenuBar();
}

void MdiFrame::BeginUnload(MdiChild& child) {
    // The active child hands the activation back to the child that was active
    // before it, as closing a window on a desktop does.
    if (!closing_ && child.subWindow_ != nullptr && child.subWindow_ == area_->currentSubWindow()) {
        const QList<QMdiSubWindow*> history =
            area_->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            if (*it != child.subWindow_ && (*it)->isVisible()) {
                area_->setActiveSubWindow(*it);
                break;
            }
        }
    }
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->second == &child) {
            children_.erase(it);
            break;
        }
    }
    child.unloaded_ = true;
    child.unloading_ = true;
    child.Unloading();
}

void MdiFrame::ChildActivated(QMdiSubWindow* sub) {
    if (sub != nullptr) {
        const auto* child = qobject_cast<MdiChild*>(sub->widget());
        const bool sizable = child != nullptr && !child->style_.fixedSize;
        if (maximisedMode_ && sizable && !sub->isMaximized()) {
            sub->showMaximized();
        }
        if (sizable) {
            maximisedMode_ = sub->isMaximized();
        } else if (sub->isMaximized()) {
            // The area maximised this fixed dialog border because the child
            // before it was maximised: it keeps its size, and the mode stays on
            // for the next sizable child.
            maximisedMode_ = true;
            sub->showNormal();
        }
    }
    UpdateMenuBar();
}

void MdiFrame::UpdateMenuBar() {
    const MdiChild* child = CurrentChild();
    const QList<QAction*>& wanted =
        child != nullptr && !child->MenuItems().isEmpty() ? child->MenuItems() : menuItems_;
    if (menuBar()->actions() != wanted) {
        menuBar()->clear();
        menuBar()->addActions(wanted);
    }
}

}  // namespace tessaro
