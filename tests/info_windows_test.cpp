// The help windows and the About box: their texts and layout as designed, the
// links that hand exactly their caption to the shell, who may close which
// window, the About box's way back to the welcome screen, and its system
// information button.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "design_table.h"
#include "game_rig.h"
#include "info/frm_about.h"
#include "info/frm_help.h"
#include "info/publisher.h"
#include "info/system_information.h"
#include "platform/ui/colours.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "race/form1.h"
#include "setup/frm_setup.h"
#include "shell/frm_welcome.h"

namespace tessaro {
namespace {

using testing::ExpectMatchesDesign;
using testing::GameRig;
using testing::MenuBar;
using testing::SettleEvents;

// A link label: it keeps its designed place, sizes itself to its address on one
// line, and shows it blue and underlined.
void ExpectLink(const QLabel& link, const std::string& address, int left, int top) {
    // Text, place and look are compared with the design, but the size is not: it follows from the
    // font and the address. Font size and weight are left to the caller.
    EXPECT_EQ(link.text().toStdString(), address);
    EXPECT_EQ(TwipsGeometry(link).left, left);
    EXPECT_EQ(TwipsGeometry(link).top, top);
    EXPECT_FALSE(link.wordWrap());
    // Being exactly as large as its hint means the label was fitted to its present text; a
    // designed width left in place would fail here.
    EXPECT_EQ(link.size(), link.sizeHint());
    EXPECT_GE(link.width(), QFontMetrics(link.font()).horizontalAdvance(link.text()));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), kBlue);
    EXPECT_TRUE(link.font().underline());
}

const std::string kHost = kPublisherWebHost;
constexpr FontChoice kHelpFont{kMsSansSerif, 12, kBold};
constexpr FontChoice kPublisherFont{kMsSansSerif, 12, kBold | kItalic};

TEST(HelpWindowTest, TheGeneralHelpWindowMatchesTheDesign) {
    GameRig rig;
    // The window is opened the way a user does it, through the frame's menu action, and then
    // looked up by its type among the frame's children.
    ControlNamed<QAction>(rig.frame, "mnuHelp")->trigger();
    frmhelp* help = rig.frame->Find<frmhelp>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Help 1 -- General Information");
    EXPECT_TRUE(GameRig::SubWindow(help)->isMaximized());
    EXPECT_EQ(rig.frame->CurrentChild(), help);
    EXPECT_EQ(MenuBar(*rig.frame), "Exit");
    EXPECT_EQ(help->font(), MakeFont(kHelpFont));
    EXPECT_EQ(help->palette().color(QPalette::Window), kWhite);

    using enum SystemColour;
    // clang-format off
    ExpectMatchesDesign(*help, {
        {"Label1", { 720,  360, 7455, 255}, "", kHelpFont, kWhite, ButtonText},
        {"Label3", { 720, 1200, 4215, 375}, "2. Other software is available at:  ", kHelpFont, kWhite, ButtonText},
        {"Label4", { 720, 1800, 8055, 375}, "3. This program was designed by Orlevant Associates", kHelpFont, kWhite, ButtonText},
        {"Label5", { 720, 2400, 5415, 255}, "4. Direct all questions to:", kHelpFont, kWhite, ButtonText},
        {"Label6", {2040, 3480, 4215, 255}, "Orlevant Associates", kPublisherFont, kWhite, ButtonText},
        {"Label7", {2040, 3840, 3015, 495}, kPublisherStreet, kPublisherFont, kWhite, ButtonText},
        {"Label8", {2040, 4200, 1575, 375}, kPublisherCity, kPublisherFont, kWhite, ButtonText},
        {"Label9", {2040, 4560, 1935, 375}, kPublisherTelephone, kPublisherFont, kWhite, ButtonText},
    });
    // clang-format on
    ExpectLink(*ControlNamed<QLabel>(help, "lblLink"), "http://" + kHost + "/orlevant/educat.php",
               4920, 1200);
    // The background is resolved from a system colour against a default palette, the same way the
    // expected value must be built whatever colours the running platform has.
    EXPECT_EQ(ControlNamed<QLabel>(help, "lblLink")->palette().color(QPalette::Window),
              Resolve(SystemColour::ActiveTitleText, QPalette()));
    // ExpectLink does not look at size or weight, so the 12 point bold of the help font is checked
    // here.
    EXPECT_DOUBLE_EQ(ControlNamed<QLabel>(help, "lblLink")->font().pointSizeF(), 12);
    EXPECT_TRUE(ControlNamed<QLabel>(help, "lblLink")->font().bold());
}

