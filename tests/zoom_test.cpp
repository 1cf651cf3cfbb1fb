// The view keys: Ctrl+Plus, Ctrl+Minus and Ctrl+0 zoom the active window's
// design (places, fonts and pictures together), Ctrl+F fits the race course to
// its window and keeps it fitted, and F11 shows the frame full screen. A race
// under zoom is the same race: only the drawing scales.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game_rig.h"
#include "info/frm_about.h"
#include "race/race_engine.h"
#include "setup/frm_setup.h"

namespace tessaro {
namespace {

using testing::GameRig;
using testing::SettleEvents;

void Press(GameRig& rig, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    SettleEvents();  // the frame's activation, before the key goes to the focus
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : rig.frame.get(), Qt::Key(key), modifiers);
    SettleEvents();
}

// Every control placed in twips, by name, with its twips place and the point
// size of its font.
struct Placed {
    TwipsRect twips;
    double points;
};
std::map<QString, Placed> PlacedControls(const QWidget& window) {
    std::map<QString, Placed> placed;
    for (const QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->objectName().isEmpty()) {
            placed[control->objectName()] = {TwipsGeometry(*control), control->font().pointSizeF()};
        }
    }
    return placed;
}

// Each control's pixels are its twips at the screen's DPI times the zoom, with
// edges rounded as everywhere else, and its font is the design's times the zoom.
void ExpectScaled(const QWidget& window, const std::map<QString, Placed>& design, double zoom) {
    const double perTwip = window.logicalDpiX() * zoom / kTwipsPerInch;
    const auto px = [perTwip](int twips) { return static_cast<int>(std::lround(twips * perTwip)); };
    for (const auto& [name, at] : design) {
        SCOPED_TRACE(name.toStdString());
        const auto* control = window.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(control, nullptr);
        const TwipsRect r = at.twips;
        EXPECT_EQ(TwipsGeometry(*control), r);
        EXPECT_EQ(control->geometry(),
                  QRect(px(r.left), px(r.top), px(r.left + r.width) - px(r.left),
                        px(r.top + r.height) - px(r.top)));
        EXPECT_NEAR(control->font().pointSizeF(), at.points * zoom, 0.01);
    }
}

TEST(ZoomTest, TheKeysStepTheRaceWindowsScaleAndTheRaceStaysTheSame) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        double zoom;
        bool race = false;  // also run a whole race at this zoom
    };
    const int in = Qt::Key_Plus;
    const int out = Qt::Key_Minus;
    const int reset = Qt::Key_0;
    const std::vector<Case> cases = {
        {"100 % to begin with", {}, 1.0},
        {"one step in", {in}, 1.25, true},
        {"Ctrl+= as Ctrl+Plus", {Qt::Key_Equal, Qt::Key_Equal}, 1.5},
        {"three steps in", {in, in, in}, 2.0, true},
        {"four steps in", {in, in, in, in}, 2.5},
        {"five steps in", {in, in, in, in, in}, 3.0},
        {"no further than the last step", {in, in, in, in, in, in, in}, 3.0, true},
        {"in and out", {in, in, out}, 1.25},
        {"no smaller than the design", {out, out}, 1.0},
        {"back to the design", {in, in, in, reset}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        rig.frame->show();
        rig.frame->activateWindow();
        Form1* form = rig.OpenRace();
        ASSERT_NE(form, nullptr);
        const std::map<QString, Placed> design = PlacedControls(*form);
        for (int key : c.keys) {
            Press(rig, key);
        }
        EXPECT_DOUBLE_EQ(form->Zoom(), c.zoom);
        ExpectScaled(*form, design, c.zoom);
        if (!c.race) {
            continue;
        }

        // A race at this zoom: the engine counts in twips, so the winner is
        // the one horse at or past the winning position, wherever the
        // pictures are drawn.
        std::vector<int> atFinish;  // twips, and pixels, as the winner is named
        std::vector<int> drawnAt;
        rig.test.whileOpen = [&](const QString& text) {
            if (text.startsWith("The winner is")) {
                for (int lane = 0; lane < kHorses; ++lane) {
                    atFinish.push_back(form->LaneLeft(lane));
                    drawnAt.push_back(ControlArray<QLabel>(form, "Image1")[lane]->x());
                }
            }
        };
        ControlNamed<QPushButton>(form, "Command1")->click();
        ASSERT_EQ(rig.test.messages.size(), 2u);
        ASSERT_EQ(atFinish.size(), std::size_t{kHorses});
        const int winner = rig.test.messages[1].mid(QString("The winner is  ").size()).toInt() - 1;
        const double perTwip = form->logicalDpiX() * c.zoom / kTwipsPerInch;
        for (int lane = 0; lane < kHorses; ++lane) {
            EXPECT_EQ(atFinish[lane] >= kWinningLeft, lane == winner) << "lane " << lane;
            EXPECT_EQ(drawnAt[lane], std::lround(atFinish[lane] * perTwip)) << "lane " << lane;
        }
        ExpectScaled(*form, design, c.zoom);  // back at the start, still at the zoom
    }
}

