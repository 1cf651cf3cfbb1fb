/*
 * Builds a maximised, light cyan window with no control box, entirely in its constructor. A local
 * helper gives the labels their common look, and the version text goes in last.
 */
#include "shell/frm_welcome.h"

#include "info/publisher.h"
#include "platform/system/version.h"
#include "platform/ui/colours.h"
#include "platform/ui/controls.h"

namespace tessaro {

frmWelcome::frmWelcome()
    : MdiChild({.opensMaximised = true,
                .controlBox = false,
                .fixedSize = std::nullopt,
                .designedSize = std::nullopt,
                .backdrop = true}) {
    setObjectName("frmWelcome");
    setWindowTitle("Welcome");
    setFont(MakeFont({kTimesNewRoman, 20.25, kBold}));
    SetColours(*this, kLightCyan, SystemColour::WindowText);

    // Only alignment, text colour and size vary between the labels; the shared background matches
    // the window's own, so the labels show no boxes of another colour.
    const auto style = [](Align align, SystemColour text, double points) {
        return LabelStyle{.align = align,
                          .background = kLightCyan,
                          .text = text,
                          .font = FontChoice{kTimesNewRoman, points, kBold | kItalic}};
    };
    using enum SystemColour;
    // clang-format off
    //                       name      caption or text, place in twips
    Label3 = AddLabel(*this, "Label3", "Tessaro",                      {3240, 1560, 6495, 1215}, style(Align::Centre, WindowText, 48));
    // Left empty here; the load step below sets the version.
    Label5 = AddLabel(*this, "Label5", QString(),                      {4080, 4320, 4455,  495}, style(Align::Centre, WindowText, 22.5));
    Label4 = AddLabel(*this, "Label4", kPublisherCopyright,            {3840, 5400, 5175,  495}, style(Align::Left, WindowText, 14.25));
    // At 1440 twips to the inch, a left edge of 4320 is 3 inches.
    Label1 = AddLabel(*this, "Label1", "Orlevant Associates Software", {4320, 6720, 3735,  495}, style(Align::Left, ButtonText, 14.25));
    // clang-format on

    // The load.
    Label5->setText(QString::fromStdString(VersionText()));
}

}  // namespace tessaro