// The table of sample speeds, lined up by blanks: each row as written here.
const QString kSampleSpeeds =
    "4. Sample Speeds:\r\n"
    "\r\n"
    "     Computer Speed         Horse Speed      Approx.Time\r\n"
    "\r\n"
    "               0.5 GHz                .05                  1.25 min\r\n"
    "               2.0 GHz                .05                   0.25 min\r\n"
    "               2.0 GHz                .045                  1.00 min";

TEST(HelpWindowTest, TheSetupHelpWindowMatchesTheDesign) {
    GameRig rig;
    // The setup window has to be loaded first, because this mnuhelp action belongs to it and not
    // to the frame, whose own action is mnuHelp.
    ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
    ControlNamed<QAction>(rig.frame->Find<frmSetUp>(), "mnuhelp")->trigger();
    frmHelp1* help = rig.frame->Find<frmHelp1>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Help 1 -- General Information");
    EXPECT_TRUE(GameRig::SubWindow(help)->isMaximized());
    EXPECT_EQ(rig.frame->CurrentChild(), help);
    EXPECT_EQ(MenuBar(*rig.frame), "Exit");
    EXPECT_EQ(help->font(), MakeFont(kHelpFont));

    using enum SystemColour;
    const std::string label2 =
        "1. You may set the odds for any values you like. We suggest you use  4,3,2,2,1,1,1,1,1. "
        "The odds for payoff are generated randomly while the horses are running.";
    const std::string label3 =
        "2.You may select any name for your track.The default name is Our Race Track.";
    const std::string label4 =
        "3. The speed of the horse race is determined by the speed of the computer used. You "
        "should try to select a speed which will run the horse race for one minute.";
    // The publisher's block moves down by as much as the table grew past it.
    const TwipsRect table5 = TwipsGeometry(*ControlNamed<QLabel>(help, "Label5"));
    // 6720 is the designed top of Label6, the first line of the block. A table 1815 twips high
    // ends at 4800 + 1815 = 6615, so the shift is 0; one 2100 high ends at 6900, so the shift is
    // 180 and Label6 is expected at 6900. The maximum with 0 keeps the block from moving up when
    // the table is short.
    const int shift = std::max(0, table5.top + table5.height - 6720);
    // clang-format off
    ExpectMatchesDesign(*help, {
        {"Label10", {3960,  480, 2895, 615}, "SetUp Help", FontChoice{kMsSansSerif, 13.5, kBold}, kWhite, ButtonText},
        {"Label2",  {1560, 1440, 8415, 975}, label2, kHelpFont, kWhite, ButtonText},
        {"Label3",  {1560, 2640, 8535, 735}, label3, kHelpFont, kWhite, ButtonText},
        {"Label4",  {1560, 3600, 9375, 855}, label4, kHelpFont, kWhite, ButtonText},
        {"Label6",  {2880, 6720 + shift, 4215, 255}, "Orlevant Associates", kPublisherFont, kWhite, ButtonText},
        {"Label7",  {2880, 7080 + shift, 2175, 255}, kPublisherStreet, kPublisherFont, kWhite, ButtonText},
        {"Label8",  {3600, 7560 + shift, 2655, 375}, kPublisherCity, kPublisherFont, kWhite, ButtonText},
    });
    // clang-format on
    EXPECT_EQ(ControlNamed<QLabel>(help, "Label10")->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);

    // The telephone line stands at the street's left edge, below the city line.
    EXPECT_EQ(ControlNamed<QLabel>(help, "Label9")->text().toStdString(), kPublisherTelephone);
    // Label9 is left out of the table above because its top is not a fixed number: its left edge
    // is exact, and its top is checked against the city line.
    EXPECT_EQ(TwipsGeometry(*ControlNamed<QLabel>(help, "Label9")).left, 2880);
    // This is a lower limit, so it holds for whatever shift the table caused. QRect::bottom() is
    // the last row of the label, y + height - 1.
    EXPECT_GE(ControlNamed<QLabel>(help, "Label9")->y(),
              ControlNamed<QLabel>(help, "Label8")->geometry().bottom());

    // The table: set whole, no row wraps, and no row is cut off.
    const QLabel& table = *ControlNamed<QLabel>(help, "Label5");
    // The whole string is compared, blanks and line ends included, since the blanks are what line
    // the columns up.
    EXPECT_EQ(table.text(), kSampleSpeeds);
    const TwipsRect place = TwipsGeometry(table);
    EXPECT_EQ(std::make_pair(place.left, place.top), std::make_pair(1560, 4800));
    EXPECT_EQ(place.width, 9495);
    // The width is fixed by the design but the height is a minimum: with a larger font the table
    // may grow downwards, which is what the shift above allows for.
    EXPECT_GE(place.height, 1815);
    const QFontMetrics metrics(table.font());
    for (const QString& row : kSampleSpeeds.split("\r\n")) {
        // One blank more than the row holds is measured, so a row passes only with that much room
        // to spare. The two empty rows of the table come out of the split as empty strings and
        // measure a single blank.
        EXPECT_LE(metrics.horizontalAdvance(row + ' '), table.contentsRect().width())
            << row.toStdString();
    }
    // heightForWidth is the height the text needs at this width, so a smaller label would lose its
    // last rows.
    EXPECT_LE(table.heightForWidth(table.width()), table.height());
}

