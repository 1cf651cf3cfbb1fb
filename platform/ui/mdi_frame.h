#pragma once

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

#include "platform/ui/twips.h"

class QMdiArea;
class QMdiSubWindow;

namespace tessaro {

class ClientArea;
class MdiFrame;
class Program;

// A window that lives inside the frame. Each kind has at most one instance,
// made when it is loaded (its constructor is its load behaviour) and destroyed
// when it is unloaded.
class MdiChild : public QWidget {
    Q_OBJECT

  public:
    struct Style {
        bool opensMaximised = false;
        // Close, minimise and maximise buttons. A child without them cannot be
        // closed by the user, only unloaded by the program.
        bool controlBox = true;
        // A child with a fixed border opens at this client size, in twips, and is
        // never maximised; a sizable one opens at the frame's default size for a
        // new child, or maximised while the active child is.
        std::optional<std::pair<int, int>> fixedSize;
        // A sizable child's designed client size, in twips: its size whenever it
        // is not maximised. Without it, the frame's default size for a new child.
        std::optional<std::pair<int, int>> designedSize;
        // The frame's backdrop: always maximised, and at the back behind every
        // other child until the user makes it the active one.
        bool backdrop = false;
        // While the child is open the backdrop is put away: the frame unloads
        // the backdrop as it loads the child, before showing it, and loads it
        // again once the program has unloaded the child (not as the frame
        // closes).
        bool putsBackdropAway = false;
    };

    explicit MdiChild(Style style);
    ~MdiChild() override;

    const Style& ChildStyle() const noexcept { return style_; }
    // The child's own menu. While the child is active the frame's menu bar shows
    // these items instead of the frame's own; a child without items leaves the
    // frame's menu in place.
    const QList<QAction*>& MenuItems() const noexcept { return menuItems_; }
    // Closes and destroys this child: it leaves the screen at once and is
    // destroyed once no event handler runs, so it is safe from the child's own
    // handlers, also from inside a message box or a race.
    void Unload();

    // The zoom (zoom.cpp, with the steps and the view keys).
    //
    // The zoom the child's design is drawn at: 1 when it opens. It lives as long
    // as the child and is never stored.
    double Zoom() const;
    // Zooms to the next of kZoomSteps (zoom.h) above (steps > 0) or below (steps < 0)
    // the present zoom; at the end of the steps, nothing changes.
    void StepZoom(int steps);
    // Back to the design's size.
    void ResetZoom();
    // For a child with a part to fit (FitExtent): the largest zoom at which that
    // part fits the client area, kept as the child is resized until another
    // zoom is chosen. Returns false, and changes nothing, for any other child.
    bool FitToWindow();

  protected:
    QAction* AddMenuItem(const QString& name, const QString& caption);
    // Called as the child is unloaded, by the program or by its close box, and when
    // the frame closes: stop whatever runs. The child is destroyed afterwards. It
    // runs inside Qt's close handling, so it cannot fail.
    virtual void Unloading() noexcept {}
    MdiFrame& Frame() const { return *frame_; }
    // The part of the design, in twips from the client area's top left corner,
    // that the fit key fits to the window; none by default.
    virtual std::optional<TwipsRect> FitExtent() const { return std::nullopt; }

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    friend class ClientArea;
    friend class MdiFrame;

    void Destroy();
    // Draws the design at `zoom` (zoom.cpp).
    void ApplyZoom(double zoom);
    // The zoom at which FitExtent just fits the client area.
    double FitZoom(const TwipsRect& extent) const;
    // The part of the design that must stay within reach: FitExtent where the
    // child has one, else every control where the design puts it.
    TwipsRect DesignExtent() const;
    // The child never shrinks below its design at the present zoom, so the
    // client area scrolls to whatever does not fit.
    void KeepDesignReachable();
    // The size of the client area the child is seen in.
    QSize ClientSize() const;
    void ClientAreaResized();
    // Without a control box, a child set to open maximised stays maximised:
    // nothing restores or minimises it.
    bool AlwaysMaximised() const noexcept {
        return style_.backdrop || (style_.opensMaximised && !style_.controlBox);
    }
    // Sizable, and restored, minimised and maximised as the user chooses.
    bool UserSized() const noexcept { return !style_.fixedSize && !AlwaysMaximised(); }

