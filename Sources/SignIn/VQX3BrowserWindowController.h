#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationBrowserWindowNoBrowserLabelIdentifier =
    QStringLiteral("VQX3AutomationBrowserWindowNoBrowserLabelIdentifier");
inline const QString VQX3AutomationBrowserWindowWebViewIdentifier =
    QStringLiteral("VQX3AutomationBrowserWindowWebViewIdentifier");
inline const QString VQX3AutomationBrowserWindowIdentifier = QStringLiteral("VQX3AutomationBrowserWindowIdentifier");

class VQX3WebView;
class VQXLChallenge;

// The embedded web sign-in for an OAuth identity provider or the cloud account. Each
// window has its own browser profile that keeps nothing on disk, so the sign-in never
// touches the application's other web sessions. Every navigation is offered to the
// client library: once it recognises the sign-in result, the navigation that carries
// it is cancelled (it never loads), the completion runs once with 0 and the result,
// and the window closes. Closing it without a result answers 3 when asked to.
class VQX3BrowserWindowController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BrowserWindowController");
    // Code (0 signed in, 3 closed without a result), an unused value, the result.
    using CompletionHandler = std::function<void(int code, const QString& value, const QString& result)>;

    // A null URL takes the challenge's authentication address. nullptr-like failures
    // (no challenge, no completion) give a window that answers nothing and closes.
    VQX3BrowserWindowController(std::shared_ptr<VQXLChallenge> challenge, const QUrl& challengeURL,
                                bool cancelChallengeWhenClosed, CompletionHandler completionHandler,
                                QWidget* parent = nullptr);
    ~VQX3BrowserWindowController() override;

    QUrl challengeURL() const { return m_challengeURL; }
    std::shared_ptr<VQXLChallenge> challenge() const { return m_challenge; }
    // The page; nullptr when the browser engine could not be loaded.
    VQX3WebView* webView() const { return m_webView; }
    bool hasCompletionHandler() const { return static_cast<bool>(m_completionHandler); }
    // Answers 3 (when asked to) and closes.
    void cancel();
    // Replaced by a newer sign-in: answers 3 whatever the close rule, and closes.
    void supersede();

    // The sign-in result carried by a navigation, or an empty text.
    QString resultForNavigation(const QUrl& url) const;
    // The address an OAuth redirect must match exactly: the page's address without its
    // query and last path component.
    static QUrl locationUri(const QUrl& challengeURL);
    // The error page: the bundle's template with the title and the description, both
    // escaped; a null text (logged) when the template cannot be read.
    static QString errorPageHtml(const QString& title, const QString& description);
    static QString localizedTitleForLoadError(int errorCode, bool hostNotFound);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // True when the navigation may go on.
    bool navigationRequested(const QUrl& url);
    void showPageLoadError(const QString& description, bool hostNotFound);

    std::shared_ptr<VQXLChallenge> m_challenge;
    QUrl m_challengeURL;
    bool m_cancelChallengeWhenClosed = false;
    CompletionHandler m_completionHandler;
    VQX3WebView* m_webView = nullptr;
};
