#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

inline const QString VQX3AutomationDebugWindowAddressInputIdentifier =
    QStringLiteral("VQX3AutomationDebugWindowAddressInputIdentifier");
inline const QString VQX3AutomationDebugWindowAddressLabelIdentifier =
    QStringLiteral("VQX3AutomationDebugWindowAddressLabelIdentifier");
inline const QString VQX3AutomationDebugWindowIdentifier = QStringLiteral("VQX3AutomationDebugWindowIdentifier");
inline const QString VQX3AutomationDebugWindowNoBrowserLabelIdentifier =
    QStringLiteral("VQX3AutomationDebugWindowNoBrowserLabelIdentifier");
inline const QString VQX3AutomationDebugWindowProgressIndicatorIdentifier =
    QStringLiteral("VQX3AutomationDebugWindowProgressIndicatorIdentifier");
inline const QString VQX3AutomationDebugWindowWebViewIdentifier =
    QStringLiteral("VQX3AutomationDebugWindowWebViewIdentifier");

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class VQX3WebView;

// A small diagnostic browser ("Debug"): an address field, back, forward, refresh and stop,
// a web view and a progress indicator. It loads only web addresses (http and https; a
// typed host name gets "http://"), in a browser profile of its own that keeps nothing
// on disk, so it shares no cookies or storage with the program's other web views.
// The window manager offers it only in debug mode.
class VQX3DebugWindowController : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3DebugWindowController");

    explicit VQX3DebugWindowController(QWidget* parent = nullptr);
    ~VQX3DebugWindowController() override;

    // The address to load for a typed text: nullopt for an empty text or a scheme other
    // than http and https.
    static std::optional<QUrl> urlFromTypedAddress(const QString& text);

    void loadWebPage();
    void refreshWebPage();
    void goBack();
    void goForward();
    void stopLoading();

    QLabel* webAddressLabel() const { return m_webAddressLabel; }
    QLineEdit* webAddressInput() const { return m_webAddressInput; }
    QPushButton* refreshButton() const { return m_refreshButton; }
    QPushButton* backButton() const { return m_backButton; }
    QPushButton* forwardButton() const { return m_forwardButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    VQX3WebView* webView() const { return m_webView; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    bool isLoading() const { return m_loading; }
    // The main frame's address; empty before the first page.
    QUrl currentURL() const;

private:
    // The controls' targets and the page's load reports.
    void connectControls();
    void updateHistoryButtons();
    void showCurrentAddress();
    QLabel* m_webAddressLabel = nullptr;
    QLineEdit* m_webAddressInput = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_forwardButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    VQX3WebView* m_webView = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    bool m_loading = false;
};
