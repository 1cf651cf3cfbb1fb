#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/ui/message_box.h"

namespace tessaro {

// What a run-time error says in its message box: the kind of error and the file
// or field concerned.
QString RunTimeErrorText(const std::exception& error);

// A text of the program's own that quotes paths in the system's encoding and
// values in the files' code page, as a run-time error's does.
QString SystemText(std::string_view text);

// The running program: its message box, its end, and its one error boundary.
// Ending is immediate: every window is hidden at once, no window runs its closing
// behaviour, the event loops are told to return, and whatever runs a loop of its
// own (a race) hears of it through `ending` and stops.
//
// The boundary is where the program's own code is entered: each step of the
// start-up runs through Run, and each handler of a window through Connect (or
// Run), so a run-time error is caught before it reaches any of Qt's code, which
// is not built to let exceptions pass.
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

    // Runs a step of the start-up or a handler inside the boundary: a run-time
    // error in it is reported as above and goes no further. False when the
    // program is ending.
    bool Run(const std::function<void()>& step);

    // Connects `signal` of `sender` to `handler`, run through Run whenever the
    // signal comes. The handler takes no arguments: a member function of
    // `receiver`, or anything callable; the connection ends with `receiver`.
    template <class Sender, class Signal, class Receiver, class Handler>
    QMetaObject::Connection Connect(const Sender* sender, Signal signal, Receiver* receiver,
                                    Handler handler) {
        return QObject::connect(sender, signal, receiver, [this, receiver, handler] {
            Run([&] {
                if constexpr (std::is_member_function_pointer_v<Handler>) {
                    (receiver->*handler)();
                } else {
                    handler();
                }
            });
        });
    }

    // Runs the event loop until the program ends; returns the exit status.
    int Exec();

  signals:
    void ending();

  private:
    std::unique_ptr<MessageBox> messages_;
    bool ending_ = false;
    int status_ = 0;
};

}  // namespace tessaro
