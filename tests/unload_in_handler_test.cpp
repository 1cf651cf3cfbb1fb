// A window can be unloaded while a handler of its own is still running: from
// inside the handler's message box (a screen reader presses "Exit" while the box
// is up) or between the moves of a race. The window must outlive that handler,
// and be gone once it has returned.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game_rig.h"
#include "platform/ui/controls.h"
#include "platform/ui/mdi_frame.h"

namespace tessaro {
namespace {

using testing::GameRig;
using testing::SettleEvents;

// A handler that runs an event loop of its own, and the window it belongs to.
struct Handler {
    const char* name;
    const char* menu;    // the frame's menu item that opens the window
    const char* window;  // the window's name
    const char* button;  // the button whose click runs the handler
    // The start of the message during which the unload arrives.
    QString during;
    // The unload arrives between two moves of the race rather than in the box.
    bool betweenMoves;
    // The window's own way out: a menu item or a button.
    const char* exit;
    // A text box of the window and what is typed in it before the click.
    std::pair<const char*, const char*> typed = {};
};

// Chooses the menu item, or clicks the button, of that name, as the user does.
void Choose(const QObject& window, const char* name) {
    if (auto* item = window.findChild<QAction*>(name)) {
        item->trigger();
    } else {
        ControlNamed<QPushButton>(window, name)->click();
    }
}

// Opens the handler's window from the frame's menu and readies it.
MdiChild* Open(GameRig& rig, const Handler& handler) {
    Choose(*rig.frame, handler.menu);
    auto* window = ControlNamed<MdiChild>(rig.frame, handler.window);
    if (const auto [box, text] = handler.typed; box != nullptr) {
        ControlNamed<QLineEdit>(window, box)->setText(text);
    }
    return window;
}

// What arrives while the handler waits.
struct Arrival {
    const char* name;
    std::function<void(GameRig&, MdiChild&, const Handler&)> arrive;
    bool endsProgram;
};

TEST(UnloadInAHandlerTest, TheWindowOutlivesItsHandlerAndIsGoneAfterwards) {
    // clang-format off
    const std::vector<Handler> handlers = {
        // name                                    menu        window      button        during                               between  exit       typed
        {"setup: a horse speed that is refused",  "mnuSetUp", "frmSetUp", "Command1",   "Horse Speed",                       false,   "mnuExit", {"Text3", "fast"}},
        {"race: the last call for bets",          "mnuStart", "Form1",    "Command1",   "Last Call for Bets!",               false,   "mnuExit"},
        {"race: between two moves",               "mnuStart", "Form1",    "Command1",   "Last Call for Bets!",               true,    "mnuExit"},
        {"race: the winner's message",            "mnuStart", "Form1",    "Command1",   "The winner is",                     false,   "mnuExit"},
        {"About: system information unavailable", "mnuabout", "frmAbout", "cmdSysInfo", "System Information Is Unavailable", false,   "cmdOK"},
    };
    // clang-format on
    const std::vector<Arrival> arrivals = {
        {"the window's own exit",
         [](GameRig&, MdiChild& w, const Handler& h) { Choose(w, h.exit); }, false},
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
            QPointer<MdiChild> window = Open(rig, handler);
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
            Choose(*window, handler.button);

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
