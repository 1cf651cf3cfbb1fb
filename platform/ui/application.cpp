#include "platform/ui/application.h"

#include <utility>

#include "platform/system/version.h"
#include "platform/ui/accessible_roles.h"
#include "platform/ui/program.h"
#include "platform/ui/program_icon.h"
#include "platform/ui/program_style.h"

namespace tessaro {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kBuiltInTitle));
    // The window and the desktop entry are one application to the desktop.
    setDesktopFileName(QString::fromLatin1(kAppId));
    // Every window shows the program's icon, in the size its title bar needs.
    // The other thread of the start reads the font database next, and, as an
    // X11 window hands the window manager every size of its icon when it is
    // first shown, the icon's drawings.
    ApplicationMade(platformName() == QLatin1String("xcb"));
    setWindowIcon(ProgramIcon(WindowIconDrawings()));
    InstallProgramStyle();
    InstallAccessibleRoles();
    // Two starts of the font configuration at once would each do the whole
    // work: the toolkit may start using fonts only after this.
    WaitForFontConfiguration();
}

Application::~Application() {
    // The other thread of the start may still be reading through the toolkit.
    Finish();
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
        // The last guard: a handler outside the program's boundary.
        ++pastTheBoundary_;
        program_->FailWithCurrentException();
    }
    return true;
}

}  // namespace tessaro
