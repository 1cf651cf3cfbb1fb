/*
 * Runs the window layer on live Qt widgets: twips geometry, colours that follow the palette,
 * fonts, the rules of the multiple-document frame and the program's handling of errors. The frame
 * cases are tables of text steps such as "load:Racer"; a rig turns them into calls on a real
 * frame, lets the events settle after each, and reads the outcome back as text to compare with the
 * table. The child kinds count their constructions and destructions in two global maps, which a
 * new rig clears, so one rig must be gone before the next is built. The program cases throw from
 * several entry points and check the message, the exit status and that the windows are gone.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/system/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/program.h"
#include "platform/ui/twips.h"
#include "settings/field_errors.h"
#include "ui_test_support.h"

namespace tessaro {
namespace {

using testing::SettleEvents;
using testing::TestProgram;

// Twips become pixels at the screen's logical DPI: 15 to a pixel at 96, and the
// place set in twips reads back exactly.
TEST(TwipsTest, ConvertsAtTheLogicalDpiAndKeepsTheTwips) {
    struct Case {
        int twips;
        double dpi;
        int pixels;
    };
    // A pixel is 1440 / dpi twips, so 650 at 96 DPI is 43.33 pixels and becomes 43. The last two
    // cases pin rounding to the nearest pixel: 7 / 15 is 0.47 and gives 0, 8 / 15 is 0.53 and
    // gives 1.
    for (const Case c :
         {Case{1440, 96, 96}, Case{15, 96, 1}, Case{650, 96, 43}, Case{11280, 96, 752},
          Case{1440, 144, 144}, Case{1440, 120, 120}, Case{7, 96, 0}, Case{8, 96, 1}}) {
        EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    }
    EXPECT_EQ(PixelsToTwips(96, 96), 1440);

    QWidget window;
    // Declared after its parent so that it is destroyed first and leaves the window's child list;
    // in the other order the window would try to delete an object on the stack.
    QWidget child(&window);
    SetTwipsGeometry(child, {650, 840, 1440, 855});
    SetTwipsLeft(child, 655);  // a third of a pixel further: the pixel may not move
    // The rectangle has to come from stored twips. Worked back from whole pixels it could not hold
    // 655: at 96 DPI the child sits at pixel 44, which would read as 660.
    EXPECT_EQ(TwipsGeometry(child), (TwipsRect{655, 840, 1440, 855}));
    // Taken from the widget instead of assuming 96, so the checks below hold on a screen of
    // another density.
    const double dpi = child.logicalDpiX();
    EXPECT_EQ(child.x(), TwipsToPixels(655, dpi));
    // The expected width is the distance between two rounded edges, not a rounded width, so
    // neighbours that share an edge in twips share it in pixels too. At 96 DPI the right edge 2095
    // gives 140 and the left edge 655 gives 44, which leaves 96.
    EXPECT_EQ(child.width(), TwipsToPixels(655 + 1440, dpi) - TwipsToPixels(655, dpi));
}

// System colours are looked up by role and follow a change of the palette;
// fixed colours stay.
TEST(ColoursTest, SystemColoursFollowThePalette) {
    // Kept for the last line of the test: the palette belongs to the whole application, and a
    // changed one would leak into later tests. The checks in between are EXPECTs, which do not
    // return early, so the restoring line is reached even after a failure.
    const QPalette original = QApplication::palette();
    QLabel label;
    SetColours(label, SystemColour::ButtonFace, SystemColour::ButtonText);
    QLabel fixed;
    // Mixes a fixed background with a role for the text, to show that the two are tracked
    // separately: after the change only the text colour may move.
    SetColours(fixed, QColor(255, 0, 255), SystemColour::WindowText);
    // The button face colour lands in the label's Window role, since that is the role a label
    // paints its background with. The system role and the widget's palette role therefore differ.
    EXPECT_EQ(label.palette().color(QPalette::Window), original.color(QPalette::Button));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), original.color(QPalette::ButtonText));

    QPalette changed = original;
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    changed.setColor(QPalette::ButtonText, QColor(200, 100, 0));
    changed.setColor(QPalette::WindowText, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    // Gives palette events that are still queued a chance to reach the labels before their colours
    // are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(10, 20, 30));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(200, 100, 0));
    EXPECT_EQ(fixed.palette().color(QPalette::Window), QColor(255, 0, 255));
    EXPECT_EQ(fixed.palette().color(QPalette::WindowText), QColor(1, 2, 3));
    QApplication::setPalette(original);
}

// The design faces resolve to installed faces of the same kind.
TEST(FontsTest, DesignFacesResolveToInstalledFacesOfTheirKind) {
    // QFontInfo tells which face the system really uses, while QFont would just repeat the
    // requested name and prove nothing about what is installed.
    const QFontInfo serif(MakeFont({kTimesNewRoman, 20.25, kBold}));
    const QFontInfo sans(MakeFont({kMsSansSerif, 8.25, kRegular}));
    EXPECT_TRUE(serif.family().contains("Serif") || serif.family() == kTimesNewRoman)
        << serif.family().toStdString();
    // "Serif" in the name is not enough to reject a face, because sans faces such as "Microsoft
    // Sans Serif" carry the word too; it fails only where "Sans" is missing.
    EXPECT_FALSE(sans.family().contains("Serif") && !sans.family().contains("Sans"))
        << sans.family().toStdString();
    EXPECT_TRUE(serif.bold());
    // Asked of the font and not of QFontInfo, as the point here is that the fractional size goes
    // into the request unrounded, whatever size the matched face comes in.
    EXPECT_DOUBLE_EQ(MakeFont({kTimesNewRoman, 20.25, kBold}).pointSizeF(), 20.25);
}

// Child kinds for the frame's rules. Each counts how often it was made and
// destroyed.
std::map<std::string, int> made;
// A kind gets an entry on its first count, so an empty map means that nothing was counted. An
// expected entry of 0 would not compare equal to a missing one.
std::map<std::string, int> destroyed;

// The name is a template argument, so it has to be an array with static storage; a string literal
// is not allowed there. This is why the kinds have named constants below.
template <const char* Name>
struct Counted {
    Counted() { ++made[Name]; }
    ~Counted() { ++destroyed[Name]; }
};

// One string serves as the key of the counts, the window title and the kind in a step, so a table
// row spells a child the same way in each column. Changing a value means changing the rows as
// well.
constexpr char kBackdrop[] = "Backdrop";
constexpr char kPlain[] = "Plain";
constexpr char kMenu[] = "Menu";
constexpr char kRacer[] = "Racer";
constexpr char kDesigned[] = "Designed";
constexpr char kPinned[] = "Pinned";

// Maximised, no control box, no menu: the welcome screen's kind.
struct Backdrop final : MdiChild, Counted<kBackdrop> {
    // The backdrop flag sets this kind apart from Pinned, which is also maximised without a
    // control box. The tables expect this child to ignore restore, minimise and close steps.
    Backdrop()
        : MdiChild({.opensMaximised = true,
                    .controlBox = false,
                    .fixedSize = std::nullopt,
                    .designedSize = std::nullopt,
                    .backdrop = true}) {
        setWindowTitle(kBackdrop);
    }
};
// A normal sizable child without a menu, with a text box to take the focus.
struct Plain final : MdiChild, Counted<kPlain> {
    Plain()
        : MdiChild({.opensMaximised = false,
                    .controlBox = true,
                    .fixedSize = std::nullopt,
                    .designedSize = std::nullopt,
                    .backdrop = false}) {
        setWindowTitle(kPlain);
        box = new QLineEdit(this);
    }
    // Owned by this child through Qt's parent link and deleted with it.
    QLineEdit* box;
};
// A normal child with a fixed size and a menu of its own.
struct Menu final : MdiChild, Counted<kMenu> {
    // The fixed size keeps this child out of the maximised state that others take over: opened
    // over a maximised Backdrop, it still reads as "Menu" without a star.
    Menu()
        : MdiChild({.opensMaximised = false,
                    .controlBox = true,
                    .fixedSize = std::pair{4800, 3600},
                    .designedSize = std::nullopt,
                    .backdrop = false}) {
        setWindowTitle(kMenu);
        // While this child is active the menu bar must read "Help Exit", the captions in the order
        // they are added here. The first argument is not part of that text.
        AddMenuItem("mnuHelp", "Help");
        AddMenuItem("mnuExit", "Exit");
    }
};
// Maximised with a control box and a menu: the race window's kind.
struct Racer final : MdiChild, Counted<kRacer> {
    Racer()
        : MdiChild({.opensMaximised = true,
                    .controlBox = true,
                    .fixedSize = std::nullopt,
                    .designedSize = std::nullopt,
                    .backdrop = false}) {
        setWindowTitle(kRacer);
        AddMenuItem("mnuExit", "Exit");
    }
};

// Maximised with a control box and a designed client size.
struct Designed final : MdiChild, Counted<kDesigned> {
    // The designed size is in twips: 4800 by 3000 is 320 by 200 pixels at 96 DPI. Places() repeats
    // both numbers to recognise the size, so they have to change together.
    Designed()
        : MdiChild({.opensMaximised = true,
                    .controlBox = true,
                    .fixedSize = std::nullopt,
                    .designedSize = std::pair{4800, 3000},
                    .backdrop = false}) {
        setWindowTitle(kDesigned);
    }
};

// Maximised without a control box, so always maximised: the setup help's kind.
struct Pinned final : MdiChild, Counted<kPinned> {
    // Pairs with Backdrop in the stacking cases. Without the backdrop flag this child may lie in
    // front of an inactive backdrop, and gives way when the backdrop is activated.
    Pinned()
        : MdiChild({.opensMaximised = true,
                    .controlBox = false,
                    .fixedSize = std::nullopt,
                    .designedSize = std::nullopt,
                    .backdrop = false}) {
        setWindowTitle(kPinned);
        AddMenuItem("mnuExit", "Exit");
    }
};

// The frame's own menu is "Start Exit". It shares "Exit" with some of the children, so it is
// "Start" that tells in a reading whose menu is on the bar.
class TestFrame final : public MdiFrame {
  public:
    explicit TestFrame(Program& program) : MdiFrame(program, "Frame") {
        AddMenuItem("mnuStart", "Start");
        AddMenuItem("mnuExit", "Exit");
    }
};

// A frame on screen with the steps of a case and readings of its state.
class FrameRig {
  public:
    // Shows the frame, then takes the steps in turn.
    FrameRig(Program& program, const std::vector<std::string>& steps) : frame(program) {
        // Both maps are global and still hold the counts of the rig before, including children
        // that died with its frame. They are cleared before the first step so that the counts
        // belong to this case alone.
        made.clear();
        destroyed.clear();
        // Large enough that a default child, at three quarters of the area, cannot be confused
        // with one of the fixed or designed size, which are much smaller at usual densities.
        frame.resize(1000, 700);
        frame.show();
        // The area's idea of an active child depends on its window being the active one, and many
        // cases read just that.
        frame.activateWindow();
        for (const std::string& step : steps) {
            Step(step);
        }
    }

    void Step(const std::string& step) {
        // "load:Racer" splits into "load" and "Racer". Without a colon, find gives npos and npos +
        // 1 wraps to 0, so the whole step becomes the kind as well and ends in the unknown kind
        // failure below.
        const auto colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string kind = step.substr(colon + 1);
        // Load, Unload and Find take the child's type as a template argument, so the verbs are
        // written once in a lambda with a type parameter and the chain below picks the type.
        const auto apply = [&]<class Child>() {
            if (verb == "load") {
                frame.Load<Child>();
            } else if (verb == "unload") {
                frame.Unload<Child>();
            } else if (verb == "activate") {
                frame.Area().setActiveSubWindow(Sub(frame.Find<Child>()));
            } else if (verb == "close") {  // the close box
                // Goes through the close event, as a click on the close box does, so the child can
                // refuse it; Backdrop is expected to. This verb and those after it use the
                // subwindow directly, so the child must have been loaded by an earlier step.
                Sub(frame.Find<Child>())->close();
            } else if (verb == "restore") {  // its restore button
                Sub(frame.Find<Child>())->showNormal();
            } else if (verb == "minimise") {
                Sub(frame.Find<Child>())->showMinimized();
            } else if (verb == "maximise") {
                Sub(frame.Find<Child>())->showMaximized();
            } else if (verb == "doubleclick") {  // on its title bar
                QMdiSubWindow* sub = Sub(frame.Find<Child>());
                // The top contents margin of a subwindow holds its title bar, so half that margin
                // down and half the width across is a point on the bar, away from the buttons at
                // its ends.
                const QPoint title(sub->width() / 2, sub->contentsMargins().top() / 2);
                // A user's double-click begins with a plain click on the same spot, so the same
                // sequence is sent here.
                QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, title);
                QTest::mouseDClick(sub, Qt::LeftButton, Qt::NoModifier, title);
            } else if (verb == "menurestore") {  // its control menu's Restore
                for (QAction* item : Sub(frame.Find<Child>())->systemMenu()->actions()) {
                    // Menu texts carry an & before the shortcut letter, as in "&Restore". text()
                    // returns a copy, so removing the & leaves the item itself unchanged. If no
                    // item matches, nothing is triggered and the expected place fails.
                    if (item->text().remove('&') == "Restore") {
                        item->trigger();
                    }
                }
            } else {
                // Fails the case without ending it, so a misspelt verb cannot pass as a step that
                // did nothing.
                ADD_FAILURE() << "unknown step " << step;
            }
        };
        // Turns the word from the table into a type. A new child kind needs a branch here besides
        // its struct and name constant.
        if (kind == kBackdrop) {
            apply.template operator()<Backdrop>();
        } else if (kind == kPlain) {
            apply.template operator()<Plain>();
        } else if (kind == kMenu) {
            apply.template operator()<Menu>();
        } else if (kind == kRacer) {
            apply.template operator()<Racer>();
        } else if (kind == kDesigned) {
            apply.template operator()<Designed>();
        } else if (kind == kPinned) {
            apply.template operator()<Pinned>();
        } else {
            ADD_FAILURE() << "unknown kind " << step;
        }
        // Runs after each step so that the next one, or a reading, starts from the state the frame
        // comes to rest in and not from one with events still queued.
        SettleEvents();
    }

    static QMdiSubWindow* Sub(QWidget* child) { return testing::SubWindowOf(child); }

    // Titles of the open children in the order of the area's list, with a *
    // after each maximised one.
    std::string OpenChildren() const {
        std::string text;
        // subWindowList() gives the order of creation by default, not the stacking. After
        // "load:Racer", "load:Plain", "activate:Racer" the text is therefore "Racer* Plain",
        // although Racer was activated last.
        for (QMdiSubWindow* sub : frame.Area().subWindowList()) {
            if (!sub->isVisible()) {
                continue;
            }
            text += (text.empty() ? "" : " ") + sub->windowTitle().toStdString();
            if (sub->isMaximized()) {
                text += "*";
            }
        }
        return text;
    }

    // Each open child's state and size, as "Racer normal default": the state is
    // maximised, normal or minimised; the size "full" fills the frame's area,
    // "default" is the frame's default size for a new child, "designed" the
    // designed client size, anything else is given in pixels. A child outside
    // the area is marked "outside".
    std::string Places() const {
        // The viewport is the parent of the subwindows, so this rectangle and their geometry share
        // one coordinate system, which the "outside" check below relies on.
        const QRect area = frame.Area().viewport()->rect();
        std::string text;
        for (QMdiSubWindow* sub : frame.Area().subWindowList()) {
            if (!sub->isVisible()) {
                continue;
            }
            const auto* child = sub->findChild<MdiChild*>();
            const QString state = sub->isMaximized()   ? "maximised"
                                  : sub->isMinimized() ? "minimised"
                                                       : "normal";
            QString size = QString("%1x%2").arg(sub->width()).arg(sub->height());
            // The first match names the size, so the order counts: the two sizes measured against
            // the area are tried before the ones that depend on the child's state or style. If
            // nothing matches, the pixel size stays in the text and makes a failure easy to read.
            if (sub->size() == area.size()) {
                size = "full";
            } else if (sub->size() == area.size() * 3 / 4) {
                // An area of 1000 by 600, for example, makes the default 750 by 450, the
                // subwindow's borders included.
                size = "default";
            } else if (sub->isMinimized()) {
                // The size of a minimised child is left to Qt's style, so it is named here but not
                // measured.
                size = "title bar";
            } else if (child->ChildStyle().fixedSize &&
                       sub->size() == child->size().grownBy(sub->contentsMargins())) {
                // Means that the subwindow fits exactly around the child's present size; one that
                // was stretched away from its child prints pixels instead.
                size = "fixed";
            } else if (child->ChildStyle().designedSize &&
                       sub->size() ==
                           TwipsSize(*child, 4800, 3000).grownBy(sub->contentsMargins())) {
                // The designed size is that of the client area, so the borders and title bar are
                // added before comparing with the subwindow.
                size = "designed";
            }
            text += (text.empty() ? "" : ", ") +
                    QString("%1 %2 %3").arg(sub->windowTitle(), state, size).toStdString();
            // contains() accepts a rectangle that touches the edges, so a child filling the area
            // does not count as outside.
            if (!area.contains(sub->geometry())) {
                text += " outside";
            }
        }
        return text;
    }

    std::string Active() const {
        // With no current child the text is empty, which is what the tables write for an empty
        // frame.
        const MdiChild* child = frame.CurrentChild();
        return child != nullptr ? child->windowTitle().toStdString() : "";
    }

    std::string MenuBar() const {
        QStringList captions;
        // Reads the actions on the bar itself, so an item left over from another child's menu
        // would show up in the text.
        for (const QAction* item : frame.menuBar()->actions()) {
            captions << item->text();
        }
        return captions.join(' ').toStdString();
    }

    // Takes the children that are still open with it when the rig ends. They are counted as
    // destroyed only then, after the case has compared the maps.
    TestFrame frame;
};

// Loading, unloading, activating and closing children: which are open, which is
// active, which are maximised, what the menu bar shows, and how often each kind
// was made and destroyed.
TEST(MdiFrameTest, ChildWindowRules) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string open;    // titles, * = maximised
        std::string active;  // the current child
        std::string menu;    // the menu bar's captions
        // Inside the struct this name hides the global map; the loop below compares the global one
        // with c.made.
        std::map<std::string, int> made;
        std::map<std::string, int> destroyed;
    };
    // As in any multiple-document frame, only the active child is shown
    // maximised, the backdrop aside, which always is; the others wait restored
    // behind it, and the next one to become active takes over the maximised
    // state.
    const std::vector<Case> cases = {
        {"no child: the frame's menu", {}, "", "", "Start Exit", {}, {}},
        {"a child without a menu keeps the frame's menu",
         {"load:Backdrop"},
         "Backdrop*",
         "Backdrop",
         "Start Exit",
         {{"Backdrop", 1}},
         {}},
        {"the active child's menu replaces the frame's",
         {"load:Backdrop", "load:Racer"},
         "Backdrop* Racer*",
         "Racer",
         "Exit",
         {{"Backdrop", 1}, {"Racer", 1}},
         {}},
        {"a normal child opens maximised over a maximised active one",
         {"load:Backdrop", "load:Plain"},
         "Backdrop* Plain*",
         "Plain",
         "Start Exit",
         {{"Backdrop", 1}, {"Plain", 1}},
         {}},
        {"a normal child opens normal when nothing is maximised",
         {"load:Plain", "load:Menu"},
         "Plain Menu",
         "Menu",
         "Help Exit",
         {{"Plain", 1}, {"Menu", 1}},
         {}},
        {"loading an open and active child does nothing",
         {"load:Backdrop", "load:Racer", "load:Racer"},
         "Backdrop* Racer*",
         "Racer",
         "Exit",
         {{"Backdrop", 1}, {"Racer", 1}},
         {}},
        {"loading an open child behind another neither reloads it nor brings it forward",
         {"load:Racer", "load:Plain", "load:Racer"},
         "Racer Plain*",
         "Plain",
         "Start Exit",
         {{"Racer", 1}, {"Plain", 1}},
         {}},
        {"activating a child brings its menu",
         {"load:Racer", "load:Plain", "activate:Racer"},
         "Racer* Plain",
         "Racer",
         "Exit",
         {{"Racer", 1}, {"Plain", 1}},
         {}},
        {"unloading destroys the child and the frame's menu comes back",
         {"load:Backdrop", "load:Racer", "unload:Racer"},
         "Backdrop*",
         "Backdrop",
         "Start Exit",
         {{"Backdrop", 1}, {"Racer", 1}},
         {{"Racer", 1}}},
        {"a child loaded after its unload is a new instance",
         {"load:Backdrop", "unload:Backdrop", "load:Backdrop"},
         "Backdrop*",
         "Backdrop",
         "Start Exit",
         {{"Backdrop", 2}},
         {{"Backdrop", 1}}},
        {"unloading a child that is not open does nothing",
         {"load:Plain", "unload:Racer"},
         "Plain",
         "Plain",
         "Start Exit",
         {{"Plain", 1}},
         {}},
        {"the close box unloads a child that has one",
         {"load:Backdrop", "load:Racer", "close:Racer"},
         "Backdrop*",
         "Backdrop",
         "Start Exit",
         {{"Backdrop", 1}, {"Racer", 1}},
         {{"Racer", 1}}},
        {"a child without a control box cannot be closed by the user",
         {"load:Backdrop", "close:Backdrop"},
         "Backdrop*",
         "Backdrop",
         "Start Exit",
         {{"Backdrop", 1}},
         {}},
        {"a child with a fixed border keeps its size over a maximised one",
         {"load:Backdrop", "load:Menu", "activate:Backdrop", "activate:Menu"},
         "Backdrop* Menu",
         "Menu",
         "Help Exit",
         {{"Backdrop", 1}, {"Menu", 1}},
         {}},
        {"unloading the active child activates the one active before it",
         {"load:Plain", "load:Menu", "load:Racer", "activate:Menu", "unload:Menu"},
         "Plain Racer*",
         "Racer",
         "Exit",
         {{"Plain", 1}, {"Menu", 1}, {"Racer", 1}},
         {{"Menu", 1}}},
        {"so does its close box",
         {"load:Racer", "load:Plain", "activate:Racer", "close:Racer"},
         "Plain*",
         "Plain",
         "Start Exit",
         {{"Racer", 1}, {"Plain", 1}},
         {{"Racer", 1}}},
        {"closing the last child brings back the frame's menu",
         {"load:Menu", "close:Menu"},
         "",
         "",
         "Start Exit",
         {{"Menu", 1}},
         {{"Menu", 1}}},
    };
    TestProgram test;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FrameRig rig(test.program, c.steps);
            // Trace for "load:Racer", "load:Plain", "activate:Racer": Racer opens maximised, Plain
            // takes that state over as it opens, and the activation hands it back, which reads as
            // "Racer* Plain".
            EXPECT_EQ(rig.OpenChildren(), c.open);
            EXPECT_EQ(rig.Active(), c.active);
            EXPECT_EQ(rig.MenuBar(), c.menu);
            EXPECT_EQ(made, c.made);
            // Counts destructors that have run, so a child that was merely hidden by its unload
            // would fail here even though OpenChildren() leaves it out.
            EXPECT_EQ(destroyed, c.destroyed);
        }
        // The rig ended with the block above. Events that its frame left behind are dealt with
        // here, before the next rig clears the maps and starts counting.
        SettleEvents();
    }
}

// Restoring, minimising and maximising children: a restored child takes a
// usable size inside the frame, a minimised one comes back, the backdrop stays
// maximised whatever the others do, and the frame's rule for a new child holds.
TEST(MdiFrameTest, RestoreMinimiseAndMaximise) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string places;
        std::string active;
    };
    // Two pairs of rows are best read together. Racer, opened maximised, goes back to normal while
    // Menu is open, and is maximised again once Menu is unloaded. After "restore:Racer", a new
    // Plain opens normal, because the active child is normal; with "activate:Backdrop" in between
    // it opens maximised, because the active child then is the maximised backdrop.
    const std::vector<Case> cases = {
        {"a child opened maximised restores to the default size",
         {"load:Backdrop", "load:Racer", "restore:Racer"},
         "Backdrop maximised full, Racer normal default",
         "Racer"},
        {"a child with a designed size restores to it",
         {"load:Backdrop", "load:Designed", "restore:Designed"},
         "Backdrop maximised full, Designed normal designed",
         "Designed"},
        {"the backdrop stays maximised behind a maximised child",
         {"load:Backdrop", "load:Racer"},
         "Backdrop maximised full, Racer maximised full",
         "Racer"},
        {"restored, maximised and minimised again: the backdrop stays as it is",
         {"load:Backdrop", "load:Racer", "restore:Racer", "maximise:Racer", "minimise:Racer"},
         "Backdrop maximised full, Racer minimised title bar",
         "Racer"},
        {"a minimised child comes back with a double-click",
         {"load:Backdrop", "load:Racer", "minimise:Racer", "doubleclick:Racer"},
         "Backdrop maximised full, Racer normal default",
         "Racer"},
        {"or with its control menu",
         {"load:Backdrop", "load:Racer", "minimise:Racer", "menurestore:Racer"},
         "Backdrop maximised full, Racer normal default",
         "Racer"},
        {"the backdrop fills the frame once a restored child is unloaded",
         {"load:Backdrop", "load:Racer", "restore:Racer", "unload:Racer"},
         "Backdrop maximised full",
         "Backdrop"},
        {"the backdrop cannot be restored or minimised",
         {"load:Backdrop", "restore:Backdrop", "minimise:Backdrop"},
         "Backdrop maximised full",
         "Backdrop"},
        {"a new child opens normal when the active one was restored",
         {"load:Backdrop", "load:Racer", "restore:Racer", "load:Plain"},
         "Backdrop maximised full, Racer normal default, Plain normal default",
         "Plain"},
        {"a new child opens normal over a fixed dialog border",
         {"load:Backdrop", "load:Racer", "load:Menu", "load:Plain"},
         "Backdrop maximised full, Racer normal default, Menu normal fixed, Plain normal default",
         "Plain"},
        {"a child maximised before a fixed dialog border is maximised again after it",
         {"load:Backdrop", "load:Racer", "load:Menu", "unload:Menu"},
         "Backdrop maximised full, Racer maximised full",
         "Racer"},
        {"activating the backdrop brings it to the front, maximised",
         {"load:Backdrop", "load:Plain", "activate:Backdrop"},
         "Backdrop maximised full, Plain normal default",
         "Backdrop"},
        {"a child maximised when the backdrop was activated is maximised again after it",
         {"load:Backdrop", "load:Racer", "activate:Backdrop", "activate:Racer"},
         "Backdrop maximised full, Racer maximised full",
         "Racer"},
        {"the backdrop goes back behind a child opened over it, maximised as it was",
         {"load:Backdrop", "load:Racer", "restore:Racer", "activate:Backdrop", "load:Plain"},
         "Backdrop maximised full, Racer normal default, Plain maximised full",
         "Plain"},
        {"the backdrop comes to the front over one that is always maximised",
         {"load:Backdrop", "load:Pinned", "activate:Backdrop"},
         "Backdrop maximised full, Pinned maximised full",
         "Backdrop"},
        {"and that one to the front again when it is activated",
         {"load:Backdrop", "load:Pinned", "activate:Backdrop", "activate:Pinned"},
         "Backdrop maximised full, Pinned maximised full",
         "Pinned"},
    };
    TestProgram test;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            FrameRig rig(test.program, c.steps);
            EXPECT_EQ(rig.Places(), c.places);
            EXPECT_EQ(rig.Active(), c.active);
            // The active child lies in front of every other child; the backdrop,
            // unless it is the active one, behind every other.
            const QObjectList& stack = rig.frame.Area().viewport()->children();
            const QMdiSubWindow* active = rig.frame.Area().currentSubWindow();
            const QMdiSubWindow* backdrop = FrameRig::Sub(rig.frame.Find<Backdrop>());
            for (QMdiSubWindow* sub : rig.frame.Area().subWindowList()) {
                if (active != nullptr) {
                    // Qt keeps sibling widgets in their parent's child list from back to front, so
                    // a larger index is nearer the front. The comparison allows equality because
                    // the loop also meets the active child itself.
                    EXPECT_LE(stack.indexOf(sub), stack.indexOf(active)) << c.name;
                }
                // When the backdrop is the active child, the check above already demands that it
                // lies in front, so this opposite rule must be left out.
                if (backdrop != nullptr && backdrop != active) {
                    EXPECT_LE(stack.indexOf(backdrop), stack.indexOf(sub)) << c.name;
                }
            }
        }
        SettleEvents();
    }
}

// A run-time error is caught where the program's own code is entered: in a
// start-up step (Program::Run) or in a handler connected through the program
// (Program::Connect), before any of Qt's code, whether Qt delivered the click or
// the program emitted the signal itself. Its message names the kind and the
// file, the windows go, and the exit status is not zero. A handler outside that
// boundary is caught and reported the same way by the application's last guard,
// which counts it.
TEST(ProgramTest, RunTimeErrorsAreReportedOnceAndEndTheProgram) {
    struct Case {
        const char* name;
        // Takes no arguments, so the same function can serve as a start-up step and as a slot for
        // clicked, whose bool is dropped.
        std::function<void()> fault;
        std::string message;
    };
    // The texts show how a message is built: the kind, the file, and a system reason in brackets
    // if one was given. The last row throws an int, which matches no exception class, so it has to
    // end in the general message.
    const std::vector<Case> cases = {
        {"missing file", [] { throw RuntimeError(ErrorKind::FileNotFound, "/games/horse.dat"); },
         "File not found: /games/horse.dat"},
        {"short file",
         [] { throw RuntimeError(ErrorKind::InputPastEndOfFile, "/games/speed.dat"); },
         "Input past end of file: /games/speed.dat"},
        {"unwritable file",
         [] {
             throw RuntimeError(ErrorKind::CannotOpenForWriting, "/games/horse.dat",
                                "Permission denied");
         },
         "File cannot be opened for writing: /games/horse.dat (Permission denied)"},
        {"a value in the files' code page",
         [] { throw TypeMismatchError("Horse Speed", "caf\xe9", "a number of seconds"); },
         "Horse Speed: \"caf\u00e9\" is not a number of seconds"},
        {"anything else", [] { throw 42; }, "Unexpected error"},
    };
    // The first three run inside the program's boundary and must leave the application's error
    // count alone; the last one is expected to raise it.
    enum class Entry { StartUpStep, ClickedHandler, EmittedHandler, HandlerOutsideTheBoundary };
    const std::vector<std::pair<Entry, const char*>> entries = {
        {Entry::StartUpStep, "a start-up step"},
        {Entry::ClickedHandler, "a handler connected through the program, clicked"},
        {Entry::EmittedHandler, "a handler connected through the program, emitted"},
        {Entry::HandlerOutsideTheBoundary, "a handler outside the boundary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [entry, entryName] : entries) {
            SCOPED_TRACE(entryName);
            // A program ends once and stays ended, so each pairing of fault and entry needs a new
            // one.
            TestProgram test;
            bool heardEnding = false;
            QObject::connect(&test.program, &Program::ending, [&] { heardEnding = true; });
            QWidget window;
            QPushButton button("Fail", &window);
            window.show();
            // The application object outlives this loop and its count keeps growing, so the test
            // works with the difference from here on.
            const int pastTheBoundary = testing::TheApplication().ErrorsPastTheBoundary();
            switch (entry) {
                case Entry::StartUpStep:
                    // Run reports by its result that the step failed; the exception itself must
                    // not come out of it.
                    EXPECT_FALSE(test.program.Run(c.fault));
                    break;
                case Entry::ClickedHandler:
                    test.program.Connect(&button, &QPushButton::clicked, &window, c.fault);
                    QTest::mouseClick(&button, Qt::LeftButton);
                    QTest::mouseClick(&button, Qt::LeftButton);  // fails again: reported no more
                    break;
                case Entry::EmittedHandler:
                    test.program.Connect(&button, &QPushButton::clicked, &window, c.fault);
                    // click() emits the signal within this call, with no event delivery in
                    // between, so an exception that escaped the handler would surface right here.
                    EXPECT_NO_THROW(button.click());
                    EXPECT_NO_THROW(button.click());  // fails again: reported no more
                    break;
                case Entry::HandlerOutsideTheBoundary:
                    // Connected with plain QObject::connect, which bypasses the program's wrapper:
                    // the exception leaves the handler and passes through Qt's code before it is
                    // caught.
                    QObject::connect(&button, &QPushButton::clicked, c.fault);
                    QTest::mouseClick(&button, Qt::LeftButton);
                    QTest::mouseClick(&button, Qt::LeftButton);
                    break;
            }
            const int caughtByTheLastGuard =
                testing::TheApplication().ErrorsPastTheBoundary() - pastTheBoundary;
            if (entry == Entry::HandlerOutsideTheBoundary) {
                // The exact number is left open, because the first failure has already ended the
                // program and hidden the window when the second click is sent.
                EXPECT_GT(caughtByTheLastGuard, 0);
            } else {
                EXPECT_EQ(caughtByTheLastGuard, 0);
            }
            // One message, although the handler cases click twice. It is an ASSERT because the
            // next line reads the first element.
            ASSERT_EQ(test.messages.size(), 1u);
            // toStdString() gives UTF-8, so for the code page row the single byte E9 must have
            // been converted to é, which takes two bytes here.
            EXPECT_EQ(test.messages[0].toStdString(), c.message);
            EXPECT_TRUE(test.program.Ending());
            EXPECT_NE(test.program.ExitStatus(), 0);
            EXPECT_TRUE(heardEnding);
            // In the start-up case the program was never handed this window, so ending has to find
            // the open windows by itself.
            EXPECT_FALSE(window.isVisible());
        }
    }
}

TEST(ProgramTest, EndingIsImmediateAndHappensOnce) {
    TestProgram test;
    int endings = 0;
    QObject::connect(&test.program, &Program::ending, [&] { ++endings; });
    QWidget window;
    window.show();
    // A step that does not throw gives true and ends nothing; the single ending counted below
    // comes from End.
    EXPECT_TRUE(test.program.Run([] {}));
    test.program.End(0);
    // Ignored, since the program has already ended: the status stays 0 and the signal is not sent
    // a second time.
    test.program.End(3);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(test.program.ExitStatus(), 0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(test.program.Exec(), 0);  // the loop does not even start
    // An ordinary end is not an error, so nothing is reported to the user.
    EXPECT_TRUE(test.messages.empty());
}

}  // namespace
}  // namespace tessaro
