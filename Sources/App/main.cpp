// The desktop application's entry point.

#include "VQX3Application.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Headset/SimulatedSpokesRuntime.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"

#include <QTimer>

#include <cstdio>

namespace {

// The demo user named by "--sign-in-as NAME" or "--sign-in-as=NAME"; empty when none.
QString signInAsArgument(const QStringList& arguments, bool* missing) {
    const QString option = QStringLiteral("--sign-in-as");
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == option) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                *missing = true;
                return QString();
            }
            return arguments.at(i + 1);
        }
        if (argument.startsWith(option + QLatin1Char('='))) {
            const QString value = argument.mid(option.size() + 1);
            *missing = value.isEmpty();
            return value;
        }
    }
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    VQX3Application app(argc, argv);
    const Bundle& bundle = Bundle::mainBundle();
    QApplication::setApplicationName(bundle.bundleName());
    QApplication::setApplicationVersion(bundle.shortVersionString());
    bool missing = false;
    const QString signInAs = signInAsArgument(QCoreApplication::arguments(), &missing);
    if (missing) {
        std::fprintf(stderr, "--sign-in-as needs the name of a demo user\n");
        return 2;
    }
    // Until a real deployment is configured, the program configures from the embedded demo one.
    if (!VQXLClient::useEmbeddedDemoDeployment(signInAs)) {
        std::fprintf(stderr, "No demo user is called '%s'\n", signInAs.toLocal8Bit().constData());
        return 2;
    }
    if (signInAs.isEmpty()) {
        std::printf("Demo deployment: settings address %s\nDemo users (address  password):\n",
                    VQXLClient::embeddedDemoSettingsAddress().toLocal8Bit().constData());
        for (const QString& line : VQXLClient::embeddedDemoAccounts()) {
            std::printf("  %s\n", line.toLocal8Bit().constData());
        }
        std::fflush(stdout);
    }
    // The demo machine has one of the vendor's headsets plugged in, on the simulated runtime.
    SimulatedSpokesRuntime::shared().attachDevice(QStringLiteral("Demo Headset"));
    const auto delegate = app.delegate();
    delegate->applicationWillFinishLaunching();
    QTimer::singleShot(0, &app, [delegate] { delegate->applicationDidFinishLaunching(QCoreApplication::arguments()); });
    return app.exec();
}
