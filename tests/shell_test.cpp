#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <string>
#include <vector>

#include "design_table.h"
#include "game_rig.h"
#include "info/frm_about.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "race/form1.h"
#include "shell/frm_welcome.h"
#include "shell/mdi_form1.h"

namespace tessaro {
namespace {

using testing::ExpectMatchesDesign;
using testing::GameRig;
using testing::MenuBar;
using testing::SettleEvents;

// The start-up reads the settings, sets the application title and shows the
// frame with the welcome screen maximised inside it.
TEST(FrameTest, LoadReadsTheSettingsAndShowsTheWelcomeScreen) {
    QApplication::setApplicationName("before the frame");
    GameRig rig;
    EXPECT_FALSE(rig.test.program.Ending());
    EXPECT_EQ(rig.settings.Odds[7].Text(), "1\xbd");
    EXPECT_EQ(rig.settings.TrackName.Text(), "Caf\xe9 Downs");
    EXPECT_EQ(rig.settings.StepDelay.Text(), "0");
    EXPECT_EQ(QApplication::applicationName(), "Tessaro");
    // A maximised child adds its caption, as "Tessaro - [Welcome]".
    EXPECT_TRUE(rig.frame->windowTitle().startsWith("Tessaro"));
    EXPECT_TRUE(rig.frame->isVisible());
    EXPECT_EQ(MenuBar(*rig.frame), "Help Start SetUp About Exit");
    const frmWelcome* welcome = rig.frame->Find<frmWelcome>();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(rig.frame->CurrentChild(), welcome);
    EXPECT_TRUE(GameRig::SubWindow(const_cast<frmWelcome*>(welcome))->isMaximized());
    EXPECT_EQ(welcome->windowTitle(), "Welcome");
    EXPECT_EQ(ControlNamed<QLabel>(welcome, "Label5")->text(), "Version 1.0.0");
    EXPECT_TRUE(rig.test.messages.empty());
    // The program's own icon, not the toolkit's, on the frame and its children.
    for (const QWidget* window :
         {static_cast<const QWidget*>(rig.frame.get()),
          static_cast<const QWidget*>(GameRig::SubWindow(const_cast<frmWelcome*>(welcome)))}) {
        const QList<QSize> sizes = window->windowIcon().availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(128, 128)))
            << window->objectName().toStdString();
    }
}

// A settings file that is missing or too short stops the start-up with a
// message naming the error and the file; nothing of the frame is shown.
TEST(FrameTest, ABadSettingsFileStopsTheStartUp) {
    struct Case {
        const char* name;
        const char* file;
        const char* bytes;  // null: the file is missing
        const char* kind;
    };
    for (const Case& c : {
             Case{"no horse.dat", "horse.dat", nullptr, "File not found"},
             Case{"short horse.dat", "horse.dat", "4\r\n3\r\n", "Input past end of file"},
             Case{"no speed.dat", "speed.dat", nullptr, "File not found"},
             Case{"empty speed.dat", "speed.dat", "", "Input past end of file"},
         }) {
        SCOPED_TRACE(c.name);
        GameRig rig(nullptr, /*load=*/false);
        if (c.bytes == nullptr) {
            std::filesystem::remove(rig.dir / c.file);
        } else {
            rig.dir.Write(c.file, c.bytes);
        }
        EXPECT_FALSE(rig.Load());
        ASSERT_EQ(rig.test.messages.size(), 1u);
        const std::string message = rig.test.messages[0].toStdString();
        EXPECT_NE(message.find(c.kind), std::string::npos) << message;
        EXPECT_NE(message.find((rig.dir / c.file).string()), std::string::npos) << message;
        EXPECT_TRUE(rig.test.program.Ending());
        EXPECT_NE(rig.test.program.ExitStatus(), 0);
        EXPECT_FALSE(rig.frame->isVisible());
        EXPECT_EQ(rig.frame->Find<frmWelcome>(), nullptr);
    }
}

