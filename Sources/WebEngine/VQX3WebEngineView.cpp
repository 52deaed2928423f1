// The browser engine behind VQX3WebView, built as a module that the program loads
// when it first shows a web page.

#include "Sources/Toolkit/VQX3WebView.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

class VQX3WebEnginePage : public QWebEnginePage {
public:
    VQX3WebEnginePage(QWebEngineProfile* profile, VQX3WebView* view) : QWebEnginePage(profile, view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        return !m_view->acceptNavigation || m_view->acceptNavigation(url);
    }

private:
    VQX3WebView* m_view;
};

class VQX3WebEngineView final : public VQX3WebView {
public:
    explicit VQX3WebEngineView(QWidget* parent) : VQX3WebView(parent) {
        // A profile of its own that keeps nothing: other pages' sessions stay untouched.
        m_profile = new QWebEngineProfile(this);
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_view = new QWebEngineView(this);
        m_page = new VQX3WebEnginePage(m_profile, this);
        m_view->setPage(m_page);
        setFocusProxy(m_view);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);

        connect(m_page, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError& error) {
            QWebEngineCertificateError copy = error;
            if (acceptCertificate && acceptCertificate(error.url(), error.certificateChain(), error.description())) {
                copy.acceptCertificate();
            } else {
                copy.rejectCertificate();
            }
        });
        connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.isErrorPage() || !loadFailed) {
                return;
            }
            // Chromium's "name not resolved" is -105.
            loadFailed(info.errorString(),
                       info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain && info.errorCode() == -105);
        });
        connect(m_view, &QWebEngineView::loadStarted, this, [this] {
            if (loadStarted) {
                loadStarted();
            }
        });
        connect(m_view, &QWebEngineView::loadFinished, this, [this](bool succeeded) {
            if (loadFinished) {
                loadFinished(succeeded);
            }
        });
        connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
            if (urlChanged) {
                urlChanged(url);
            }
        });
    }

    ~VQX3WebEngineView() override {
        // The page goes before its profile.
        m_view->setPage(nullptr);
        delete m_page;
    }

    void load(const QUrl& url) override { m_view->load(url); }
    void setHtml(const QString& html, const QUrl& baseUrl) override { m_view->setHtml(html, baseUrl); }
    void reload() override { m_view->reload(); }
    void stop() override { m_view->stop(); }
    void back() override { m_view->back(); }
    void forward() override { m_view->forward(); }
    bool canGoBack() const override { return m_view->history()->canGoBack(); }
    bool canGoForward() const override { return m_view->history()->canGoForward(); }
    QUrl url() const override { return m_view->url(); }
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> result) override {
        m_page->runJavaScript(script, [result = std::move(result)](const QVariant& value) {
            if (result) {
                result(value);
            }
        });
    }

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebEnginePage* m_page = nullptr;
};

} // namespace

// Qt's global shared OpenGL context, which the engine composes its pages with. Qt makes
// it at start when Qt::AA_ShareOpenGLContexts is set; the program does not set it (the
// context would load the GL driver into every start), so the context is made here, the
// first time a page is shown. Qt Gui exports these functions without a public header.
void qt_gl_set_global_share_context(QOpenGLContext* context);
QOpenGLContext* qt_gl_global_share_context();

namespace {

void makeSharedGraphicsContext() {
    if (qt_gl_global_share_context()) {
        return;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

extern "C" Q_DECL_EXPORT VQX3WebView* lorimelCreateWebView(QWidget* parent) {
    makeSharedGraphicsContext();
    return new VQX3WebEngineView(parent);
}
