// The desktop application's entry point.

#include "Platform/Foundation/Bundle.h"
#include "Platform/KXU/VQX3Log.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Bundle& bundle = Bundle::mainBundle();
    QApplication::setApplicationName(bundle.bundleName());
    QApplication::setApplicationVersion(bundle.shortVersionString());
    VQX3Log::info("[%@] Starting %@ %@ (resources in %@)", "main", bundle.bundleName(), bundle.bundleVersion(),
                  bundle.resourcePath());

    // The start-up sequence, the sign-in and the main window are not built yet:
    // this build shows what exists and says so.
    QLabel window(QStringLiteral("Lorimel %1\n\nThe application core is being built; sign-in and calls are not "
                                 "available in this build yet.")
                      .arg(bundle.shortVersionString()));
    window.setMargin(24);
    window.setWindowTitle(QStringLiteral("Lorimel"));
    window.show();
    if (qEnvironmentVariableIsSet("LORIMEL_QUIT_AFTER_START")) {
        return 0;
    }
    return app.exec();
}
