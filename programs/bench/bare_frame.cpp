// tessaro-bare-frame: the smallest multiple-document program of the toolkit the
// game is built with, which tessaro-startup-bench starts beside the game to
// measure the game's start against: a main window with a workspace, one menu,
// and one maximised child holding a label. Everything is Qt's default: font,
// style, palette, icon.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/startup_report.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    tessaro::ReportStartupOnFirstPaint({"child"});

    QMainWindow frame;
    frame.setWindowTitle("Bare frame");
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    QMenu* menu = frame.menuBar()->addMenu("&File");
    menu->addAction("E&xit", &app, &QApplication::quit);

    auto* label = new QLabel("A child window with a label");
    label->setObjectName("child");
    QMdiSubWindow* child = area->addSubWindow(label);
    child->setWindowTitle("Child");
    child->showMaximized();
    frame.showMaximized();
    return app.exec();
}