// Every line of both help windows is in sight: no label's text touches or
// overlaps another's. (CTest runs this also on a screen of 144 dots per inch.)
TEST(HelpWindowTest, NoTextTouchesAnother) {
    GameRig rig;
    // The general help window is left open while the setup help window is loaded, since the loop
    // below needs both in the frame.
    ControlNamed<QAction>(rig.frame, "mnuHelp")->trigger();
    ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
    ControlNamed<QAction>(rig.frame->Find<frmSetUp>(), "mnuhelp")->trigger();
    // The casts give both entries one pointer type, without which the braced list could not be
    // deduced. A window that was not found stays null through the cast and stops the test at the
    // assertion.
    for (const QWidget* window : {static_cast<QWidget*>(rig.frame->Find<frmhelp>()),
                                  static_cast<QWidget*>(rig.frame->Find<frmHelp1>())}) {
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(window->objectName().toStdString());
        // Where each label draws its text, in the window.
        std::vector<std::pair<QString, QRect>> texts;
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // A label without text draws nothing that could be covered; Label1 of the general help
            // window is one.
            if (label->text().isEmpty()) {
                continue;
            }
            // The text must be measured as the label lays it out. Without the wrap flag a long
            // paragraph would count as one very wide line and miss the rows it really takes.
            const int flags =
                static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            // The drawn text is measured rather than the label's box, because designed boxes do
            // overlap: in the general help window Label7 reaches from 3840 to 4335 twips, while
            // Label8 begins at 4200 with the same left edge. A text too large for its box is
            // measured beyond it.
            const QRect drawn =
                label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
            // The measured rectangle is in the label's own coordinates; moving it by the label's
            // position makes the rectangles comparable.
            texts.emplace_back(label->objectName(), drawn.translated(label->pos()));
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Starting at i + 1 compares each pair once and no label with itself.
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(texts[i].second.intersects(texts[j].second))
                    << texts[i].first.toStdString() << " and " << texts[j].first.toStdString();
            }
        }
    }
}

