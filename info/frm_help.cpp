/*
 * Builds the two help windows as white pages of labels placed in twips, each with an "Exit" menu
 * item that unloads it. Both constructors apply the shared style first, then add their labels, and
 * last do the load work on a label that was created empty. In frmhelp that label becomes the link,
 * whose address goes through the program to the shell. In frmHelp1 it receives the speed table,
 * which needs its text before its height can be measured and the publisher's lines below it moved.
 */
#include "info/frm_help.h"

#include <QStringList>
#include <vector>

#include "info/publisher.h"
#include "platform/ui/colours.h"
#include "platform/ui/controls.h"
#include "platform/ui/link_label.h"
#include "platform/ui/program.h"

namespace tessaro {

namespace {

constexpr FontChoice kWindowFont{kMsSansSerif, 12, kBold};
// The same face and size as the window font, with italic added to set the publisher's lines apart.
constexpr FontChoice kPublisherFont{kMsSansSerif, 12, kBold | kItalic};

// Both help windows share caption, font and colours.
void StyleHelpWindow(MdiChild& window, const char* name) {
    window.setObjectName(name);
    window.setWindowTitle("Help 1 -- General Information");
    // Qt passes a window's font on to child labels that set none of their own, so this choice also
    // decides how much height the speed table needs.
    window.setFont(MakeFont(kWindowFont));
    SetColours(window, kWhite, SystemColour::ButtonText);
}

// With no font given, the label is left to inherit the window's; the publisher's lines and the
// "SetUp Help" heading pass their own.
LabelStyle White(std::optional<FontChoice> font = std::nullopt, Align align = Align::Left) {
    return LabelStyle{
        .align = align, .background = kWhite, .text = SystemColour::ButtonText, .font = font};
}

QString Blanks(int count) {
    return QString(count, QLatin1Char(' '));
}

// Seven lines of the window font can need more height than the table's label
// has, which would cut its last row off or let it touch the publisher's name.
// The label then grows down to its text, and the publisher's block below it
// moves down by as much, clear of the last row.
void ShowAllLines(QLabel& table, const std::vector<QLabel*>& below) {
    // Everything here is compared in twips, the unit of the constructor's table, so the pixel
    // height Qt reports is converted before it is used.
    const TwipsRect place = TwipsGeometry(table);
    const double dpi = TwipsDpi(table);
    // The height is asked for at the label's present width, because word wrap makes it depend on
    // the width. The extra pixel leaves a little slack under the last row.
    const int needed = PixelsToTwips(table.heightForWidth(table.width()) + 1, dpi);
    if (needed <= place.height) {
        return;
    }
    // Left, top and width stay as they were: a different width would make the height just measured
    // wrong.
    SetTwipsGeometry(table, {place.left, place.top, place.width, needed});
    // Only the first label of the list is tested, so the list must not be empty and must start
    // with the topmost label. For a table at 4800 that needs 2000 twips and a first label at 6720,
    // the overlap is 4800 + 2000 - 6720 = 80.
    const int overlap = place.top + needed - TwipsGeometry(*below.front()).top;
    // Zero or less means the table grew only into the gap above the publisher's name: with 1900
    // twips needed it ends at 6700, short of 6720, and nothing moves.
    if (overlap <= 0) {
        return;
    }
    // One shift for the whole block keeps the spacing between its lines: an overlap of 80 takes
    // 6720 to 6800 and 7080 to 7160.
    for (QLabel* label : below) {
        TwipsRect moved = TwipsGeometry(*label);
        moved.top += overlap;
        SetTwipsGeometry(*label, moved);
    }
}

}  // namespace

frmhelp::frmhelp(Program& program, Shell& shell)
    : MdiChild({.opensMaximised = true,
                .controlBox = true,
                .fixedSize = std::nullopt,
                .designedSize = std::pair{4680, 5370},
                .backdrop = false}) {
    StyleHelpWindow(*this, "frmhelp");
    mnuExit = AddMenuItem("mnuExit", "Exit");
    program.Connect(mnuExit, &QAction::triggered, this, &MdiChild::Unload);

    LabelStyle link = White();
    // Only the link departs from the white background; its other settings stay those of the plain
    // labels.
    link.background = SystemColour::ActiveTitleText;
    const LabelStyle publisher = White(kPublisherFont);
    // clang-format off
    //                        name       caption or text, place in twips
    Label1  = AddLabel(*this, "Label1",  "",                                                     { 720,  360, 7455, 255}, White());
    Label3  = AddLabel(*this, "Label3",  "2. Other software is available at:  ",                 { 720, 1200, 4215, 375}, White());
    lblLink = AddLabel(*this, "lblLink", "",                                                     {4920, 1200, 4575, 375}, link);
    Label4  = AddLabel(*this, "Label4",  "3. This program was designed by Orlevant Associates",  { 720, 1800, 8055, 375}, White());
    Label5  = AddLabel(*this, "Label5",  "4. Direct all questions to:",                          { 720, 2400, 5415, 255}, White());
    Label6  = AddLabel(*this, "Label6",  kPublisherName,                                         {2040, 3480, 4215, 255}, publisher);
    Label7  = AddLabel(*this, "Label7",  kPublisherStreet,                                       {2040, 3840, 3015, 495}, publisher);
    Label8  = AddLabel(*this, "Label8",  kPublisherCity,                                         {2040, 4200, 1575, 375}, publisher);
    Label9  = AddLabel(*this, "Label9",  kPublisherTelephone,                                    {2040, 4560, 1935, 375}, publisher);
    // clang-format on

    // The load.
    MakeLinkLabel(*lblLink, kPublisherCataloguePage, [&program, &shell](const QString& address) {
        // The handler holds references to both objects and uses them at a later click, so the
        // program and the shell have to outlive this window.
        program.Run([&] { shell.OpenLink(address.toStdString()); });
    });
}

frmHelp1::frmHelp1(Program& program)
    : MdiChild({.opensMaximised = true,
                .controlBox = false,
                .fixedSize = std::nullopt,
                .designedSize = std::pair{4680, 3195},
                .backdrop = false}) {
    StyleHelpWindow(*this, "frmHelp1");
    mnuExit = AddMenuItem("mnuExit", "Exit");
    program.Connect(mnuExit, &QAction::triggered, this, &MdiChild::Unload);

    const LabelStyle publisher = White(kPublisherFont);
    // clang-format off
    //                        name       caption or text, place in twips
    Label10 = AddLabel(*this, "Label10", "SetUp Help",                                           {3960,  480, 2895,  615},
                       White(FontChoice{kMsSansSerif, 13.5, kBold}, Align::Centre));
    Label2  = AddLabel(*this, "Label2",  "1. You may set the odds for any values you like. We suggest you use  "
                              "4,3,2,2,1,1,1,1,1. The odds for payoff are generated randomly while "
                              "the horses are running.",                              {1560, 1440, 8415,  975}, White());
    Label3  = AddLabel(*this, "Label3",  "2.You may select any name for your track.The default name is Our "
                              "Race Track.",                                          {1560, 2640, 8535,  735}, White());
    Label4  = AddLabel(*this, "Label4",  "3. The speed of the horse race is determined by the speed of the "
                              "computer used. You should try to select a speed which will run the "
                              "horse race for one minute.",                           {1560, 3600, 9375,  855}, White());
    // Empty until the load below. At this height it ends at 4800 + 1815 = 6615, which leaves 105
    // twips above the publisher's name.
    Label5  = AddLabel(*this, "Label5",  "",                                                     {1560, 4800, 9495, 1815}, White());
    Label6  = AddLabel(*this, "Label6",  kPublisherName,                                         {2880, 6720, 4215,  255}, publisher);
    Label7  = AddLabel(*this, "Label7",  kPublisherStreet,                                       {2880, 7080, 2175,  255}, publisher);
    Label8  = AddLabel(*this, "Label8",  kPublisherCity,                                         {3600, 7560, 2655,  375}, publisher);
    // On a line of its own below the city line.
    Label9  = AddLabel(*this, "Label9",  kPublisherTelephone,                                    {2880, 8040, 1935,  375}, publisher);
    // clang-format on

    // The load.
    Label5->setText(SampleSpeeds());
    // Has to follow setText, since an empty label would need too little height to be enlarged. The
    // labels are passed from top to bottom, as the first one decides the overlap.
    ShowAllLines(*Label5, {Label6, Label7, Label8, Label9});
}

QString frmHelp1::SampleSpeeds() {
    // The columns rest on counted blanks, so a changed word needs its blanks recounted: in the
    // last two rows ".05" is followed by 19 and the longer ".045" by 18.
    return QStringList{
        "4. Sample Speeds:",
        "",
        Blanks(5) + "Computer Speed" + Blanks(9) + "Horse Speed" + Blanks(6) + "Approx.Time",
        "",
        Blanks(15) + "0.5 GHz" + Blanks(16) + ".05" + Blanks(18) + "1.25 min",
        Blanks(15) + "2.0 GHz" + Blanks(16) + ".05" + Blanks(19) + "0.25 min",
        Blanks(15) + "2.0 GHz" + Blanks(16) + ".045" + Blanks(18) + "1.00 min",
    }
        .join("\r\n");
}

}  // namespace tessaro