// The welcome screen as designed: its labels' places in twips, fonts and texts.
TEST(FrameTest, WelcomeScreenMatchesTheDesign) {
    using enum SystemColour;
    const QColor cyan(192, 255, 255);
    const auto font = [](double points) {
        return FontChoice{kMsSansSerif, points, kBold | kItalic};
    };
    const Qt::Alignment centre = Qt::AlignHCenter;
    const Qt::Alignment left = Qt::AlignLeft;
    GameRig rig;
    const frmWelcome* welcome = rig.frame->Find<frmWelcome>();
    ASSERT_NE(welcome, nullptr);
    // clang-format off
    ExpectMatchesDesign(*welcome, {
        {"Label3", {3240, 1560, 6495, 1215}, "Tessaro",                      font(48),    cyan, WindowText, centre},
        {"Label5", {4080, 4320, 4455,  495}, "Version 1.0.0",                font(22.5),  cyan, WindowText, centre},
        {"Label4", {3840, 5400, 5175,  495}, {},                             font(14.25), cyan, WindowText, left},
        {"Label1", {4320, 6720, 3735,  495}, "Orlevant Associates Software", font(14.25), cyan, ButtonText, left},
    });
    // clang-format on
    EXPECT_EQ(welcome->palette().color(QPalette::Window), QColor(192, 255, 255));
    EXPECT_DOUBLE_EQ(welcome->font().pointSizeF(), 20.25);
}

// Who opens and closes the welcome screen, and what the menu items do.
TEST(FrameTest, MenusAndTheWelcomeScreen) {
    GameRig rig;
    QPointer<frmWelcome> first = rig.frame->Find<frmWelcome>();

    // The race window's Exit leaves the welcome screen as it was.
    Form1* race = rig.OpenRace();
    ASSERT_NE(race, nullptr);
    ControlNamed<QAction>(race, "mnuExit")->trigger();
    SettleEvents();
    EXPECT_EQ(rig.frame->Find<Form1>(), nullptr);
    EXPECT_EQ(rig.frame->Find<frmWelcome>(), first.data());
    EXPECT_EQ(rig.frame->CurrentChild(), first.data());
    EXPECT_TRUE(GameRig::SubWindow(first)->isMaximized());
    EXPECT_EQ(MenuBar(*rig.frame), "Help Start SetUp About Exit");

    // "Start" while the race window is open behind the About box leaves both as
    // they are, and so does "About" while the box is active.
    race = rig.OpenRace();
    ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
    frmAbout* about = rig.frame->Find<frmAbout>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(MenuBar(*rig.frame), "Help Start SetUp About Exit");
    ControlNamed<QAction>(rig.frame, "mnuStart")->trigger();
    ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
    EXPECT_EQ(rig.frame->CurrentChild(), about);
    EXPECT_EQ(rig.frame->Find<frmAbout>(), about);
    EXPECT_EQ(rig.frame->Find<Form1>(), race);

    // The box put the welcome screen away; its "OK" brings a new one, its version
    // set again.
    SettleEvents();
    EXPECT_TRUE(first.isNull());
    QTest::mouseClick(ControlNamed<QPushButton>(about, "cmdOK"), Qt::LeftButton);
    SettleEvents();
    EXPECT_EQ(rig.frame->Find<frmAbout>(), nullptr);
    const frmWelcome* second = rig.frame->Find<frmWelcome>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ControlNamed<QLabel>(second, "Label5")->text(), "Version 1.0.0");
    EXPECT_EQ(rig.frame->CurrentChild(), second);

    // The frame's Exit ends the program at once.
    ControlNamed<QAction>(rig.frame, "mnuExit")->trigger();
    EXPECT_TRUE(rig.test.program.Ending());
    EXPECT_EQ(rig.test.program.ExitStatus(), 0);
    EXPECT_FALSE(rig.frame->isVisible());
}

}  // namespace
}  // namespace tessaro
