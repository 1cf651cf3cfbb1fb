#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tessaro {

// The program's one way of telling the user something: a modal box with the
// application title as caption, the text and an OK button, no icon. Show returns
// when the box is closed. Tests put their own in its place to answer the boxes.
class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void Show(const QString& text) = 0;
};

// The message box on screen.
class QtMessageBox final : public MessageBox {
  public:
    void Show(const QString& text) override;
};

// What a run-time error says in its message box: the kind of error and the file
// or field concerned.
QString RunTimeErrorText(const std::exception& error);

// A text of the program's own that quotes paths in the system's encoding and
// values in the files' code page, as a run-time error's does.
QString SystemText(std::string_view text);

// The running program: its message box, and its end. Ending is immediate: every
// window is hidden at once, no window runs its closing behaviour, the event loops
// are told to return, and whatever runs a loop of its own (a race) hears of it
// through `ending` and stops.
class Program final : public QObject {
    Q_OBJECT

  public:
    explicit Program(std::unique_ptr<MessageBox> messages);
    ~Program() override;

    void ShowMessage(const QString& text);
    // Ends the program with the given exit status. Later calls change nothing.
    void End(int status);
    bool Ending() const noexcept { return ending_; }
    int ExitStatus() const noexcept { return status_; }

    // Reports a run-time error in the message box, naming its kind and file, and
    // ends the program with a non-zero status.
    void Fail(const std::exception& error);
    // The same for the exception being handled; called from a catch block.
    void FailWithCurrentException();

    // Runs a step of the start-up; a run-time error in it is reported as above.
    // False when the program is ending.
    bool Run(const std::function<void()>& step);

    // Runs the event loop until the program ends; returns the exit status.
    int Exec();

  signals:
    void ending();

  private:
    std::unique_ptr<MessageBox> messages_;
    bool ending_ = false;
    int status_ = 0;
};

// The application object. Every event goes through it, so a run-time error that
// escapes any event handler is caught here, in one place, and handed to the
// program to report.
//
// Handlers can run event loops of their own: a message box waits for its answer,
// a race passes events on between its moves. Whatever those loops deliver (a
// click, a menu choice, an action of a screen reader) may unload the very window
// whose handler opened the loop. So a window is never destroyed while any
// handler runs: it is hidden at once and destroyed once the program is back in
// its main loop.
class Application final : public QApplication {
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

    void SetProgram(Program* program) noexcept { program_ = program; }
    bool notify(QObject* receiver, QEvent* event) override;

    // Destroys `object` once no HandlerScope is open, at the next pass of the
    // main event loop.
    static void DeleteWhenIdle(QObject& object);

  private:
    static Application* Instance() noexcept;

    Program* program_ = nullptr;
    int handlers_ = 0;
    std::vector<QPointer<QObject>> deleteWhenIdle_;
};

}  // namespace tessaro
