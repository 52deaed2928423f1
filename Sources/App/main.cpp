// The desktop application's entry point.

#include "DemoDeployment.h"
#include "VQX3Application.h"

#include "Platform/Foundation/Bundle.h"
#include "Sources/App/VQX3AppDelegate.h"

#include <QTimer>

int main(int argc, char** argv) {
    VQX3Application app(argc, argv);
    const Bundle& bundle = Bundle::mainBundle();
    QApplication::setApplicationName(bundle.bundleName());
    QApplication::setApplicationVersion(bundle.shortVersionString());
    const auto delegate = app.delegate();
    delegate->applicationWillFinishLaunching();
    QTimer::singleShot(0, &app, [delegate] {
        DemoDeployment::prepare(*delegate);
        delegate->applicationDidFinishLaunching(QCoreApplication::arguments());
        DemoDeployment::attach(*delegate);
    });
    const int result = app.exec();
    DemoDeployment::tearDown();
    return result;
}
