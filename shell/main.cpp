#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <exception>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/version.h"
#include "settings/race_settings.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tessaro");

    tessaro::TextFileSlot files;
    tessaro::RaceSettings settings;
    try {
        tessaro::SettingsFiles(files, tessaro::ProgramDirectory()).LoadRaceSettings(settings);
    } catch (const std::exception& error) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                        QString::fromStdString(error.what()), QMessageBox::Ok);
        box.exec();
        return 1;
    }

    // The frame with its menus takes this window's place.
    QMainWindow frame;
    frame.setWindowTitle("Tessaro");
    auto* welcome =
        new QLabel(QString::fromStdString("Tessaro\n" + tessaro::VersionText() + "\n" +
                                          tessaro::CodePageToUtf8(settings.TrackName.Text())));
    welcome->setAlignment(Qt::AlignCenter);
    frame.setCentralWidget(welcome);
    frame.resize(640, 480);
    frame.show();
    return QApplication::exec();
}
