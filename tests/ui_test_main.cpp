#include <gtest/gtest.h>

#include "platform/ui/application.h"

// Widget tests need one application object for the whole run: the program's own,
// so that run-time errors in event handlers go where they go in play. They draw
// off screen unless a platform is chosen, so they run without a display; on
// Windows they use the system's own platform, whose fonts the windows are
// measured in (the off-screen one has none there).
int main(int argc, char** argv) {
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    tessaro::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
