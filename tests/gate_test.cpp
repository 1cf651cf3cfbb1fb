// The licence gate: which agree.dat holds the program at the gate, the window as
// designed, what each way out of it does to the program and to agree.dat, and
// the failures that end the program before the frame opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "design_table.h"
#include "game_rig.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "shell/frm_agree.h"
#include "shell/mdi_form1.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using testing::ExpectMatchesDesign;
using testing::SettleEvents;
using testing::StartRig;

// The start goes to the gate for "no" alone; for anything else the gate is
// never made and the frame opens with the welcome screen.
TEST(GateTest, OnlyNoHoldsTheProgramAtTheGate) {
    struct Case {
        const char* agree;
        bool gate;
    };
    for (const Case& c : {Case{"no\r\n", true}, Case{"\"no\",later\r\n", true},
                          Case{"\xEF\xBB\xBFno\r\n", true},  // an editor's byte order mark
                          Case{"yes\r\n", false}, Case{"No\r\n", false}, Case{"\r\n", false}}) {
        SCOPED_TRACE(c.agree);
        StartRig rig(c.agree);
        ASSERT_TRUE(rig.Start());
        EXPECT_EQ(rig.startup.Gate() != nullptr, c.gate);
        EXPECT_EQ(rig.startup.Frame() != nullptr, !c.gate);
        if (c.gate) {
            EXPECT_TRUE(rig.startup.Gate()->isVisible());
            EXPECT_TRUE(rig.settings.TrackName.Text().empty()) << "settings read before the gate";
        } else {
            EXPECT_TRUE(rig.startup.Frame()->isVisible());
            EXPECT_EQ(rig.settings.TrackName.Text(), "Caf\xe9 Downs");
        }
        EXPECT_EQ(rig.dir.Read("agree.dat"), c.agree);
        EXPECT_TRUE(rig.test.messages.empty());
    }
}

// The window as designed: a top-level dialog of fixed size with a close box but
// no minimise or maximise box, which no window manager keeps minimised or
// maximised, centred, its controls where the design puts them, no option
// selected, no default or cancel button, the focus and caret at the start of
// the licence text.
TEST(GateTest, TheWindowMatchesTheDesign) {
    StartRig rig("no\r\n", "Line one\r\nLine two\rLine three\nstill three");
    ASSERT_TRUE(rig.Start());
    frmAgree* gate = rig.startup.Gate();
    ASSERT_NE(gate, nullptr);

    EXPECT_EQ(gate->windowTitle(), "License");
    EXPECT_EQ(gate->parentWidget(), nullptr);
    const Qt::WindowFlags flags = gate->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(gate->windowType(), Qt::Dialog);
    EXPECT_EQ(gate->size(), TwipsSize(*gate, 9420, 8490));
    EXPECT_EQ(gate->minimumSize(), gate->maximumSize()) << "a window manager offers no maximise";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((gate->frameGeometry().center() - screen.center()).manhattanLength(), 1);
    EXPECT_EQ(gate->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Active, QPalette::Button));

    const std::string band =
        std::string(40, ' ') + "You must read the License Agreement in order to continue.";
    const FontChoice plain = kDefaultFont;
    // clang-format off
    ExpectMatchesDesign(*gate, {
        {"Text1",    {1200, 1440, 7095, 4695},  {},                                       plain},
        {"Option1",  {3480, 6360, 2655, 255},   "I accept terms of the  License.",        plain},
        {"Option2",  {3480, 6720, 3255, 255},   "I do not accept terms of the  License.", plain},
        {"Command1", {2640, 7200, 1815, 615},   "Next >",                                 plain},
        {"Label1",   {2400, 240, 3855, 495},    "Software License Agreement",             FontChoice{kMsSansSerif, 12, kBold}},
        {"Command2", {4920, 7200, 1575, 615},   "Cancel",                                 plain},
        {"Label2",   {-1200, 720, 11895, 375},  band,                                     FontChoice{kMsSansSerif, 9.75, kBold}},
    });
    // clang-format on
    // The band runs past both edges of the client area, in the title text colour.
    EXPECT_LT(ControlNamed<QLabel>(gate, "Label2")->geometry().left(), 0);
    EXPECT_GT(ControlNamed<QLabel>(gate, "Label2")->geometry().right(), gate->width());
    EXPECT_EQ(ControlNamed<QLabel>(gate, "Label2")->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Active, QPalette::HighlightedText));

    // The focus order, and neither option nor any button preselected.
    QWidget* focus = ControlNamed<QPlainTextEdit>(gate, "Text1");
    for (QWidget* next : {static_cast<QWidget*>(ControlNamed<QRadioButton>(gate, "Option1")),
                          static_cast<QWidget*>(ControlNamed<QRadioButton>(gate, "Option2")),
                          static_cast<QWidget*>(ControlNamed<QPushButton>(gate, "Command1")),
                          static_cast<QWidget*>(ControlNamed<QPushButton>(gate, "Command2"))}) {
        focus = focus->nextInFocusChain();
        while (!(focus->focusPolicy() & Qt::TabFocus)) {
            focus = focus->nextInFocusChain();
        }
        EXPECT_EQ(focus, next);
    }
    EXPECT_EQ(gate->focusWidget(), ControlNamed<QPlainTextEdit>(gate, "Text1"));
    EXPECT_FALSE(ControlNamed<QRadioButton>(gate, "Option1")->isChecked());
    EXPECT_FALSE(ControlNamed<QRadioButton>(gate, "Option2")->isChecked());
    // Neither is the default button: Enter does nothing unless a button has the
    // focus (the keyboard tests press them).
    EXPECT_FALSE(ControlNamed<QPushButton>(gate, "Command1")->isDefault());
    EXPECT_FALSE(ControlNamed<QPushButton>(gate, "Command2")->isDefault());

    // Every line ends in a line break; the lone LF stays inside its line.
    EXPECT_EQ(ControlNamed<QPlainTextEdit>(gate, "Text1")->toPlainText(),
              "Line one\nLine two\nLine three\nstill three\n");
    EXPECT_EQ(ControlNamed<QPlainTextEdit>(gate, "Text1")->textCursor().position(), 0);
    EXPECT_FALSE(ControlNamed<QPlainTextEdit>(gate, "Text1")->isReadOnly());
    EXPECT_EQ(ControlNamed<QPlainTextEdit>(gate, "Text1")->accessibleName(), "License text");
    EXPECT_EQ(ControlNamed<QPlainTextEdit>(gate, "Text1")->verticalScrollBarPolicy(),
              Qt::ScrollBarAlwaysOn);

    // A resize asked for changes neither the window nor any control.
    const QSize designed = gate->size();
    gate->resize(gate->width() + 200, gate->height() + 100);
    EXPECT_EQ(gate->size(), designed);
    EXPECT_EQ(TwipsGeometry(*ControlNamed<QPushButton>(gate, "Command2")),
              (TwipsRect{4920, 7200, 1575, 615}));
    EXPECT_EQ(
        ControlNamed<QPushButton>(gate, "Command2")->pos(),
        QPoint(TwipsToPixels(4920, gate->logicalDpiX()), TwipsToPixels(7200, gate->logicalDpiY())));
}

