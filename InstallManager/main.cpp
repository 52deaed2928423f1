// The install manager's entry point. A later start hands its URLs to the running
// instance and exits; the first one stays, receives URLs and answers them.

#include "VQX3IMAppDelegate.h"

#include "Sources/Core/Launch/VQX3SimpleLogger.h"

#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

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
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bundle::setMainBundle(VQX3IMAppDelegate::resourcePath());
    const Bundle& bundle = Bundle::mainBundle();
    QCoreApplication::setApplicationName(bundle.bundleName());
    QCoreApplication::setApplicationVersion(bundle.shortVersionString());

    const QString identifier = bundle.bundleIdentifier().toLower();
    const QStringList urls = VQX3IMAppDelegate::urlArguments(QCoreApplication::arguments());
    if (URLEventCenter::forward(identifier, urls)) {
        return 0;
    }

    trustAuthoritiesOfTheEnvironment();
    VQX3IMAppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    QString error;
    if (!URLEventCenter::shared().listen(identifier, &error)) {
        delegate.logger()->log(
            cocoaFormat("[%@] Cannot receive URLs of later starts: %@", VQX3IMAppDelegate::ClassName, error));
    }
    for (const QString& url : urls) {
        URLEventCenter::shared().post(url);
    }
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QTimer::singleShot(0, &delegate,
                       [&delegate] { delegate.applicationDidFinishLaunching(QCoreApplication::arguments()); });
    const int status = app.exec();
    URLEventCenter::shared().close();
    return status;
}
