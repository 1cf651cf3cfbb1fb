#include "platform/ui/mdi_frame.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QShortcut>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/client_area.h"
#include "platform/ui/colours.h"
#include "platform/ui/program.h"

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

// The child a sub-window shows in its client area.
MdiChild* ChildIn(const QMdiSubWindow* sub) {
    const auto* area = sub != nullptr ? qobject_cast<const ClientArea*>(sub->widget()) : nullptr;
    return area != nullptr ? &area->Child() : nullptr;
}

// The size of a sub-window around a client area of the given size.
QSize FramedSize(const QMdiSubWindow& sub, QSize client) {
    return client.grownBy(sub.contentsMargins());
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

TwipsRect MdiChild::DesignExtent() const {
    if (const std::optional<TwipsRect> fit = FitExtent()) {
        return *fit;
    }
    int right = 0;
    int bottom = 0;
    for (const QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const TwipsRect place = TwipsGeometry(*control);
        right = std::max(right, place.left + place.width);
        bottom = std::max(bottom, place.top + place.height);
    }
    return {0, 0, right, bottom};
}

void MdiChild::KeepDesignReachable() {
    if (style_.fixedSize) {
        return;  // its size is the design's
    }
    const TwipsRect extent = DesignExtent();
    setMinimumSize(TwipsSize(*this, extent.left + extent.width, extent.top + extent.height));
    if (clientArea_ != nullptr) {
        clientArea_->DesignResized();
    }
}

QSize MdiChild::ClientSize() const {
    return clientArea_ != nullptr ? clientArea_->viewport()->size() : size();
}

bool MdiChild::event(QEvent* event) {
    // On a screen of another DPI the controls take their places again.
    if (event->type() == QEvent::ScreenChangeInternal) {
        RelayoutTwips(*this);
        KeepDesignReachable();
    }
    return QWidget::event(event);
}

void MdiChild::Destroy() {
    // Deferred, as a handler of this window may be what unloads it.
    QObject& window = subWindow_ != nullptr ? static_cast<QObject&>(*subWindow_) : *this;
    Application::DeleteWhenIdle(window);
}

MdiFrame::MdiFrame(Program& program, const QString& caption)
    : program_(program), caption_(caption), area_(new QMdiArea(this)) {
    setWindowTitle(caption_);
    area_->setBackground(Resolve(SystemColour::AppWorkspace, QPalette()));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Which child shows maximised is the frame's own rule (ChildActivated): the
    // area would restore the backdrop behind every child that it maximises.
    area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(area_);
    connect(area_, &QMdiArea::subWindowActivated, this, &MdiFrame::ChildActivated);
    // As in any multiple-document program, Ctrl+F4 closes the active child
    // (where it has a close box) and Ctrl+F6 goes on to the next one.
    // The desktop's own close keys (Ctrl+W on Linux) do the same.
    QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) {
        closeKeys.append(QKeySequence(Qt::CTRL | Qt::Key_F4));
    }
    for (const QKeySequence& keys : closeKeys) {
        auto* close = new QShortcut(keys, this);
        connect(close, &QShortcut::activated, this, &MdiFrame::CloseActiveChild);
    }
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), this);
    connect(next, &QShortcut::activated, this, &MdiFrame::ActivateNextChild);
    AddViewKeys();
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
    MdiChild* child = ChildIn(current);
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
    FollowActiveChild();
    if (child.style_.putsBackdropAway && !closing_) {
        LoadBackdrop();
    }
}

void MdiFrame::LoadBackdrop() {
    if (loadBackdrop_) {
        loadBackdrop_();
    }
    if (!isVisible()) {
        showMaximized();
    }
}

void MdiFrame::UnloadBackdrop() {
    for (const auto& [kind, child] : children_) {
        if (child && child->style_.backdrop) {
            Unload(*child);
            return;
        }
    }
}

QAction* MdiFrame::AddMenuItem(const QString& name, const QString& caption) {
    auto* item = new QAction(caption, this);
    item->setObjectName(name);
    menuItems_.append(item);
    FollowActiveChild();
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
    if (owned->style_.putsBackdropAway) {
        UnloadBackdrop();
    }
    // A sizable child that is not set to open maximised still does when the
    // active one is maximised; a fixed dialog border keeps its size.
    const QMdiSubWindow* active = area_->currentSubWindow();
    const bool maximised = owned->style_.opensMaximised || owned->style_.backdrop ||
                           (!owned->style_.fixedSize && active != nullptr && active->isVisible() &&
                            active->isMaximized());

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
    child->KeepDesignReachable();
    child->clientArea_ = new ClientArea(*child);
    QMdiSubWindow* sub = area_->addSubWindow(child->clientArea_, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // The frame's own Ctrl+F4 closes the active child: the same keys on every
    // child's control menu would make them ambiguous, and close none.
    for (QAction* item : sub->systemMenu()->actions()) {
        item->setShortcuts({});
    }
    if (child->style_.fixedSize) {
        sub->setFixedSize(FramedSize(*sub, child->size()));  // no corner or edge resizes it
    }
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this, sub](Qt::WindowStates, Qt::WindowStates now) {
                const MdiChild* changed = ChildIn(sub);
                if (changed == nullptr || changed->unloaded_ || !sub->isVisible()) {
                    return;
                }
                FollowActiveChild();
                if (changed->AlwaysMaximised() && (now & Qt::WindowMaximized) == 0) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, guarded = QPointer(sub)] {
                            if (guarded) {
                                KeepInPlace(*guarded);
                            }
                        },
                        Qt::QueuedConnection);
                }
            });
    // The area hands the activation on as a sub-window goes.
    connect(sub, &QObject::destroyed, this, &MdiFrame::FollowActiveChild, Qt::QueuedConnection);
    child->subWindow_ = sub;
    children_[kind] = child;
    // The frame's rule decides the new child's state, whatever the one before.
    lastActive_ = sub;
    if (child->UserSized()) {
        maximisedMode_ = maximised;
    }

    // Every child first takes its normal size and place, which a restore goes
    // back to, and only then its maximised state.
    sub->setGeometry(NormalGeometry(*child, *sub));
    if (maximised) {
        sub->showMaximized();
    } else {
        sub->show();
    }
    area_->setActiveSubWindow(sub);
    KeepInPlace(*sub);
    if (QWidget* first = FirstFocusable(*child)) {
        first->setFocus();
    }
    FollowActiveChild();
}