    Style style_;
    QList<QAction*> menuItems_;
    MdiFrame* frame_ = nullptr;
    ClientArea* clientArea_ = nullptr;
    QMdiSubWindow* subWindow_ = nullptr;
    bool unloading_ = false;  // the frame is closing this child
    bool unloaded_ = false;
    bool fitting_ = false;  // the zoom follows the client area's size
};

// The multiple-document frame: a menu bar over an area of child windows. It
// holds one instance per child kind and swaps in the active child's menu.
class MdiFrame : public QMainWindow {
    Q_OBJECT

  public:
    MdiFrame(Program& program, const QString& caption);
    ~MdiFrame() override;

    // Loads a child of the given kind: when none is open, makes one from the
    // arguments and shows it as the active child; when one is open, does nothing
    // at all. Returns the open instance either way.
    template <class Child, class... Args>
    Child* Load(Args&&... args) {
        if (Child* open = Find<Child>()) {
            return open;
        }
        auto child = std::make_unique<Child>(std::forward<Args>(args)...);
        Child* raw = child.get();
        Adopt(typeid(Child), std::move(child));
        return raw;
    }

    // The open child of a kind, or null.
    template <class Child>
    Child* Find() const {
        const auto found = children_.find(typeid(Child));
        return found == children_.end() ? nullptr : static_cast<Child*>(found->second.data());
    }

    // Closes and destroys the open child of a kind; nothing when none is open.
    template <class Child>
    void Unload() {
        if (Child* open = Find<Child>()) {
            Unload(*open);
        }
    }
    void Unload(MdiChild& child);

    // The kind of child that is the frame's backdrop (its style says so), made
    // with no arguments.
    template <class Child>
    void SetBackdrop() {
        loadBackdrop_ = [this] { Load<Child>(); };
    }
    // Loads the backdrop, nothing when it is open, and brings the frame on
    // screen, maximised, when it is not there yet.
    void LoadBackdrop();
    // Unloads the backdrop; nothing when it is not open.
    void UnloadBackdrop();

    QMdiArea& Area() const { return *area_; }
    Program& TheProgram() const { return program_; }

    // The child whose menu the bar shows: the active one, or the last active one
    // while the program is in the background.
    MdiChild* CurrentChild() const;

  protected:
    QAction* AddMenuItem(const QString& name, const QString& caption);
    // Closing the frame closes every child and ends the program.
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    friend class MdiChild;

    void Adopt(std::type_index kind, std::unique_ptr<MdiChild> child);
    // The size and place a child takes whenever it is not maximised.
    QRect NormalGeometry(const MdiChild& child, const QMdiSubWindow& sub) const;
    // Keeps a child that is always maximised so, and the backdrop in front
    // while it is active, else at the back.
    void KeepInPlace(QMdiSubWindow& sub);
    void KeepBackdropInPlace();
    void RestoreOthers(QMdiSubWindow& active);
    void CloseActiveChild();
    void ActivateNextChild();
    // The zoom and full-screen keys (zoom.cpp).
    void AddViewKeys();
    // The first half of an unload: the child leaves the frame's table and stops.
    void BeginUnload(MdiChild& child);
    void ChildActivated(QMdiSubWindow* sub);
    // The menu bar shows the active child's menu, and the caption names it
    // while it is maximised.
    void FollowActiveChild();

    Program& program_;
    QString caption_;  // the frame's own
    QMdiArea* area_;
    QList<QAction*> menuItems_;
    // Whether the child that the user sizes and that was last active was
    // maximised: the next such child to become active takes that state over, also
    // when the last one was closed.
    bool maximisedMode_ = false;
    QPointer<QMdiSubWindow> lastActive_;
    bool closing_ = false;    // every child is being unloaded
    bool arranging_ = false;  // the frame itself changes children's states
    std::map<std::type_index, QPointer<MdiChild>> children_;
    std::function<void()> loadBackdrop_;
};

}  // namespace tessaro
