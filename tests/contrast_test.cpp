// Every text the windows show stays readable whatever colours the desktop's
// theme gives: under the standard light palette and under a dark one, the text
// of every control stands out from its background by at least 4.5 to 1, the
// usual accessibility threshold. The only exceptions are lane numbers whose
// colours the design itself sets on both sides; those must keep exactly the
// design's colours under every theme. Option buttons' circles and dots stand
// out by 3 to 1, the threshold for the parts of a control; no label shows a
// patch of another colour where the design puts it on its window's face.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "game_rig.h"
#include "info/frm_about.h"
#include "info/frm_help.h"
#include "platform/ui/colours.h"
#include "setup/frm_setup.h"
#include "shell/frm_agree.h"
#include "shell/frm_welcome.h"

namespace tessaro {
namespace {

using testing::GameRig;
using testing::StartRig;

// The relative luminance of a colour, and the contrast ratio of two, as the
// accessibility guidelines define them.
double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark theme as desktops ship them: light text on dark window, button and
// box colours.
QPalette DarkPalette() {
    const QColor window(49, 54, 59);
    const QColor text(239, 240, 241);
    QPalette dark(text, window, window.lighter(130), window.darker(150), window.darker(120), text,
                  text, QColor(35, 38, 41), window);
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    return dark;
}

// The colours a control's text is drawn in, and drawn on.
struct Shown {
    QColor text;
    QColor background;
};

// The background a widget shows through to: its own when it fills it, else that
// of the nearest ancestor that does.
QColor BackgroundBehind(const QWidget& widget) {
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow() || qobject_cast<const QMdiSubWindow*>(w)) {
            return w->palette().color(w->backgroundRole());
        }
    }
    return widget.palette().color(QPalette::Window);
}

Shown ColoursOf(const QWidget& control) {
    const QPalette& p = control.palette();
    if (qobject_cast<const QLineEdit*>(&control) || qobject_cast<const QPlainTextEdit*>(&control)) {
        return {p.color(QPalette::Text), p.color(QPalette::Base)};
    }
    if (qobject_cast<const QRadioButton*>(&control)) {
        return {p.color(QPalette::WindowText), BackgroundBehind(control)};
    }
    if (qobject_cast<const QAbstractButton*>(&control)) {
        return {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
    }
    return {p.color(control.foregroundRole()), BackgroundBehind(control)};
}

// The controls of a window that show a text.
std::vector<const QWidget*> TextControls(const QWidget& window) {
    std::vector<const QWidget*> found;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if ((label != nullptr && label->pixmap().isNull()) || qobject_cast<const QLineEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractButton*>(w)) {
            found.push_back(w);
        }
    }
    return found;
}

// Lane numbers whose two colours the design sets itself (text, background).
// A number on blue is in the standard scheme's button text, black, and so set
// on both sides as well.
const std::map<QString, std::pair<QColor, QColor>> kDesignedPairs = {
    {"LaneNumber(2)", {kRed, kLightYellow}}, {"RowNumber(2)", {kRed, kYellow}},
    {"LaneNumber(3)", {kBlack, kBlue}},      {"RowNumber(3)", {kBlack, kBlue}},
    {"LaneNumber(7)", {kWhite, kMagenta}},   {"RowNumber(7)", {kWhite, kMagenta}},
};

// The pixels of an option button's indicator, drawn checked or not.
QImage Indicator(QRadioButton& option, bool checked) {
    option.setChecked(checked);
    QStyleOptionButton style;
    style.initFrom(&option);
    const QRect box =
        option.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, &option);
    const QImage image = option.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.copy(QRect((box.topLeft() * ratio), box.size() * ratio));
}

// The most any pixel of the image stands out from a colour.
double MostContrast(const QImage& image, const QColor& against) {
    double most = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            most = std::max(most, Contrast(image.pixelColor(x, y), against));
        }
    }
    return most;
}