QRect MdiFrame::NormalGeometry(const MdiChild& child, const QMdiSubWindow& sub) const {
    const QSize area = area_->viewport()->size();
    QSize size;
    if (child.style_.fixedSize) {
        size = sub.size();
    } else if (child.style_.designedSize) {
        const auto [width, height] = *child.style_.designedSize;
        size = FramedSize(sub, TwipsSize(child, width, height));
    } else {
        size = area * 3 / 4;  // the default size of a new child
    }
    // Inside the frame, clear of the children already there.
    size = size.boundedTo(area).expandedTo(sub.minimumSizeHint());
    const int step = sub.contentsMargins().top();
    const int placed = static_cast<int>(children_.size()) - 1;
    QPoint corner(step * placed, step * placed);
    if (corner.x() + size.width() > area.width() || corner.y() + size.height() > area.height()) {
        corner = QPoint(0, 0);
    }
    return QRect(corner, size);
}

void MdiFrame::KeepInPlace(QMdiSubWindow& sub) {
    const MdiChild* child = ChildIn(&sub);
    if (child == nullptr || child->unloaded_ || !sub.isVisible()) {
        return;
    }
    if (child->AlwaysMaximised() && !sub.isMaximized()) {
        sub.showMaximized();
    }
    if (child->style_.backdrop) {
        // What is in front is the active child: the backdrop too, once it is
        // made active; else it waits behind every other child.
        if (&sub == area_->currentSubWindow()) {
            sub.raise();
        } else {
            sub.lower();
        }
    }
}

void MdiFrame::KeepBackdropInPlace() {
    for (const auto& [kind, child] : children_) {
        if (child && child->style_.backdrop && child->subWindow_ != nullptr) {
            KeepInPlace(*child->subWindow_);
        }
    }
}

void MdiFrame::BeginUnload(MdiChild& child) {
    child.unloaded_ = true;
    child.unloading_ = true;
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
    child.Unloading();
}

void MdiFrame::ChildActivated(QMdiSubWindow* sub) {
    const MdiChild* child = ChildIn(sub);
    if (child != nullptr && !child->unloaded_ && !arranging_) {
        // The state the user left the child active before in, if the user sizes
        // it, is the state the next such child takes over.
        const auto* before =
            lastActive_ != nullptr && lastActive_ != sub ? ChildIn(lastActive_) : nullptr;
        if (before != nullptr && before->UserSized()) {
            maximisedMode_ = lastActive_->isMaximized();
        }
        lastActive_ = sub;
        if (child->UserSized()) {
            // It takes over the maximised state of the child active before it.
            if (maximisedMode_ && !sub->isMaximized() && !sub->isMinimized()) {
                sub->showMaximized();
            }
            maximisedMode_ = sub->isMaximized();
        } else if (child->style_.fixedSize && sub->isMaximized()) {
            sub->showNormal();  // a fixed dialog border is never maximised
        }
        RestoreOthers(*sub);
        KeepInPlace(*sub);
        KeepBackdropInPlace();
    }
    FollowActiveChild();
}

void MdiFrame::RestoreOthers(QMdiSubWindow& active) {
    // Of the children the user sizes, only the active one shows maximised, as
    // on any multiple-document desktop: the others wait restored behind it, and
    // the menu bar holds no buttons but the active child's. The next of them to
    // become active takes the maximised state over again.
    const QScopedValueRollback arranging(arranging_, true);
    bool restored = false;
    for (QMdiSubWindow* other : area_->subWindowList()) {
        const MdiChild* behind = ChildIn(other);
        if (other != &active && behind != nullptr && behind->UserSized() && other->isMaximized()) {
            other->showNormal();  // which activates it
            restored = true;
        }
    }
    if (restored) {
        area_->setActiveSubWindow(&active);
    }
}

void MdiFrame::CloseActiveChild() {
    MdiChild* child = CurrentChild();
    if (child != nullptr && child->style_.controlBox) {
        child->subWindow_->close();  // as its close box does
    }
}

void MdiFrame::ActivateNextChild() {
    // The child active longest ago comes next, so the key goes round every
    // child in turn; the backdrop too, whose menu is the frame's own.
    const QMdiSubWindow* current = area_->currentSubWindow();
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::ActivationHistoryOrder)) {
        const MdiChild* child = ChildIn(sub);
        if (sub != current && sub->isVisible() && child != nullptr && !child->unloaded_) {
            area_->setActiveSubWindow(sub);
            return;
        }
    }
}

void MdiFrame::FollowActiveChild() {
    const MdiChild* child = CurrentChild();
    const QList<QAction*>& wanted =
        child != nullptr && !child->MenuItems().isEmpty() ? child->MenuItems() : menuItems_;
    if (menuBar()->actions() != wanted) {
        menuBar()->clear();
        menuBar()->addActions(wanted);
    }
    // The caption names the active child while it is maximised, as in any
    // multiple-document frame.
    QString caption = caption_;
    if (child != nullptr && child->subWindow_->isMaximized() && !child->windowTitle().isEmpty()) {
        caption += " - [" + child->windowTitle() + "]";
    }
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
}

}  // namespace tessaro
