#include "shell/frm_agree.h"

#include <QCloseEvent>
#include <QScreen>

#include "platform/system/codepage.h"
#include "platform/ui/controls.h"
#include "platform/ui/program.h"

namespace tessaro {

namespace {

// The client area, in twips.
constexpr int kClientWidth = 9420;
constexpr int kClientHeight = 8490;

// The band across the top starts its text after forty blanks.
const QString kBandText =
    QString(40, QLatin1Char(' ')) + "You must read the License Agreement in order to continue.";

}  // namespace

std::unique_ptr<frmAgree> frmAgree::Load(Program& program, AgreementFiles& files,
                                         const std::function<void()>& loadFrame,
                                         std::function<void()> accepted) {
    if (!files.AwaitingAnswer()) {
        loadFrame();
        return nullptr;
    }
    const std::string licenseText = files.ReadLicenseText();
    std::unique_ptr<frmAgree> gate(new frmAgree(program, files, std::move(accepted), licenseText));

    // Centred on the screen, with the focus in the licence text. The title bar
    // and border are known only once the window is shown, so the window opens
    // near the centre and then takes its exact place.
    const auto centre = [&gate] {
        if (const QScreen* screen = gate->screen()) {
            QRect placed = gate->frameGeometry();
            placed.moveCenter(screen->availableGeometry().center());
            gate->move(placed.topLeft());
        }
    };
    centre();
    gate->show();
    centre();
    gate->Text1->setFocus();
    return gate;
}

frmAgree::frmAgree(Program& program, AgreementFiles& files, std::function<void()> accepted,
                   const std::string& licenseText)
    // A dialog of fixed size to the window manager: no window manager offers
    // to maximise a window that cannot grow.
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      program_(program),
      files_(files),
      accepted_(std::move(accepted)) {
    setObjectName("frmAgree");
    setWindowTitle("License");
    setFont(MakeFont(kDefaultFont));
    SetColours(*this, SystemColour::ButtonFace, SystemColour::ButtonText);
    setFixedSize(TwipsSize(*this, kClientWidth, kClientHeight));

    // In tab order.
    // clang-format off
    //                                    name        caption or text, place in twips
    Text1    = AddMultiLineTextBox(*this, "Text1",    "License text",                             {1200, 1440, 7095, 4695});
    Option1  = AddOptionButton(*this,     "Option1",  "I accept terms of the  License.",          {3480, 6360, 2655,  255});
    Option2  = AddOptionButton(*this,     "Option2",  "I do not accept terms of the  License.",   {3480, 6720, 3255,  255});
    Command1 = AddButton(*this,           "Command1", "Next >",                                   {2640, 7200, 1815,  615});
    Label1   = AddLabel(*this,            "Label1",   "Software License Agreement",               {2400,  240, 3855,  495},
                        {.align = Align::Left, .font = FontChoice{kMsSansSerif, 12, kBold}});
    Command2 = AddButton(*this,           "Command2", "Cancel",                                   {4920, 7200, 1575,  615});
    Label2   = AddLabel(*this,            "Label2",   kBandText,                                  {-1200, 720, 11895, 375},
                        {.align = Align::Left, .background = SystemColour::ActiveTitleText,
                         .font = FontChoice{kMsSansSerif, 9.75, kBold}});
    // clang-format on
    // One line: the band's blanks must not wrap its text away.
    Label2->setWordWrap(false);

    program_.Connect(Command1, &QPushButton::clicked, this, &frmAgree::NextClicked);
    program_.Connect(Command2, &QPushButton::clicked, this, &frmAgree::CancelClicked);

    // The licence, every line ending CR LF; the box shows each CR LF as a line
    // break, with the caret before the first character. A line holds no CR, so
    // every CR is part of a line end; one pass takes them out, so that a large
    // licence shows promptly.
    std::string shown = CodePageToUtf8(licenseText);
    std::erase(shown, '\r');
    Text1->setPlainText(QString::fromStdString(shown));
    Text1->moveCursor(QTextCursor::Start);
}

void frmAgree::NextClicked() {
    // Only the option selected at the moment of the click counts.
    if (!Option1->isChecked()) {
        program_.End(0);
        return;
    }
    files_.RecordAcceptance();
    accepted_();
}

void frmAgree::CancelClicked() {
    program_.End(0);
}

void frmAgree::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The program's only window is never minimised or maximised: minimised,
    // it would vanish from a desktop without a task bar. Where a window
    // manager offers either all the same, the window comes straight back.
    if (event->type() == QEvent::WindowStateChange && (isMinimized() || isMaximized())) {
        QMetaObject::invokeMethod(this, &frmAgree::ShowNormal, Qt::QueuedConnection);
    }
}

void frmAgree::ShowNormal() {
    showNormal();
    raise();
    activateWindow();
}

void frmAgree::closeEvent(QCloseEvent* event) {
    // No other window exists yet, so closing this one ends the program.
    event->accept();
    program_.End(0);
}

}  // namespace tessaro
