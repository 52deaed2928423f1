// The install manager's entry point. A later start hands its URLs to the running
// instance and exits; the first one stays, receives URLs and answers them.

#include "VQX3IMAppDelegate.h"

#include "Sources/Launch/VQX3SimpleLogger.h"

#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/FilePermissions.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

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

    const QString identifier = bundle.bundleIdentifier().toLower();
    const QStringList urls = VQX3IMAppDelegate::urlArguments(QCoreApplication::arguments());
    // A later start hands its links to the running instance and ends; the first one
    // becomes the install manager.
    std::unique_ptr<VQX3IMAppDelegate> delegate;
    URLEventCenter::forward(identifier, urls, [&](bool forwarded) {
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