// A window manager that minimises or maximises the window all the same gets it
// straight back as it was: the program's only window never leaves the screen.
TEST(GateTest, MinimisedOrMaximisedTheWindowComesStraightBack) {
    for (const auto& [what, change] : std::vector<std::pair<const char*, void (QWidget::*)()>>{
             {"minimised", &QWidget::showMinimized}, {"maximised", &QWidget::showMaximized}}) {
        SCOPED_TRACE(what);
        StartRig rig("no\r\n", "Text");
        ASSERT_TRUE(rig.Start());
        frmAgree* gate = rig.startup.Gate();
        ASSERT_NE(gate, nullptr);
        const QSize designed = gate->size();
        (gate->*change)();
        SettleEvents();
        EXPECT_EQ(gate->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), 0);
        EXPECT_TRUE(gate->isVisible());
        EXPECT_EQ(gate->size(), designed);
        EXPECT_FALSE(rig.test.program.Ending());
    }
}

// An empty license.txt is no error: the gate shows an empty text and works.
TEST(GateTest, AnEmptyLicenseShowsAnEmptyText) {
    StartRig rig("no\r\n", "");
    ASSERT_TRUE(rig.Start());
    ASSERT_NE(rig.startup.Gate(), nullptr);
    EXPECT_EQ(ControlNamed<QPlainTextEdit>(rig.startup.Gate(), "Text1")->toPlainText(), "");
    ControlNamed<QRadioButton>(rig.startup.Gate(), "Option1")->click();
    ControlNamed<QPushButton>(rig.startup.Gate(), "Command1")->click();
    EXPECT_NE(rig.startup.Frame(), nullptr);
}