TEST(ZoomTest, FittingFollowsTheWindowUntilAnotherZoomIsChosen) {
    GameRig rig;
    rig.frame->show();
    rig.frame->activateWindow();
    Form1* form = rig.OpenRace();
    ASSERT_NE(form, nullptr);
    QMdiSubWindow* sub = GameRig::SubWindow(form);
    ASSERT_TRUE(sub->isMaximized());

    // The course reaches from the corner to the farthest a winner can run, and
    // down to the odds boxes.
    const double dpi = form->logicalDpiX();
    const double courseWidth = (kWinningLeft - 1 + kMoveUnit * kMoveUnits + 1440) * dpi / 1440;
    const double courseHeight = (7440 + 375) * dpi / 1440;
    const auto expectFitted = [&] {
        const double zoom = std::min(form->width() / courseWidth, form->height() / courseHeight);
        EXPECT_NEAR(form->Zoom(), zoom, 1e-9);
        // Everything is in sight, and the course touches one side.
        QRect used;
        for (const QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            used |= control->geometry();
        }
        EXPECT_TRUE(form->rect().contains(used)) << used.right() << "," << used.bottom();
        EXPECT_TRUE(std::lround(courseWidth * zoom) >= form->width() - 1 ||
                    std::lround(courseHeight * zoom) >= form->height() - 1);
    };

    struct Size {
        const char* name;
        QSize frame;
    };
    const std::vector<Size> sizes = {
        {"a TV", {1920, 1080}}, {"a laptop", {1280, 720}}, {"a narrow window", {700, 900}}};
    Press(rig, Qt::Key_F);
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        rig.frame->resize(s.frame);
        SettleEvents();
        expectFitted();
    }
    // A zoom key ends the fitting: the next resize keeps the zoom.
    rig.frame->resize(1280, 720);
    SettleEvents();
    Press(rig, Qt::Key_Plus);
    const double chosen = form->Zoom();
    EXPECT_GT(chosen, 1.0);
    rig.frame->resize(1920, 1080);
    SettleEvents();
    EXPECT_DOUBLE_EQ(form->Zoom(), chosen);
}

// At any zoom every control stays within reach: a window whose design no
// longer fits scrolls it, and each control that Tab reaches comes into view.
// Back at the design's size the window shows its design without scroll bars.
TEST(ZoomTest, WhatNoLongerFitsScrollsAndTabShowsEachControl) {
    struct Case {
        const char* name;
        const char* menu;
        int stepsIn;
        int tabStops;  // the window's tab order, once round
    };
    const std::vector<Case> cases = {
        {"the race window at 200 %", "mnuStart", 3, 9},
        {"the setup window at 300 %", "mnuSetUp", 5, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        rig.frame->resize(1280, 1024);
        rig.frame->show();
        rig.frame->activateWindow();
        ControlNamed<QAction>(rig.frame, c.menu)->trigger();
        MdiChild* child = rig.frame->CurrentChild();
        ASSERT_NE(child, nullptr);
        auto* area = qobject_cast<QScrollArea*>(GameRig::SubWindow(child)->widget());
        ASSERT_NE(area, nullptr);
        SettleEvents();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_EQ(child->size(), area->viewport()->size());

        for (int i = 0; i < c.stepsIn; ++i) {
            Press(rig, Qt::Key_Plus);
        }
        EXPECT_TRUE(area->horizontalScrollBar()->isVisible() ||
                    area->verticalScrollBar()->isVisible());
        QRect design;
        for (const QWidget* control : child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            design |= control->geometry();
        }
        EXPECT_TRUE(child->rect().contains(design)) << "the whole design can be scrolled to";
        for (int stop = 0; stop < c.tabStops; ++stop) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            SCOPED_TRACE(focus->objectName().toStdString());
            // Whole, or from its top left corner where it is larger than the area.
            const QRect view = area->viewport()->rect();
            const QRect shown(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
            const bool fits = shown.width() <= view.width() && shown.height() <= view.height();
            EXPECT_TRUE(fits ? view.contains(shown) : view.contains(shown.topLeft()))
                << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
                << " in " << area->viewport()->width() << "x" << area->viewport()->height();
            QTest::keyClick(focus, Qt::Key_Tab);
            SettleEvents();
        }

        Press(rig, Qt::Key_0);
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_EQ(child->size(), area->viewport()->size());
    }
}

TEST(ZoomTest, OtherWindowsAndTheFrame) {
    GameRig rig;
    rig.frame->show();
    rig.frame->activateWindow();
    ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
    auto* about = rig.frame->Find<frmAbout>();
    ASSERT_NE(about, nullptr);
    const QSize designed = about->size();

    // A window of fixed size grows with its design; the fit key has no course
    // to fit there and changes nothing.
    Press(rig, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(about->Zoom(), 1.25);
    EXPECT_NEAR(about->width(), designed.width() * 1.25, 1);
    EXPECT_NEAR(about->height(), designed.height() * 1.25, 1);
    EXPECT_GE(GameRig::SubWindow(about)->width(), about->width());
    Press(rig, Qt::Key_F);
    EXPECT_DOUBLE_EQ(about->Zoom(), 1.25);
    Press(rig, Qt::Key_0);
    EXPECT_EQ(about->size(), designed);

    // F11 shows the frame full screen and back, as it was.
    const Qt::WindowStates before = rig.frame->windowState();
    Press(rig, Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(rig.frame->windowState() & Qt::WindowFullScreen);
    Press(rig, Qt::Key_F11, Qt::NoModifier);
    EXPECT_EQ(rig.frame->windowState(), before);
}

}  // namespace
}  // namespace tessaro
