// The keyboard habits of a Windows multiple-document program, and the windows
// as a screen reader finds them: every window is announced by its caption.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "game_rig.h"
#include "info/frm_about.h"
#include "info/frm_help.h"
#include "platform/ui/controls.h"
#include "race/form1.h"
#include "setup/frm_setup.h"
#include "shell/frm_agree.h"
#include "shell/frm_welcome.h"

namespace tessaro {
namespace {

using testing::GameRig;
using testing::SettleEvents;
using testing::StartRig;

// Enter on the licence window presses the button that has the focus, and does
// nothing anywhere else; Esc does nothing at all.
TEST(KeyboardTest, EnterOnTheLicenceWindow) {
    // One row of the table: where the focus goes, which key is pressed and what must follow. The
    // focus is given as a function, not a pointer, because each row runs against a licence window
    // that does not exist until its own rig has started.
    struct Case {
        const char* name;
        std::function<QWidget*(frmAgree&)> focus;
        Qt::Key key;
        bool accepted;  // agree.dat says "yes" and the frame is open
        // With accepted and ended both false, the key must leave the licence window's question
        // open: no frame, and no end of the program.
        bool ended;
    };
    const std::vector<Case> cases = {
        {"Enter on Next > with the licence accepted",
         [](frmAgree& g) { return ControlNamed<QPushButton>(g, "Command1"); }, Qt::Key_Return, true,
         false},
        {"the keypad's Enter too",
         [](frmAgree& g) { return ControlNamed<QPushButton>(g, "Command1"); }, Qt::Key_Enter, true,
         false},
        {"Enter on Cancel", [](frmAgree& g) { return ControlNamed<QPushButton>(g, "Command2"); },
         Qt::Key_Return, false, true},
        {"Enter in the licence text",
         [](frmAgree& g) { return ControlNamed<QPlainTextEdit>(g, "Text1"); }, Qt::Key_Return,
         false, false},
        {"Esc in the licence text",
         [](frmAgree& g) { return ControlNamed<QPlainTextEdit>(g, "Text1"); }, Qt::Key_Escape,
         false, false},
        {"Esc on Next >", [](frmAgree& g) { return ControlNamed<QPushButton>(g, "Command1"); },
         Qt::Key_Escape, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row, since a row that accepts or cancels leaves no open question
        // for the next one.
        StartRig rig;
        ASSERT_TRUE(rig.Start());
        frmAgree* gate = rig.startup.Gate();
        ASSERT_NE(gate, nullptr);
        // The licence is accepted in every row before the key is sent, so the rows that expect
        // "no" also show that choosing the option stores nothing until the button is pressed.
        ControlNamed<QRadioButton>(gate, "Option1")->setChecked(true);
        QWidget* focus = c.focus(*gate);
        focus->setFocus();
        QTest::keyClick(focus, c.key);
        SettleEvents();
        // The three checks tell the outcomes apart. Cancel gives "no", no frame and Ending() true;
        // Enter in the licence text gives the same "no" and no frame, but Ending() false.
        EXPECT_EQ(rig.dir.Read("agree.dat"), c.accepted ? "yes\r\n" : "no\r\n");
        EXPECT_EQ(rig.startup.Frame() != nullptr, c.accepted);
        EXPECT_EQ(rig.test.program.Ending(), c.ended);
    }
}

// Enter on a focused button presses it in every window of the frame, and the
// designed default and cancel buttons keep their keys.
TEST(KeyboardTest, EnterPressesTheFocusedButton) {
    // Here the button function also opens the window that holds the button, and the pressed
    // function looks for the effect of the press in the rig, not in the button.
    struct Case {
        const char* name;
        std::function<QPushButton*(GameRig&)> button;
        Qt::Key key;
        std::function<bool(GameRig&)> pressed;
    };
    const auto openSetUp = [](GameRig& rig) {
        ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
        return rig.frame->Find<frmSetUp>();
    };
    const auto openAbout = [](GameRig& rig) {
        ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
        return rig.frame->Find<frmAbout>();
    };
    // Builds a check on the first message shown. The start is captured by value because the check
    // runs later, in the loop, when the argument is gone; the empty() test comes first because
    // front() needs an element.
    const auto said = [](const QString& start) {
        return [start](GameRig& rig) {
            return !rig.test.messages.empty() && rig.test.messages.front().startsWith(start);
        };
    };
    // The rows that capture by reference use openSetUp and openAbout, so those must outlive the
    // loop below.
    const std::vector<Case> cases = {
        {"File SetUp Information stores the entries",
         [&](GameRig& rig) {
             frmSetUp* setup = openSetUp(rig);
             ControlNamed<QLineEdit>(setup, "Text2")->setText("Enter Park");
             return ControlNamed<QPushButton>(setup, "Command1");
         },
         Qt::Key_Return,
         [](GameRig& rig) {
             // The file is searched, not compared whole, so its other entries don't matter; the
             // line end in the search text makes sure nothing follows the name on its line.
             return rig.dir.Read("horse.dat").find("Enter Park\r\n") != std::string::npos;
         }},
        {"Start Race calls the last bets",
         [](GameRig& rig) { return ControlNamed<QPushButton>(rig.OpenRace(), "Command1"); },
         Qt::Key_Return, said("Last Call for Bets!")},
        {"System Info... with the focus takes Enter from OK",
         [&](GameRig& rig) { return ControlNamed<QPushButton>(openAbout(rig), "cmdSysInfo"); },
         Qt::Key_Return, said("System Information Is Unavailable")},
        {"OK takes Enter as the default button",
         [&](GameRig& rig) { return ControlNamed<QPushButton>(openAbout(rig), "cmdOK"); },
         Qt::Key_Return, [](GameRig& rig) { return rig.frame->Find<frmAbout>() == nullptr; }},
        {"Esc still cancels the About box from System Info...",
         [&](GameRig& rig) { return ControlNamed<QPushButton>(openAbout(rig), "cmdSysInfo"); },
         Qt::Key_Escape,
         [](GameRig& rig) {
             // Both halves are needed: the box has gone, and no message came, so Esc did not press
             // the focused button on the way.
             return rig.frame->Find<frmAbout>() == nullptr && rig.test.messages.empty();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        QPushButton* button = c.button(rig);
        ASSERT_NE(button, nullptr);
        button->setFocus();
        QTest::keyClick(button, c.key);
        SettleEvents();
        // The button may have gone with its window by now, as in the OK row, so the check gets the
        // rig alone.
        EXPECT_TRUE(c.pressed(rig));
    }
}

// Ctrl+F4 closes the active child when it has a close box; Ctrl+F6 goes round
// the open children, the welcome screen among them.
TEST(KeyboardTest, CtrlF4AndCtrlF6) {
    GameRig rig;
    rig.frame->show();
    rig.frame->activateWindow();
    const auto press = [&](Qt::Key key) {
        // The focus is looked up afresh at each press because it moves with the active child; the
        // frame takes the key when no widget has the focus.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : rig.frame.get(), key, Qt::ControlModifier);
        SettleEvents();
    };
    // With no child open this gives an empty string, so a comparison fails instead of reading a
    // null pointer.
    const auto active = [&] {
        const MdiChild* child = rig.frame->CurrentChild();
        return child != nullptr ? child->objectName().toStdString() : std::string();
    };

    press(Qt::Key_F4);
    EXPECT_NE(rig.frame->Find<frmWelcome>(), nullptr) << "the welcome screen has no close box";

    // The order of opening fixes the round expected below. The frame's mnuHelp opens frmhelp,
    // while the mnuhelp of the setup window opens frmHelp1, so frmSetUp must be open first.
    ControlNamed<QAction>(rig.frame, "mnuHelp")->trigger();
    ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
    ControlNamed<QAction>(rig.frame->Find<frmSetUp>(), "mnuhelp")->trigger();
    ASSERT_EQ(active(), "frmHelp1");
    press(Qt::Key_F4);
    EXPECT_EQ(active(), "frmHelp1") << "the setup help has no close box";

    std::vector<std::string> round;
    // Four presses for four children: from frmHelp1, the last opened, the first press wraps to
    // frmWelcome and the fourth comes back to frmHelp1.
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_F6);
        round.push_back(active());
    }
    EXPECT_EQ(round, (std::vector<std::string>{"frmWelcome", "frmhelp", "frmSetUp", "frmHelp1"}));

    // Two more steps, frmHelp1 to frmWelcome to frmhelp, reach a child that Ctrl+F4 can close.
    press(Qt::Key_F6);
    press(Qt::Key_F6);
    ASSERT_EQ(active(), "frmhelp");
    press(Qt::Key_F4);
    EXPECT_EQ(rig.frame->Find<frmhelp>(), nullptr);
    EXPECT_NE(rig.frame->Find<frmHelp1>(), nullptr);
}

// Each window reaches a screen reader as a window or a dialog named by its
// caption, so it is announced as it opens.
TEST(ScreenReaderTest, EveryWindowIsAnnouncedByItsCaption) {
    const auto role = [](QWidget* window) {
        // A null interface becomes NoRole here and an empty name below, so a window without one
        // fails its check and does not crash the test.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
        return face != nullptr ? face->role() : QAccessible::NoRole;
    };
    const auto name = [](QWidget* window) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
        return face != nullptr ? face->text(QAccessible::Name).toStdString() : std::string();
    };

    StartRig start;
    ASSERT_TRUE(start.Start());
    EXPECT_EQ(role(start.startup.Gate()), QAccessible::Dialog);
    EXPECT_EQ(name(start.startup.Gate()), "License");

    GameRig rig;
    EXPECT_EQ(role(rig.frame.get()), QAccessible::Window);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // allows a child's caption after it.
    EXPECT_EQ(name(rig.frame.get()).rfind("Tessaro", 0), 0u);
    ControlNamed<QAction>(rig.frame, "mnuHelp")->trigger();
    ControlNamed<QAction>(rig.frame, "mnuStart")->trigger();
    ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
    ControlNamed<QAction>(rig.frame->Find<frmSetUp>(), "mnuhelp")->trigger();
    // The subwindow is what gets asked for its role and name, while the expected name comes from
    // the caption of the MdiChild inside it.
    for (QMdiSubWindow* sub : rig.frame->Area().subWindowList()) {
        SCOPED_TRACE(sub->findChild<MdiChild*>()->objectName().toStdString());
        EXPECT_EQ(role(sub), QAccessible::Window);
        EXPECT_EQ(name(sub), sub->findChild<MdiChild*>()->windowTitle().toStdString());
    }
    rig.frame->Area().setActiveSubWindow(GameRig::SubWindow(rig.frame->Find<frmWelcome>()));
    ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
    // The About box opens after the loop has run, so it is checked by itself.
    QMdiSubWindow* about = GameRig::SubWindow(rig.frame->Find<frmAbout>());
    EXPECT_EQ(role(about), QAccessible::Window);
    EXPECT_EQ(name(about), "About Tessaro");
}

}  // namespace
}  // namespace tessaro
