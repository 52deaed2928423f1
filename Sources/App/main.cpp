// The desktop application's entry point.

#include "VQX3Application.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"

#include <QTimer>

int main(int argc, char** argv) {
    VQX3Application app(argc, argv);
    const Bundle& bundle = Bundle::mainBundle();
    QApplication::setApplicationName(bundle.bundleName());
    QApplication::setApplicationVersion(bundle.shortVersionString());
    // Until a real deployment is configured, the program signs in to the embedded demo one.
    VQXLClient::useEmbeddedDemoDeployment();
    const auto delegate = app.delegate();
    delegate->applicationWillFinishLaunching();
    QTimer::singleShot(0, &app, [delegate] { delegate->applicationDidFinishLaunching(QCoreApplication::arguments()); });
    return app.exec();
}
