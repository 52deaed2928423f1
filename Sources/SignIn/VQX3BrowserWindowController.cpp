#include "VQX3BrowserWindowController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLOAuthAuthenticationManager.h"
#include "Platform/VQXLibrary/VQXLPrukAuthenticationManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3WebView.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QLabel>

VQX3BrowserWindowController::VQX3BrowserWindowController(std::shared_ptr<VQXLChallenge> challenge,
                                                         const QUrl& challengeURL, bool cancelChallengeWhenClosed,
                                                         CompletionHandler completionHandler, QWidget* parent)
    : QWidget(parent, Qt::Window), m_challenge(std::move(challenge)), m_challengeURL(challengeURL),
      m_cancelChallengeWhenClosed(cancelChallengeWhenClosed), m_completionHandler(std::move(completionHandler)) {
    setObjectName(VQX3AutomationBrowserWindowIdentifier);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(VQX3LocalizedString("VQX3BrowserWindowController.title", "Sign in"));
    resize(520, 640);
    if (!m_challenge || !m_completionHandler) {
        VQX3Log::error("[%@] %@ Invalid parameter not satisfying: %@", ClassName,
                       QStringLiteral("initWithChallenge:challengeURL:cancelChallengeWhenClosed:completionHandler:"),
                       m_challenge ? QStringLiteral("completionHandler") : QStringLiteral("challenge"));
        m_completionHandler = nullptr;
        return;
    }
    if (m_challengeURL.isEmpty()) {
        const QVariant address = m_challenge->options().value(VQXLChallengeOptionAuthenticationURLKey);
        m_challengeURL = address.toUrl().isValid() ? address.toUrl() : m_challenge->challenge().location();
    }
    VQX3NSWindowExtension::centerOnScreen(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A page of its own that keeps nothing: other web sessions stay untouched.
    m_webView = VQX3WebView::create(this);
    if (!m_webView) {
        auto* failure = new QLabel(VQX3LocalizedString("VQX3BrowserWindowController.noBrowser",
                                                       "The sign-in page cannot be shown: the web browser "
                                                       "component could not be loaded."),
                                   this);
        failure->setObjectName(VQX3AutomationBrowserWindowNoBrowserLabelIdentifier);
        failure->setWordWrap(true);
        failure->setAlignment(Qt::AlignCenter);
        layout->addWidget(failure);
        return;
    }
    m_webView->setObjectName(VQX3AutomationBrowserWindowWebViewIdentifier);
    m_webView->setAccessibleName(VQX3LocalizedString("VQX3BrowserWindowController.accessibility", "Sign-in page"));
    layout->addWidget(m_webView);
    QPointer<VQX3BrowserWindowController> self(this);
    // Every navigation (of every frame) goes through the window first.
    m_webView->acceptNavigation = [self](const QUrl& url) { return !self || self->navigationRequested(url); };
    // Verification stays on: only a certificate the deployment names as its own is taken.
    m_webView->acceptCertificate = [](const QUrl& url, const QList<QSslCertificate>& chain,
                                      const QString& description) {
        const QList<QSslCertificate> trusted = VQXLConfigurationRetriever::additionalCaCertificates();
        for (const QSslCertificate& certificate : chain) {
            if (trusted.contains(certificate)) {
                return true;
            }
        }
        VQX3Log::warn("[%@] Refusing the certificate of %@: %@", ClassName, url.host(), description);
        return false;
    };
    m_webView->loadFailed = [self](const QString& description, bool hostNotFound) {
        if (!self) {
            return;
        }
        VQX3Log::debug("[%@] Error loading page '%@'.. { Called from: %@ }", ClassName, description,
                       QStringLiteral("webView:didFailProvisionalLoadWithError:forFrame:"));
        self->showPageLoadError(description, hostNotFound);
    };
    m_webView->load(m_challengeURL);
}

VQX3BrowserWindowController::~VQX3BrowserWindowController() {
    if (m_webView) {
        // Nothing the page still does reaches a window being destroyed.
        m_webView->acceptNavigation = nullptr;
        m_webView->loadFailed = nullptr;
    }
}

QUrl VQX3BrowserWindowController::locationUri(const QUrl& challengeURL) {
    QUrl url = challengeURL.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString path = url.path();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    path = slash >= 0 ? path.left(slash + 1) : QStringLiteral("/");
    url.setPath(path);
    return url;
}

QString VQX3BrowserWindowController::resultForNavigation(const QUrl& url) const {
    const QString service =
        m_challenge && m_challenge->credentialCache() ? m_challenge->credentialCache()->service() : QString();
    if (service == VQXLCredentialServiceNames::OAuth) {
        return VQXLOAuthAuthenticationManager::parseAuthenticationRedirectRequest(url, locationUri(m_challengeURL));
    }
    if (service == VQXLCredentialServiceNames::Pruk) {
        return VQXLPrukAuthenticationManager::parseAuthenticationRedirectRequest(url);
    }
    return QString();
}

bool VQX3BrowserWindowController::navigationRequested(const QUrl& url) {
    if (!m_completionHandler) {
        // The result was taken: nothing more loads in this window.
        return false;
    }
    const QString result = resultForNavigation(url);
    if (result.isEmpty()) {
        return true;
    }
    auto completion = std::exchange(m_completionHandler, nullptr);
    completion(0, QString(), result);
    QPointer<VQX3BrowserWindowController> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (guard) {
                guard->close();
            }
        },
        Qt::QueuedConnection);
    // The navigation that carries the result never reaches its host.
    return false;
}