// An option button's circle stands out from the window behind it, and its dot
// from the circle it fills.
void ExpectVisibleIndicator(QRadioButton& option) {
    // The Windows style fades the dot in and out when the state changes; the
    // look it ends in is the one measured (the style's own switch for this).
    option.setProperty("_q_no_animation", true);
    const bool wasChecked = option.isChecked();
    const QImage empty = Indicator(option, false);
    const QImage dotted = Indicator(option, true);
    option.setChecked(wasChecked);
    EXPECT_GE(MostContrast(empty, BackgroundBehind(option)), 3.0) << "the circle";
    const QPoint centre(empty.width() / 2, empty.height() / 2);
    EXPECT_GE(Contrast(dotted.pixelColor(centre), empty.pixelColor(centre)), 3.0) << "the dot";
}

// Restores the application's palette when a case ends.
class PaletteScope {
  public:
    explicit PaletteScope(const QPalette& palette) { QApplication::setPalette(palette); }
    ~PaletteScope() { QApplication::setPalette(saved_); }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

  private:
    QPalette saved_ = QApplication::palette();
};

TEST(ContrastTest, EveryTextStandsOutUnderALightAndADarkTheme) {
    const std::vector<std::pair<const char*, QPalette>> themes = {
        {"standard", QApplication::palette()}, {"dark", DarkPalette()}};
    for (const auto& [theme, palette] : themes) {
        SCOPED_TRACE(theme);
        const PaletteScope applied(palette);
        const auto check = [](const QWidget* window) {
            ASSERT_NE(window, nullptr);
            for (const QWidget* control : TextControls(*window)) {
                const QString where = window->objectName() + " " + control->objectName();
                SCOPED_TRACE(where.toStdString());
                const Shown shown = ColoursOf(*control);
                const auto designed = kDesignedPairs.find(control->objectName());
                if (window->objectName() == "Form1" && designed != kDesignedPairs.end()) {
                    EXPECT_EQ(shown.text, designed->second.first);
                    EXPECT_EQ(shown.background, designed->second.second);
                    continue;
                }
                EXPECT_GE(Contrast(shown.text, shown.background), 4.5)
                    << "text " << shown.text.name().toStdString() << " on "
                    << shown.background.name().toStdString();
            }
            for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
                SCOPED_TRACE(option->objectName().toStdString());
                ExpectVisibleIndicator(*option);
            }
            // An empty label shows nothing, not a patch of its own colour.
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                if (label->text().isEmpty() && label->pixmap().isNull()) {
                    SCOPED_TRACE(label->objectName().toStdString());
                    EXPECT_EQ(BackgroundBehind(*label), BackgroundBehind(*label->parentWidget()));
                }
            }
        };
        StartRig start;
        ASSERT_TRUE(start.Start());
        check(start.startup.Gate());
        GameRig rig;
        check(rig.frame->Find<frmWelcome>());
        ControlNamed<QAction>(rig.frame, "mnuHelp")->trigger();
        ControlNamed<QAction>(rig.frame, "mnuStart")->trigger();
        ControlNamed<QAction>(rig.frame, "mnuSetUp")->trigger();
        ControlNamed<QAction>(rig.frame->Find<frmSetUp>(), "mnuhelp")->trigger();
        ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
        for (const QWidget* window : {static_cast<QWidget*>(rig.frame->Find<Form1>()),
                                      static_cast<QWidget*>(rig.frame->Find<frmSetUp>()),
                                      static_cast<QWidget*>(rig.frame->Find<frmhelp>()),
                                      static_cast<QWidget*>(rig.frame->Find<frmHelp1>()),
                                      static_cast<QWidget*>(rig.frame->Find<frmAbout>())}) {
            check(window);
        }
        // The About box's labels all stand on the box's own face.
        const QWidget* about = rig.frame->Find<frmAbout>();
        for (const QLabel* label : about->findChildren<QLabel*>()) {
            if (label->pixmap().isNull()) {
                SCOPED_TRACE(label->objectName().toStdString());
                EXPECT_EQ(BackgroundBehind(*label), BackgroundBehind(*about));
            }
        }
    }
}

}  // namespace
}  // namespace tessaro
