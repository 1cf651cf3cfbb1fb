#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "shell/agreement.h"

namespace tessaro {

class Program;

// The licence agreement: the first window of a first start, on its own outside
// the frame. The person accepts the licence or the program ends.
class frmAgree final : public QWidget {
    Q_OBJECT

  public:
    // The load. When agree.dat says the agreement still waits for an answer, makes
    // the window with license.txt in view and shows it, centred on the screen.
    // Otherwise the window is never made: `loadFrame` runs at once and the result
    // is null. Throws the files' run-time errors; then nothing is shown and
    // nothing is written.
    //
    // `accepted` runs when the person accepts: it unloads this window (from this
    // window's own handler, so not at once) and loads the frame.
    static std::unique_ptr<frmAgree> Load(Program& program, AgreementFiles& files,
                                          const std::function<void()>& loadFrame,
                                          std::function<void()> accepted);

  protected:
    void changeEvent(QEvent* event) override;
    // The close box ends the program; nothing is written.
    void closeEvent(QCloseEvent* event) override;

  private:
    // The controls, as in the window's table.
    QPlainTextEdit* Text1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label2 = nullptr;

    frmAgree(Program& program, AgreementFiles& files, std::function<void()> accepted,
             const std::string& licenseText);

    void NextClicked();
    void CancelClicked();
    void ShowNormal();

    Program& program_;
    AgreementFiles& files_;
    std::function<void()> accepted_;
};

}  // namespace tessaro
