#include "info/frm_about.h"

#include <QApplication>
#include <QStringList>
#include <string>

#include "info/publisher.h"
#include "info/system_information.h"
#include "platform/system/version.h"
#include "platform/ui/colours.h"
#include "platform/ui/controls.h"
#include "platform/ui/decorations.h"
#include "platform/ui/link_label.h"
#include "platform/ui/program.h"

namespace tessaro {

namespace {

LabelStyle Black() {
    return LabelStyle{.align = Align::Left,
                      .background = SystemColour::ButtonFace,
                      .text = kBlack,
                      .font = std::nullopt};
}

// Five lines: the copyright, a blank line, the name, the street and the city.
QString PublisherBlock() {
    return QStringList{kPublisherCopyright, "", "ORLEVANT ASSOCIATES", kPublisherStreet,
                       kPublisherCity}
        .join("\r\n");
}

}  // namespace

frmAbout::frmAbout(Program& program, SystemServices& system)
    : MdiChild({.opensMaximised = false,
                .controlBox = false,
                .fixedSize = std::pair{5865, 4125},
                .designedSize = std::nullopt,
                .backdrop = false,
                .putsBackdropAway = true}),
      program_(program),
      system_(system) {
    setObjectName("frmAbout");
    setFont(MakeFont(kDefaultFont));
    // Its black texts, blue link, grey picture and etched rule are drawn for a
    // light face: on a dark desktop the box keeps it, rather than show them on
    // light patches of a dark box.
    KeepLightScheme(*this);
    SetColours(*this, SystemColour::ButtonFace, SystemColour::ButtonText);

    // clang-format off
    //                                    name              caption or text, place in twips
    picIcon        = AddPictureBox(*this, "picIcon",        ":/images/about.bmp", "Program picture", 120, 240, kLightGrey);
    lblTitle       = AddLabel(*this,      "lblTitle",       "",                        {1650,  240, 3135,  480}, Black());
    lblVersion     = AddLabel(*this,      "lblVersion",     "",                        {1650,  780, 4095,  225}, {});
    lblDescription = AddLabel(*this,      "lblDescription", "",                        {1650, 1125, 2895, 1050}, Black());
    lblLink        = AddLabel(*this,      "lblLink",        "",                        {1560, 2400, 3135,  255}, {});
    //                                                                                   x1    y1    x2    y2
    Line1[1]       = AddLine(*this,       "Line1(1)",       "Separator (shadow)",        225, 2760, 5657, 2760, kGrey);
    Line1[0]       = AddLine(*this,       "Line1(0)",       "Separator (light)",         240, 2760, 5657, 2760, kWhite, 2);
    lblDisclaimer  = AddLabel(*this,      "lblDisclaimer",  "",                        { 255, 2880, 3870,  825}, Black());
    cmdOK          = AddButton(*this,     "cmdOK",          "OK",                      {4245, 2880, 1467,  345});
    cmdSysInfo     = AddButton(*this,     "cmdSysInfo",     "&System Info...",         {4260, 3315, 1452,  345});
    // clang-format on
    // The etched rule: the grey line lies over the upper row of the white one.
    Line1[1]->raise();

    SetTabOrder({cmdOK, cmdSysInfo});
    SetDefaultAndCancel(*this, *cmdOK, *cmdOK);
    program_.Connect(cmdOK, &QPushButton::clicked, this, &frmAbout::OkClicked);
    program_.Connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // The load. The frame has put the welcome screen away.
    const QString title = QApplication::applicationName();
    lblVersion->setText(QString::fromStdString(VersionText()));
    lblTitle->setText(title);
    setWindowTitle("About " + title);
    lblDescription->setText(PublisherBlock());
    lblDisclaimer->setText("");
    MakeLinkLabel(*lblLink, kPublisherHomePage, [this](const QString& address) {
        program_.Run([&] { system_.shell.OpenLink(address.toStdString()); });
    });
}

void frmAbout::StartSysInfo() {
    tessaro::StartSysInfo(system_.registry, system_.processes, [this](const std::string& text) {
        program_.ShowMessage(QString::fromStdString(text));
    });
}

void frmAbout::OkClicked() {
    Unload();  // and the frame brings the welcome screen back
}

}  // namespace tessaro
