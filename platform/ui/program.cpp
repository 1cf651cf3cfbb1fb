#include "platform/ui/program.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStringDecoder>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/system/codepage.h"
#include "platform/system/errors.h"
#include "platform/system/version.h"
#include "platform/ui/controls.h"
#include "platform/ui/program_icon.h"
#include "platform/ui/program_style.h"

namespace tessaro {

namespace {

// The window a message box belongs to: the active one, or while the program is
// in the background, its main window on screen.
QWidget* MessageOwner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Window) {
            return window;
        }
    }
    return nullptr;
}

// The width a window manager's title bar needs to show a caption whole: the
// caption in a bold title font beside a window icon and three buttons, each
// about as wide as the title bar is high, with some room between them. (Qt's
// own allowance is less than some window managers take: openbox cuts "Tessaro"
// to "Te... ro".)
int TitleBarWidth(const QString& caption, const QFont& font, const QWidget* owner) {
    constexpr int kIconAndButtons = 4;
    constexpr int kRoomBetween = 2;
    QFont title = font;
    title.setBold(true);
    const QFontMetrics metrics(title);
    int bar = metrics.lineSpacing() * 3 / 2;
    if (owner != nullptr && owner->windowHandle() != nullptr) {
        bar = std::max(bar, owner->windowHandle()->frameMargins().top());
    }
    return metrics.horizontalAdvance(caption) + (kIconAndButtons + kRoomBetween) * bar;
}

// A message box is at least as wide as its caption needs.
void FitCaption(QMessageBox& box, const QWidget* owner) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) {
        return;
    }
    const int width = TitleBarWidth(box.windowTitle(), box.font(), owner);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

void QtMessageBox::Show(const QString& text) {
    QWidget* owner = MessageOwner();
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    owner);
    FitCaption(box, owner);
    // Messages quote values and paths from files and fields: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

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

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kBuiltInTitle));
    // The window and the desktop entry are one application to the desktop.
    setDesktopFileName(QString::fromLatin1(kAppId));
    // Every window shows the program's icon, in the size its title bar needs.
    setWindowIcon(ProgramIcon());
    InstallProgramStyle();
    InstallFontSubstitutions();
    InstallAccessibleRoles();
}

Application::HandlerScope::HandlerScope() noexcept : HandlerScope(Instance()) {}

Application::HandlerScope::HandlerScope(Application* application) noexcept
    : application_(application) {
    if (application_ != nullptr) {
        ++application_->handlers_;
    }
}

Application::HandlerScope::~HandlerScope() {
    if (application_ == nullptr || --application_->handlers_ > 0) {
        return;
    }
    // Back in the main loop (or in code outside any event): what was unloaded
    // meanwhile can go now.
    for (const QPointer<QObject>& object : std::exchange(application_->deleteWhenIdle_, {})) {
        if (object) {
            object->deleteLater();
        }
    }
}

Application* Application::Instance() noexcept {
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

void Application::DeleteWhenIdle(QObject& object) {
    Application* application = Instance();
    if (application == nullptr || application->handlers_ == 0) {
        object.deleteLater();
        return;
    }
    application->deleteWhenIdle_.emplace_back(&object);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    const HandlerScope handling(this);
    if (program_ == nullptr) {
        return QApplication::notify(receiver, event);
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        program_->FailWithCurrentException();
    }
    return true;
}

}  // namespace tessaro
