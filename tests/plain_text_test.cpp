// Text that comes from a file, a field or a path is shown as it is: markup in it
// neither changes how it looks nor loads or opens anything.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "game_rig.h"
#include "platform/system/errors.h"
#include "platform/ui/controls.h"
#include "platform/ui/program.h"
#include "race/form1.h"
#include "setup/frm_setup.h"

namespace tessaro {
namespace {

using testing::GameRig;

const std::vector<std::string> kMarkup = {
    "<b>bold</b>",
    "<h1>Heading</h1>",
    "<img src=x.png>",
    "<a href=\"file:///etc/hostname\">click</a>",
    "dirinj-<u>UNDER<img src=x.png>",
    "&amp; &lt;b&gt;",
};

// The message box on screen shows its text as plain text, whatever it holds.
TEST(PlainTextTest, TheMessageBoxShowsItsTextAsItIs) {
    // A test before may have ended the program, after which Qt's event loops
    // return at once: one turn of the main loop sets them going again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    for (const std::string& markup : kMarkup) {
        SCOPED_TRACE(markup);
        const QString text = QString::fromStdString("Horse Speed: \"" + markup + "\"");
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible()) {
                    box = shown;
                }
            }
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(label->text(), text);
            box->accept();
        });
        QtMessageBox().Show(text);
        EXPECT_TRUE(seen);
    }
}

// Markup through each way a text from outside reaches the screen: a field of
// the setup window, speed.dat at "Start Race", a folder's name in a file error,
// and the track name in the race window's caption. The text shown is the text
// given, and nothing is opened.
TEST(PlainTextTest, MarkupFromEveryWayInIsShownAsGiven) {
    for (const std::string& markup : kMarkup) {
        SCOPED_TRACE(markup);
        const std::string quoted = "\"" + markup + "\" is not a number of seconds";
        {
            GameRig rig;
            ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
            frmSetUp* setup = rig.frame->Find<frmSetUp>();
            ControlNamed<QLineEdit>(setup, "Text3")->setText(QString::fromStdString(markup));
            ControlNamed<QPushButton>(setup, "Command1")->click();
            ASSERT_EQ(rig.test.messages.size(), 1u);
            EXPECT_NE(rig.test.messages[0].toStdString().find(quoted), std::string::npos)
                << "the setup window's message";
            EXPECT_TRUE(rig.system.shell.opened.empty());
        }
        {
            GameRig rig(nullptr, /*load=*/false);
            rig.dir.Write("speed.dat", markup + "\r\n");
            ASSERT_TRUE(rig.Load());
            ControlNamed<QPushButton>(rig.OpenRace(), "Command1")->click();
            ASSERT_EQ(rig.test.messages.size(), 1u);
            EXPECT_NE(rig.test.messages[0].toStdString().find(quoted), std::string::npos)
                << "the message at Start Race";
            EXPECT_TRUE(rig.system.shell.opened.empty());
        }
        {
            const std::filesystem::path folder = std::filesystem::path("/games") / markup;
            const RuntimeError error(ErrorKind::FileNotFound, folder / "horse.dat");
            EXPECT_EQ(RunTimeErrorText(error).toStdString(),
                      "File not found: " + (folder / "horse.dat").string());
        }
        {
            GameRig rig(nullptr, /*load=*/false);
            rig.dir.Write("horse.dat",
                          "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n" + markup + "\r\n");
            ASSERT_TRUE(rig.Load());
            Form1* race = rig.OpenRace();
            EXPECT_EQ(race->windowTitle().toStdString(), markup);
            EXPECT_EQ(rig.frame->windowTitle().toStdString(), "Tessaro - [" + markup + "]");
        }
    }
}

}  // namespace
}  // namespace tessaro
