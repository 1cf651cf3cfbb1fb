// A window can be unloaded while a handler of its own is still running: from
// inside the handler's message box (a screen reader presses "Exit" while the box
// is up) or between the moves of a race. The window must outlive that handler,
// and be gone once it has returned.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "game_rig.h"
#include "info/frm_about.h"
#include "platform/ui/controls.h"
#include "race/form1.h"
#include "setup/frm_setup.h"

namespace tessaro {
namespace {

using testing::GameRig;
using testing::SettleEvents;

// A handler that runs an event loop of its own, and the window it belongs to.
struct Handler {
    const char* name;
    // Opens the window and readies it; returns it.
    std::function<MdiChild*(GameRig&)> open;
    // Runs the handler, as a click does.
    std::function<void(MdiChild&)> run;
    // The start of the message during which the unload arrives.
    QString during;
    // The unload arrives between two moves of the race rather than in the box.
    bool betweenMoves = false;
    // The window's own way out.
    std::function<void(MdiChild&)> exit;
};

// What arrives while the handler waits.
struct Arrival {
    const char* name;
    std::function<void(GameRig&, MdiChild&, const Handler&)> arrive;
    bool endsProgram;
};

TEST(UnloadInAHandlerTest, TheWindowOutlivesItsHandlerAndIsGoneAfterwards) {
    const std::vector<Handler> handlers = {
        {"setup: a horse speed that is refused",
         [](GameRig& rig) -> MdiChild* {
             ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
             auto* setup = rig.frame->Find<frmSetUp>();
             ControlNamed<QLineEdit>(setup, "Text3")->setText("fast");
             return setup;
         },
         [](MdiChild& w) {
             ControlNamed<QPushButton>(static_cast<frmSetUp&>(w), "Command1")->click();
         },
         "Horse Speed", false,
         [](MdiChild& w) {
             ControlNamed<QAction>(static_cast<frmSetUp&>(w), "mnuExit")->trigger();
         }},
        {"race: the last call for bets", [](GameRig& rig) -> MdiChild* { return rig.OpenRace(); },
         [](MdiChild& w) {
             ControlNamed<QPushButton>(static_cast<Form1&>(w), "Command1")->click();
         },
         "Last Call for Bets!", false,
         [](MdiChild& w) { ControlNamed<QAction>(static_cast<Form1&>(w), "mnuExit")->trigger(); }},
        {"race: between two moves", [](GameRig& rig) -> MdiChild* { return rig.OpenRace(); },
         [](MdiChild& w) {
             ControlNamed<QPushButton>(static_cast<Form1&>(w), "Command1")->click();
         },
         "Last Call for Bets!", true,
         [](MdiChild& w) { ControlNamed<QAction>(static_cast<Form1&>(w), "mnuExit")->trigger(); }},
        {"race: the winner's message", [](GameRig& rig) -> MdiChild* { return rig.OpenRace(); },
         [](MdiChild& w) {
             ControlNamed<QPushButton>(static_cast<Form1&>(w), "Command1")->click();
         },
         "The winner is", false,
         [](MdiChild& w) { ControlNamed<QAction>(static_cast<Form1&>(w), "mnuExit")->trigger(); }},
        {"About: system information unavailable",
         [](GameRig& rig) -> MdiChild* {
             ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
             return rig.frame->Find<frmAbout>();
         },
         [](MdiChild& w) {
             ControlNamed<QPushButton>(static_cast<frmAbout&>(w), "cmdSysInfo")->click();
         },
         "System Information Is Unavailable", false,
         [](MdiChild& w) {
             ControlNamed<QPushButton>(static_cast<frmAbout&>(w), "cmdOK")->click();
         }},
    };
    const std::vector<Arrival> arrivals = {
        {"the window's own exit", [](GameRig&, MdiChild& w, const Handler& h) { h.exit(w); },
         false},
        {"the frame's Exit",
         [](GameRig& rig, MdiChild&, const Handler&) {
             ControlNamed<QAction>(rig.frame, "mnuExit")->trigger();
         },
         true},
        {"the frame's close box: the program ends",
         [](GameRig& rig, MdiChild&, const Handler&) { rig.frame->close(); }, true},
    };

    for (const Handler& handler : handlers) {
        for (const Arrival& arrival : arrivals) {
            SCOPED_TRACE(std::string(handler.name) + ", then " + arrival.name);
            GameRig rig;
            QPointer<MdiChild> window = handler.open(rig);
            ASSERT_TRUE(window);

            bool arrived = false;
            bool aliveInHandler = false;
            const auto arrive = [&] {
                if (arrived || !window) {
                    return;
                }
                arrived = true;
                arrival.arrive(rig, *window, handler);
                // Whatever a nested loop would delete now goes here.
                SettleEvents();
                aliveInHandler = static_cast<bool>(window);
            };
            rig.test.whileOpen = [&](const QString& text) {
                if (!text.startsWith(handler.during)) {
                    return;
                }
                if (handler.betweenMoves) {
                    QTimer::singleShot(0, arrive);  // comes in through the race's own loop
                } else {
                    arrive();
                }
            };
            handler.run(*window);

            EXPECT_TRUE(arrived);
            EXPECT_TRUE(aliveInHandler) << "destroyed while its handler still ran";
            EXPECT_EQ(rig.test.program.Ending(), arrival.endsProgram);
            SettleEvents();
            if (!arrival.endsProgram) {
                EXPECT_FALSE(window) << "still there after its handler returned";
            }
            // The program's end destroys the frame with every window in it.
            rig.frame.reset();
            SettleEvents();
            EXPECT_FALSE(window);
        }
    }
}

}  // namespace
}  // namespace tessaro