// Which windows are open and active, and what the menu bar shows, after the
// ways in and out of the help windows.
TEST(HelpWindowTest, OpeningAndClosing) {
    struct Case {
        const char* name;
        // The steps run on a rig made for the case, so they start from the welcome screen and may
        // leave any windows open.
        std::function<void(GameRig&)> steps;
        std::string helpOpen;  // which help windows are open: "", "help", "help1"
        std::string active;    // the active child's object name
        // The captions on the menu bar, joined by blanks; they belong to the active child, so this
        // also shows whether the menu followed a change of window.
        std::string menu;
    };
    const auto frameHelp = [](GameRig& rig) {
        ControlNamed<QAction>(rig.frame, "mnuHelp")->trigger();
    };
    // Leaves two more windows than before, the setup window and its help window on top, which is
    // why closing the help leads back to frmSetUp and not to the welcome screen.
    const auto setupHelp = [](GameRig& rig) {
        ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
        ControlNamed<QAction>(rig.frame->Find<frmSetUp>(), "mnuhelp")->trigger();
    };
    // Asks the sub-window to close, as its close box would. The child may refuse, and the setup
    // help window below is expected to.
    const auto closeBox = [](QWidget* child) { GameRig::SubWindow(child)->close(); };
    const std::vector<Case> cases = {
        {"the general help window's Exit",
         [&](GameRig& rig) {
             frameHelp(rig);
             // Each help window has its own mnuExit action, so it is looked up in that window and
             // not in the frame.
             ControlNamed<QAction>(rig.frame->Find<frmhelp>(), "mnuExit")->trigger();
         },
         "", "frmWelcome", "Help Start SetUp About Exit"},
        {"the general help window's close box",
         [&](GameRig& rig) {
             frameHelp(rig);
             closeBox(rig.frame->Find<frmhelp>());
         },
         "", "frmWelcome", "Help Start SetUp About Exit"},
        {"the setup help window's Exit goes back to the setup window",
         [&](GameRig& rig) {
             setupHelp(rig);
             ControlNamed<QAction>(rig.frame->Find<frmHelp1>(), "mnuExit")->trigger();
         },
         "", "frmSetUp", "Help Exit"},
        {"the setup help window has no close box",
         [&](GameRig& rig) {
             setupHelp(rig);
             // The request must have no effect: help1 is still expected open and active, with its
             // own menu.
             closeBox(rig.frame->Find<frmHelp1>());
         },
         "help1", "frmHelp1", "Exit"},
        {"the frame's Help with the help window open behind the welcome screen",
         [&](GameRig& rig) {
             frameHelp(rig);
             rig.frame->Area().setActiveSubWindow(
                 GameRig::SubWindow(rig.frame->Find<frmWelcome>()));
             // A second request while the window is already open behind another. The expected
             // result is one help window and the welcome screen still active, so the request does
             // not bring the help to the front.
             frameHelp(rig);
         },
         "help", "frmWelcome", "Help Start SetUp About Exit"},
        {"both help windows at once",
         [&](GameRig& rig) {
             frameHelp(rig);
             // The welcome screen is activated first, so the setup help is reached from there
             // while the general help window stays loaded behind.
             rig.frame->Area().setActiveSubWindow(
                 GameRig::SubWindow(rig.frame->Find<frmWelcome>()));
             setupHelp(rig);
         },
         "help help1", "frmHelp1", "Exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        c.steps(rig);
        // Taken before the events settle. A window deleted in the meantime turns this pointer
        // null, which agrees with a null Find below; a new window put in its place would not
        // agree.
        QPointer<frmhelp> before = rig.frame->Find<frmhelp>();
        SettleEvents();
        std::string open;
        if (rig.frame->Find<frmhelp>() != nullptr) {
            open = "help";
        }
        if (rig.frame->Find<frmHelp1>() != nullptr) {
            // The names are put together in a fixed order, not in the order of opening, so "help
            // help1" is the one spelling a case may expect for both.
            open += open.empty() ? "help1" : " help1";
        }
        EXPECT_EQ(open, c.helpOpen);
        // Asserted, not just expected, because the checks after it go through the pointer.
        ASSERT_NE(rig.frame->CurrentChild(), nullptr);
        EXPECT_EQ(rig.frame->CurrentChild()->objectName().toStdString(), c.active);
        EXPECT_EQ(MenuBar(*rig.frame), c.menu);
        EXPECT_EQ(before.data(), rig.frame->Find<frmhelp>()) << "a help window was reloaded";
        // The frame's caption names the maximised child.
        EXPECT_EQ(rig.frame->windowTitle().toStdString(),
                  "Tessaro - [" + rig.frame->CurrentChild()->windowTitle().toStdString() + "]");
    }
}

// The setup help window opened again shows the table once, afresh.
TEST(HelpWindowTest, TheSetupHelpWindowReopensAfresh) {
    GameRig rig;
    ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
    // The setup window stays loaded while its help closes, so this pointer serves for opening the
    // help a second time.
    frmSetUp* setup = rig.frame->Find<frmSetUp>();
    ControlNamed<QAction>(setup, "mnuhelp")->trigger();
    // A QPointer becomes null when its object is destroyed, so the check below proves that the
    // first window was really unloaded and not merely hidden.
    QPointer<frmHelp1> first = rig.frame->Find<frmHelp1>();
    ControlNamed<QAction>(first, "mnuExit")->trigger();
    SettleEvents();
    EXPECT_TRUE(first.isNull());
    ControlNamed<QAction>(setup, "mnuhelp")->trigger();
    const frmHelp1* second = rig.frame->Find<frmHelp1>();
    ASSERT_NE(second, nullptr);
    // Comparing the complete text would show a table that had been appended twice or left empty.
    EXPECT_EQ(ControlNamed<QLabel>(second, "Label5")->text(), kSampleSpeeds);
}

// A click on a link, or a screen reader's press of it, hands the shell exactly
// the caption the label shows then; other buttons do nothing. To a screen
// reader the link is named by its caption and, like any label, takes no focus.
TEST(LinkLabelTest, AClickOrAPressOpensExactlyTheCaption) {
    struct Case {
        const char* window;
        // Opens the window in the given rig and returns its link, so the body of the loop is the
        // same for both windows.
        std::function<QLabel*(GameRig&)> open;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"general help",
         [](GameRig& rig) {
             ControlNamed<QAction>(rig.frame, "mnuHelp")->trigger();
             return ControlNamed<QLabel>(rig.frame->Find<frmhelp>(), "lblLink");
         },
         "http://" + kHost + "/orlevant/educat.php"},
        {"About box",
         [](GameRig& rig) {
             ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
             return ControlNamed<QLabel>(rig.frame->Find<frmAbout>(), "lblLink");
         },
         "http://" + kHost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        GameRig rig;
        QLabel* link = c.open(rig);
        // The right button comes first, while the list of opened addresses is still empty, so any
        // reaction to it would show.
        QTest::mouseClick(link, Qt::RightButton);
        EXPECT_TRUE(rig.system.shell.opened.empty());
        QTest::mouseClick(link, Qt::LeftButton);
        // The caption is changed between two clicks to prove that it is read at the click and not
        // remembered from loading. The ?, &, = and quotes have to arrive unaltered, without any
        // escaping.
        link->setText("http://changed.example/x?y=1&z=\"2\"");
        QTest::mouseClick(link, Qt::LeftButton);
        // The outer parentheses keep the preprocessor from splitting the macro's argument at the
        // comma inside the braces.
        EXPECT_EQ(rig.system.shell.opened,
                  (std::vector<std::string>{c.address, "http://changed.example/x?y=1&z=\"2\""}));

        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(link);
        ASSERT_NE(reader, nullptr);
        // The link still carries the changed caption here, so the accessible name has to follow
        // the text as well.
        EXPECT_EQ(reader->text(QAccessible::Name), link->text());
        EXPECT_FALSE(reader->state().focusable);
        EXPECT_EQ(link->focusPolicy(), Qt::NoFocus);
        QAccessibleActionInterface* actions = reader->actionInterface();
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The clicks are cleared away and the first caption is put back, so the one entry expected
        // below can come only from the press, and must again be the caption of that moment.
        rig.system.shell.opened.clear();
        link->setText(QString::fromStdString(c.address));
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(rig.system.shell.opened, std::vector<std::string>{c.address});
        // None of the clicks or presses may have raised a message to the user.
        EXPECT_TRUE(rig.test.messages.empty());
    }
}

// Returns null when no box was loaded, since Find gives null for a window that is not there; the
// box it returns belongs to the frame.
frmAbout* OpenAbout(GameRig& rig) {
    ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
    return rig.frame->Find<frmAbout>();
}

TEST(AboutBoxTest, TheBoxMatchesTheDesign) {
    GameRig rig;
    // Loaded over a maximised race window, the fixed box keeps its size.
    rig.OpenRace();
    frmAbout* about = OpenAbout(rig);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "About Tessaro");
    EXPECT_EQ(rig.frame->CurrentChild(), about);
    EXPECT_FALSE(GameRig::SubWindow(about)->isMaximized());
    // The design is in twips, 1440 to the inch: at 96 dots per inch 5865 x 4125 twips are 391 x
    // 275 pixels.
    EXPECT_EQ(about->size(), TwipsSize(*about, 5865, 4125));
    EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "a fixed border";
    EXPECT_EQ(MenuBar(*rig.frame), "Help Start SetUp About Exit");
    EXPECT_EQ(about->font(), MakeFont(kDefaultFont));

    using enum SystemColour;
    const QColor black(0, 0, 0);
    const std::string block = std::string(kPublisherCopyright) + "\r\n\r\nORLEVANT ASSOCIATES\r\n" +
                              kPublisherStreet + "\r\n" + kPublisherCity;
    // clang-format off
    ExpectMatchesDesign(*about, {
        {"lblTitle",       {1650,  240, 3135,  480}, "Tessaro", kDefaultFont, ButtonFace, black},
        {"lblVersion",     {1650,  780, 4095,  225}, "Version 1.0.0", kDefaultFont, ButtonFace, ButtonText},
        {"lblDescription", {1650, 1125, 2895, 1050}, block, kDefaultFont, ButtonFace, black},
        {"lblDisclaimer",  { 255, 2880, 3870,  825}, "", kDefaultFont, ButtonFace, black},
    });
    // clang-format on
    ExpectLink(*ControlNamed<QLabel>(about, "lblLink"), "http://" + kHost, 1560, 2400);

    // The picture box holds the 83 x 71 picture inside its two-pixel border.
    ASSERT_FALSE(ControlNamed<QLabel>(about, "picIcon")->pixmap().isNull());
    // QPixmap::size() counts device pixels, so this is the picture's size on a screen with one
    // device pixel to a logical pixel.
    EXPECT_EQ(ControlNamed<QLabel>(about, "picIcon")->pixmap().size(), QSize(83, 71));
    EXPECT_EQ(ControlNamed<QLabel>(about, "picIcon")->frameWidth(), 2);
    // The border is added on both sides: 83 + 2 * 2 is 87 and 71 + 2 * 2 is 75, so the picture is
    // neither cut nor padded.
    EXPECT_EQ(ControlNamed<QLabel>(about, "picIcon")->size(), QSize(83 + 4, 71 + 4));
    // Each axis is converted with its own resolution; at 96 dots per inch the place is 8, 16.
    EXPECT_EQ(
        ControlNamed<QLabel>(about, "picIcon")->pos(),
        QPoint(TwipsToPixels(120, about->logicalDpiX()), TwipsToPixels(240, about->logicalDpiY())));
    EXPECT_EQ(ControlNamed<QLabel>(about, "picIcon")->palette().color(QPalette::Window),
              QColor(192, 192, 192));

    // The buttons: OK first, default, with the focus; then System Info with S.
    EXPECT_EQ(ControlNamed<QPushButton>(about, "cmdOK")->text(), "OK");
    EXPECT_EQ(TwipsGeometry(*ControlNamed<QPushButton>(about, "cmdOK")),
              (TwipsRect{4245, 2880, 1467, 345}));
    EXPECT_TRUE(ControlNamed<QPushButton>(about, "cmdOK")->isDefault());
    EXPECT_EQ(ControlNamed<QPushButton>(about, "cmdSysInfo")->text(), "&System Info...");
    // Qt derives this shortcut from the & before the S in the caption, so changing the caption can
    // change the key.
    EXPECT_EQ(ControlNamed<QPushButton>(about, "cmdSysInfo")->shortcut(), QKeySequence("Alt+S"));
    EXPECT_EQ(TwipsGeometry(*ControlNamed<QPushButton>(about, "cmdSysInfo")),
              (TwipsRect{4260, 3315, 1452, 345}));
    EXPECT_EQ(about->focusWidget(), ControlNamed<QPushButton>(about, "cmdOK"));
    // The focus chain is the order in which Tab moves, so System Info has to come directly after
    // OK.
    EXPECT_EQ(ControlNamed<QPushButton>(about, "cmdOK")->nextInFocusChain(),
              ControlNamed<QPushButton>(about, "cmdSysInfo"));
}

