// The install manager's entry point. A later start hands its URLs to the running
// instance and exits; the first one stays, receives URLs and answers them.

#include "VQX3IMAppDelegate.h"

#include "Sources/Launch/VQX3SimpleLogger.h"

#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/FilePermissions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// OpenSSL's own convention: SSL_CERT_FILE names a file of further trusted authorities,
// which Qt does not read by itself. They are added to the system's, never in place of them.
void trustAuthoritiesOfTheEnvironment() {
    const QString path = qEnvironmentVariable("SSL_CERT_FILE");
    if (path.isEmpty()) {
        return;
    }
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(path, QSsl::Pem);
    if (authorities.isEmpty()) {
        return;
    }
    // Adding to the default configuration would end Qt's lookup of the system's
    // authorities on demand, and with it their trust: they are listed with the others.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString usage(const QString& name) {
    return QStringLiteral("Usage: LorimelInstallManager [%1] [%2] [LINK...]\n"
                          "\n"
                          "%3's install manager: it answers meeting-portal links and keeps the\n"
                          "application's link schemes registered. The first start stays running and puts\n"
                          "itself into the desktop's login items; a later start hands its links to it and\n"
                          "ends.\n"
                          "\n"
                          "  %2  do not add the install manager to the login items\n"
                          "  %1  do not look for the application\n"
                          "  --help, -h               show this text and end\n"
                          "  --version                show the version and end\n")
        .arg(VQX3IMAppDelegate::DontSearchArgument, VQX3IMAppDelegate::DontAddToLoginItemsArgument, name);
}

} // namespace

int main(int argc, char** argv) {
    // What this process makes under the home folder (its log among them) is the user's alone.
    FilePermissions::restrictNewFiles();
    QCoreApplication app(argc, argv);
    Bundle::setMainBundle(VQX3IMAppDelegate::resourcePath());
    const Bundle& bundle = Bundle::mainBundle();
    QCoreApplication::setApplicationName(bundle.bundleName());
    QCoreApplication::setApplicationVersion(bundle.shortVersionString());
    FilePermissions::tightenApplicationStorage();

    // Asked what it is, it says so and ends, changing nothing (no login item, no link
    // handler, no running instance).
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(qPrintable(usage(bundle.bundleName())), stdout);
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("%s %s\n", qPrintable(bundle.bundleName()), qPrintable(bundle.shortVersionString()));
        return 0;
    }
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "%s: unknown option '%s'\n%s", qPrintable(QFileInfo(arguments.first()).fileName()),
                         qPrintable(argument), qPrintable(usage(bundle.bundleName())));
            return 2;
        }
    }

    const QString identifier = bundle.bundleIdentifier().toLower();
    const QStringList urls = VQX3IMAppDelegate::urlArguments(QCoreApplication::arguments());
    // A later start hands its links to the running instance and ends; the first one
    // becomes the install manager. A link longer than a connection may carry goes as
    // its notice, which the running instance refuses as if the link had come.
    std::unique_ptr<VQX3IMAppDelegate> delegate;
    URLEventCenter::forward(identifier, URLEventCenter::forwardedTexts(urls), [&](bool forwarded) {
        if (forwarded) {
            QCoreApplication::exit(0);
            return;
        }
        trustAuthoritiesOfTheEnvironment();
        delegate = std::make_unique<VQX3IMAppDelegate>();
        delegate->applicationWillFinishLaunching();
        // The install manager shows nothing: a link refused for its length is logged.
        URLEventCenter::shared().setRefusalHandler([started = delegate.get()](qsizetype length) {
            started->logger()->log(cocoaFormat("[%@] Refused a link of %ld bytes, longer than %ld",
                                               VQX3IMAppDelegate::ClassName, static_cast<long>(length),
                                               static_cast<long>(URLEventCenter::MaximumLength)));
        });
        QString error;
        if (!URLEventCenter::shared().listen(identifier, &error)) {
            delegate->logger()->log(
                cocoaFormat("[%@] Cannot receive URLs of later starts: %@", VQX3IMAppDelegate::ClassName, error));
        }
        for (const QString& url : urls) {
            URLEventCenter::shared().post(url);
        }
        VQX3IMAppDelegate* started = delegate.get();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, started,
                         [started] { started->applicationWillTerminate(); });
        started->applicationDidFinishLaunching(QCoreApplication::arguments());
    });
    const int status = app.exec();
    if (delegate) {
        URLEventCenter::shared().close();
    }
    return status;
}
