#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <vector>

#include "platform/ui/startup_preload.h"

namespace tessaro {

class Program;

// The application object. Every event goes through it. Its last guard catches a
// run-time error that escaped an event handler after all, and hands it to the
// program to report; every handler of the program's own runs inside the
// program's boundary (Program::Run), so no failure the program knows of gets
// that far.
//
// Handlers can run event loops of their own: a message box waits for its answer,
// a race passes events on between its moves. Whatever those loops deliver (a
// click, a menu choice, an action of a screen reader) may unload the very window
// whose handler opened the loop. So a window is never destroyed while any
// handler runs: it is hidden at once and destroyed once the program is back in
// its main loop.
//
// What the start can do on another thread (StartupPreload) begins while the
// toolkit connects to the display: it is a base made before the toolkit's
// application object.
class Application final : private StartupPreload, public QApplication {
  public:
    // The application title until the frame sets its own.
    static constexpr char kBuiltInTitle[] = "Tessaro";

    // Marks code during which handlers of the program may be on the stack: the
    // delivery of every event, a message box, a pass of the event pump.
    class HandlerScope {
      public:
        HandlerScope() noexcept;
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

      private:
        friend class Application;
        explicit HandlerScope(Application* application) noexcept;
        Application* application_;
    };

    Application(int& argc, char** argv);
    ~Application() override;

    void SetProgram(Program* program) noexcept { program_ = program; }
    bool notify(QObject* receiver, QEvent* event) override;
    // How many errors the last guard has caught: each crossed Qt's own code on
    // its way there.
    int ErrorsPastTheBoundary() const noexcept { return pastTheBoundary_; }

    // Destroys `object` once no HandlerScope is open, at the next pass of the
    // main event loop.
    static void DeleteWhenIdle(QObject& object);

  private:
    static Application* Instance() noexcept;

    Program* program_ = nullptr;
    int pastTheBoundary_ = 0;
    int handlers_ = 0;
    std::vector<QPointer<QObject>> deleteWhenIdle_;
};

}  // namespace tessaro