QString VQX3BrowserWindowController::errorPageHtml(const QString& title, const QString& description) {
    const QString path =
        Bundle::mainBundle().pathForResource(QStringLiteral("PrukBrowserError"), QStringLiteral("html"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        VQX3Log::error("[%@] Could not present page load error, because failed to read HTML string for it. Error "
                       "'%@'. { Called from: %@ }",
                       ClassName, path.isEmpty() ? QStringLiteral("No such resource") : file.errorString(),
                       QStringLiteral("showPageLoadError:forFrame:"));
        return QString();
    }
    const QString page = QString::fromUtf8(file.readAll());
    // Both texts come from outside (host names, addresses): they are text, never markup.
    const QString arguments[] = {title.toHtmlEscaped(), description.toHtmlEscaped()};
    QString result;
    int argument = 0;
    int from = 0;
    for (int at = page.indexOf(QStringLiteral("%@")); at >= 0; at = page.indexOf(QStringLiteral("%@"), from)) {
        result += page.mid(from, at - from);
        result += argument < 2 ? arguments[argument] : QString();
        ++argument;
        from = at + 2;
    }
    result += page.mid(from);
    return result;
}

QString VQX3BrowserWindowController::localizedTitleForLoadError(int, bool hostNotFound) {
    return hostNotFound ? VQX3LocalizedString("VQX3BrowserWindowController.cantFindTheServer", "Can't Find the Server")
                        : VQX3LocalizedString("VQX3BrowserWindowController.cantOpenThePage", "Can't Open the Page");
}

void VQX3BrowserWindowController::showPageLoadError(const QString& description, bool hostNotFound) {
    const QString page = errorPageHtml(localizedTitleForLoadError(0, hostNotFound), description);
    if (m_webView && !page.isNull()) {
        m_webView->setHtml(page, m_challengeURL);
    }
}

void VQX3BrowserWindowController::cancel() { close(); }

void VQX3BrowserWindowController::supersede() {
    if (auto completion = std::exchange(m_completionHandler, nullptr)) {
        completion(3, QString(), QString());
    }
    close();
}

void VQX3BrowserWindowController::closeEvent(QCloseEvent* event) {
    if (auto completion = std::exchange(m_completionHandler, nullptr)) {
        if (m_cancelChallengeWhenClosed) {
            completion(3, QString(), QString());
        }
    }
    QWidget::closeEvent(event);
}