// The etched rule: a grey row over a white one, from the left of the box to its
// right, at 2760 twips.
TEST(AboutBoxTest, TheRuleIsEtched) {
    GameRig rig;
    frmAbout* about = OpenAbout(rig);
    // Grabbing renders the box into a picture, so the painted pixels can be read one by one.
    const QImage image = about->grab().toImage();
    const double dpi = about->logicalDpiY();
    // At 96 dots per inch this is row 184: rows 183 and 186 must show the plain face colour, 184
    // grey and 185 white, so a rule that is too thick or off by one row fails.
    const int row = TwipsToPixels(2760, dpi);
    // Samples near the left end, about the middle and near the right end of a box 5865 twips wide.
    for (const int twips : {400, 3000, 5600}) {
        SCOPED_TRACE(twips);
        const int x = TwipsToPixels(twips, about->logicalDpiX());
        EXPECT_EQ(image.pixelColor(x, row - 1), Resolve(SystemColour::ButtonFace, QPalette()));
        EXPECT_EQ(image.pixelColor(x, row), QColor(128, 128, 128));
        EXPECT_EQ(image.pixelColor(x, row + 1), QColor(255, 255, 255));
        EXPECT_EQ(image.pixelColor(x, row + 2), Resolve(SystemColour::ButtonFace, QPalette()));
    }
}