// Each way out of the gate: only "Next >" with "I accept" selected at the
// moment of the click writes "yes" and opens the frame; every other way ends
// the program at once and leaves agree.dat as it was.
TEST(GateTest, EachWayOutOfTheGate) {
    struct Case {
        const char* name;
        std::function<void(frmAgree&)> act;
        bool accepted;
    };
    const auto select = [](std::vector<int> options, bool next) {
        return [options, next](frmAgree& gate) {
            for (int option : options) {
                (option == 1 ? ControlNamed<QRadioButton>(gate, "Option1")
                             : ControlNamed<QRadioButton>(gate, "Option2"))
                    ->click();
            }
            (next ? ControlNamed<QPushButton>(gate, "Command1")
                  : ControlNamed<QPushButton>(gate, "Command2"))
                ->click();
        };
    };
    const std::vector<Case> cases = {
        {"accept, Next", select({1}, true), true},
        {"decline then accept, Next", select({2, 1}, true), true},
        {"nothing selected, Next", select({}, true), false},
        {"decline, Next", select({2}, true), false},
        {"accept then decline, Next", select({1, 2}, true), false},
        {"accept, Cancel", select({1}, false), false},
        {"close box", [](frmAgree& gate) { gate.close(); }, false},
        {"accept, close box",
         [](frmAgree& gate) {
             ControlNamed<QRadioButton>(gate, "Option1")->click();
             gate.close();
         },
         false},
        {"accept, Enter and Esc in the text",
         [](frmAgree& gate) {
             ControlNamed<QRadioButton>(gate, "Option1")->click();
             QTest::keyClick(ControlNamed<QPlainTextEdit>(gate, "Text1"), Qt::Key_Return);
             QTest::keyClick(ControlNamed<QPlainTextEdit>(gate, "Text1"), Qt::Key_Escape);
             // Neither key is a button: the program still waits at the gate.
             EXPECT_TRUE(gate.isVisible());
             ControlNamed<QPushButton>(gate, "Command2")->click();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRig rig("no\r\nmore\r\n");
        ASSERT_TRUE(rig.Start());
        QPointer<frmAgree> gate = rig.startup.Gate();
        ASSERT_NE(gate, nullptr);

        c.act(*gate);
        SettleEvents();

        EXPECT_TRUE(gate.isNull() == c.accepted) << "the gate is destroyed once accepted";
        EXPECT_TRUE(gate.isNull() || !gate->isVisible());
        EXPECT_EQ(rig.test.program.Ending(), !c.accepted);
        EXPECT_EQ(rig.test.program.ExitStatus(), 0);
        EXPECT_EQ(rig.dir.Read("agree.dat"), c.accepted ? "yes\r\n" : "no\r\nmore\r\n");
        EXPECT_EQ(rig.startup.Frame() != nullptr, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(rig.startup.Frame()->isVisible());
            EXPECT_EQ(rig.settings.TrackName.Text(), "Caf\xe9 Downs");
        }
        EXPECT_TRUE(rig.test.messages.empty());
    }
}

// The failures of the gate: each names its kind and file, ends the program with
// a failure status and shows no window; agree.dat keeps what it held, except
// that a frame failing after acceptance finds "yes" already written.
TEST(GateTest, FailuresEndTheProgramBeforeAnyWindow) {
    struct Case {
        const char* name;
        std::function<void(StartRig&)> arrange;
        bool clickAccept;        // the failure comes after accepting the licence
        std::string message;     // "$DIR" stands for the folder
        const char* agreeAfter;  // null: no agree.dat
    };
    const std::vector<Case> cases = {
        {"agree.dat missing", [](StartRig& rig) { fs::remove(rig.dir / "agree.dat"); }, false,
         "File not found: $DIR/agree.dat", nullptr},
        {"agree.dat empty", [](StartRig& rig) { rig.dir.Write("agree.dat", ""); }, false,
         "Input past end of file: $DIR/agree.dat", ""},
        {"license.txt missing", [](StartRig& rig) { fs::remove(rig.dir / "license.txt"); }, false,
         "File not found: $DIR/license.txt", "no\r\n"},
        {"agree.dat read-only",
         [](StartRig& rig) {
             fs::permissions(rig.dir / "agree.dat", fs::perms::owner_read | fs::perms::group_read);
         },
         true, "File cannot be opened for writing: $DIR/agree.dat (the file is read-only)",
         "no\r\n"},
        {"horse.dat missing after acceptance",
         [](StartRig& rig) { fs::remove(rig.dir / "horse.dat"); }, true,
         "File not found: $DIR/horse.dat", "yes\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRig rig;
        c.arrange(rig);
        if (c.clickAccept) {
            ASSERT_TRUE(rig.Start());
            ASSERT_NE(rig.startup.Gate(), nullptr);
            ControlNamed<QRadioButton>(rig.startup.Gate(), "Option1")->click();
            // A real click: the error travels through the event handler's boundary.
            QTest::mouseClick(ControlNamed<QPushButton>(rig.startup.Gate(), "Command1"),
                              Qt::LeftButton);
        } else {
            EXPECT_FALSE(rig.Start());
            EXPECT_EQ(rig.startup.Gate(), nullptr);
        }
        SettleEvents();

        std::string expected = c.message;
        expected.replace(expected.find("$DIR/"), 5, (rig.dir.path() / "").string());
        ASSERT_EQ(rig.test.messages.size(), 1u);
        EXPECT_EQ(rig.test.messages[0].toStdString(), expected);
        EXPECT_TRUE(rig.test.program.Ending());
        EXPECT_NE(rig.test.program.ExitStatus(), 0);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
        }
        if (c.agreeAfter == nullptr) {
            EXPECT_FALSE(fs::exists(rig.dir / "agree.dat"));
        } else {
            EXPECT_EQ(rig.dir.Read("agree.dat"), c.agreeAfter);
        }
    }
}

}  // namespace
}  // namespace tessaro
