#include "platform/ui/program.h"

#include <QApplication>
#include <QStringDecoder>
#include <QWidget>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/system/codepage.h"
#include "platform/ui/application.h"

namespace tessaro {

QString RunTimeErrorText(const std::exception& error) {
    // The error's own text names its kind and the file or field, for example
    // "File not found: /path/horse.dat".
    return SystemText(error.what());
}

QString SystemText(std::string_view text) {
    // It may quote a value in the files' code page next to a path in the
    // system's encoding (UTF-8 on Linux, the code page on Windows), and a letter
    // the code page cannot hold in UTF-8. Text that reads as UTF-8 is taken as
    // such; anything else is in the code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!utf8.hasError()) {
        return decoded;
    }
    return QString::fromStdString(CodePageToUtf8(text));
}

Program::Program(std::unique_ptr<MessageBox> messages) : messages_(std::move(messages)) {}

Program::~Program() = default;

void Program::ShowMessage(const QString& text) {
    const Application::HandlerScope waiting;
    messages_->Show(text);
}

void Program::End(int status) {
    if (ending_) {
        return;
    }
    ending_ = true;
    status_ = status;
    emit ending();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
    }
    QCoreApplication::exit(status);
}

void Program::Fail(const std::exception& error) {
    if (ending_) {
        return;
    }
    ShowMessage(RunTimeErrorText(error));
    End(EXIT_FAILURE);
}

void Program::FailWithCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        Fail(error);
    } catch (...) {
        Fail(std::runtime_error("Unexpected error"));
    }
}

bool Program::Run(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        FailWithCurrentException();
    }
    return !ending_;
}

int Program::Exec() {
    if (ending_) {
        return status_;
    }
    const int status = QApplication::exec();
    return ending_ ? status_ : status;
}

}  // namespace tessaro