// Every way out of the box unloads it and brings a new welcome screen with its
// version line; Enter on System Info runs that button instead.
TEST(AboutBoxTest, OkEnterAndEscBringTheWelcomeScreenBack) {
    struct Case {
        const char* name;
        std::function<void(frmAbout&)> act;
        // Whether the action leaves the box; when false, the box must stay open and System Info
        // must have run.
        bool closes;
    };
    const std::vector<Case> cases = {
        {"a click on OK",
         [](frmAbout& a) {
             QTest::mouseClick(ControlNamed<QPushButton>(a, "cmdOK"), Qt::LeftButton);
         },
         true},
        {"Enter",
         [](frmAbout& a) {
             QTest::keyClick(ControlNamed<QPushButton>(a, "cmdOK"), Qt::Key_Return);
         },
         true},
        {"Enter on the keypad",
         [](frmAbout& a) {
             QTest::keyClick(ControlNamed<QPushButton>(a, "cmdOK"), Qt::Key_Enter,
                             Qt::KeypadModifier);
         },
         true},
        {"Esc",
         [](frmAbout& a) {
             QTest::keyClick(ControlNamed<QPushButton>(a, "cmdOK"), Qt::Key_Escape);
         },
         true},
        {"Esc with the focus on System Info",
         [](frmAbout& a) {
             // Esc has to leave the box whichever button has the focus, so it is repeated from the
             // second one.
             ControlNamed<QPushButton>(a, "cmdSysInfo")->setFocus();
             QTest::keyClick(ControlNamed<QPushButton>(a, "cmdSysInfo"), Qt::Key_Escape);
         },
         true},
        {"Enter with the focus on System Info",
         [](frmAbout& a) {
             ControlNamed<QPushButton>(a, "cmdSysInfo")->setFocus();
             // With the focus here Enter belongs to this button and not to the default OK. The
             // rig's registry names no tool, so the button answers with the message that is
             // checked below.
             QTest::keyClick(ControlNamed<QPushButton>(a, "cmdSysInfo"), Qt::Key_Return);
         },
         false},
        {"Enter that reaches the box itself",
         [](frmAbout& a) { QTest::keyClick(&a, Qt::Key_Return); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        // Points at the welcome screen the rig starts with, so its removal can be told from the
        // new one that appears after the box has gone.
        QPointer<frmWelcome> first = rig.frame->Find<frmWelcome>();
        frmAbout* about = OpenAbout(rig);
        ASSERT_NE(about, nullptr);
        SettleEvents();
        EXPECT_TRUE(first.isNull()) << "the box puts the welcome screen away";
        // One sub-window is left, the box itself, so nothing else is open to return to.
        EXPECT_EQ(rig.frame->Area().subWindowList().size(), 1);

        c.act(*about);
        SettleEvents();
        // The remaining checks describe a box that has closed, so the case that keeps it open is
        // finished here.
        if (!c.closes) {
            EXPECT_EQ(rig.frame->Find<frmAbout>(), about);
            EXPECT_EQ(rig.test.messages, std::vector<QString>{kSysInfoUnavailable});
            continue;
        }
        EXPECT_EQ(rig.frame->Find<frmAbout>(), nullptr);
        const frmWelcome* welcome = rig.frame->Find<frmWelcome>();
        ASSERT_NE(welcome, nullptr);
        EXPECT_EQ(ControlNamed<QLabel>(welcome, "Label5")->text(), "Version 1.0.0");
        EXPECT_EQ(rig.frame->CurrentChild(), welcome);
        // The const is cast away because SubWindow takes a non-const widget; nothing is changed
        // through it.
        EXPECT_TRUE(GameRig::SubWindow(const_cast<frmWelcome*>(welcome))->isMaximized());
        EXPECT_EQ(rig.frame->windowTitle(), "Tessaro - [Welcome]");
        // An empty list shows that Enter or Esc did not also run the System Info button.
        EXPECT_TRUE(rig.test.messages.empty());
    }
}

TEST(AboutBoxTest, TheBoxCannotBeClosedOtherwise) {
    GameRig rig;
    frmAbout* about = OpenAbout(rig);
    // Closes the sub-window directly, without going through OK. The same box must still be found
    // once the events have settled, so the request was refused and not just delayed.
    GameRig::SubWindow(about)->close();
    SettleEvents();
    EXPECT_EQ(rig.frame->Find<frmAbout>(), about);
}

// The box has a fixed dialog border: dragging its corner or its edges leaves its
// size as it was.
TEST(AboutBoxTest, TheBoxCannotBeResized) {
    GameRig rig;
    QMdiSubWindow* sub = GameRig::SubWindow(OpenAbout(rig));
    const QSize designed = sub->size();
    // The points lie two pixels inside the frame's outer edge, on the corner, the middle of the
    // right edge and the middle of the bottom edge: the places where a resizable sub-window would
    // be taken hold of.
    const QPoint corner(sub->width() - 2, sub->height() - 2);
    const QPoint right(sub->width() - 2, sub->height() / 2);
    const QPoint bottom(sub->width() / 2, sub->height() - 2);
    for (const QPoint from : {corner, right, bottom}) {
        // The pointer moves there before the press because QMdiSubWindow chooses between resizing
        // and moving while no button is held; without this step the drag would prove nothing.
        QTest::mouseMove(sub, from);
        QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(sub, from + QPoint(150, 150));
        QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, from + QPoint(150, 150));
        // Checked after each drag against the size taken before the first, so small changes cannot
        // add up unseen.
        EXPECT_EQ(sub->size(), designed);
    }
    // The limits of the sub-window itself are equal too, not just those of the box inside it.
    EXPECT_EQ(sub->minimumSize(), sub->maximumSize());
}

// System Info starts the tool the registry names, or says it is unavailable and
// leaves the box open as it was.
TEST(AboutBoxTest, SystemInfoStartsTheToolOrSaysItIsUnavailable) {
    GameRig rig;
    frmAbout* about = OpenAbout(rig);
    // A new rig's registry has no entry for the tool, so this click takes the path that ends in
    // the message.
    QTest::mouseClick(ControlNamed<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
    EXPECT_EQ(rig.test.messages, std::vector<QString>{kSysInfoUnavailable});
    // Nothing was even asked of the process launcher: without a registered path no start is
    // attempted.
    EXPECT_TRUE(rig.system.processes.asked.empty());
    EXPECT_EQ(rig.frame->CurrentChild(), about);

    // The entry is added while the same box is open, so the second click succeeds only if the
    // registry is read at the click and not when the box loads.
    rig.system.registry.Set(kHkeyLocalMachine, kSysInfoPathKey, kSysInfoPathValue,
                            MemoryRegistry::Text("C:\\Tools\\MSINFO32.EXE"));
    QTest::mouseClick(ControlNamed<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
    EXPECT_EQ(rig.system.processes.started, std::vector<std::string>{"C:\\Tools\\MSINFO32.EXE"});
    // The one message is still that of the first click; a successful start adds none.
    EXPECT_EQ(rig.test.messages.size(), 1u);
}

}  // namespace
}  // namespace tessaro
