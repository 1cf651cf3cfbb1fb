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

    const auto style = [](Align align, SystemColour text, double points) {
        return LabelStyle{.align = align,
                          .background = kLightCyan,
                          .text = text,
                          .font = FontChoice{kTimesNewRoman, points, kBold | kItalic}};
    };
    using enum SystemColour;
    // clang-format off
    //                             caption                     left  top   width height
    Label3 = AddLabel(*this, "Tessaro",                      {3240, 1560, 6495, 1215}, style(Align::Centre, WindowText, 48));
    Label5 = AddLabel(*this, QString(),                      {4080, 4320, 4455,  495}, style(Align::Centre, WindowText, 22.5));
    Label4 = AddLabel(*this, kPublisherCopyright,            {3840, 5400, 5175,  495}, style(Align::Left, WindowText, 14.25));
    Label1 = AddLabel(*this, "Orlevant Associates Software", {4320, 6720, 3735,  495}, style(Align::Left, ButtonText, 14.25));
    // clang-format on
    Label3->setObjectName("Label3");
    Label5->setObjectName("Label5");
    Label4->setObjectName("Label4");
    Label1->setObjectName("Label1");

    // The load.
    Label5->setText(QString::fromStdString(VersionText()));
}

}  // namespace tessaro
