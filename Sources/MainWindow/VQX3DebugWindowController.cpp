#include "VQX3DebugWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

QPushButton* debugButton(const char* objectName, const QString& title) {
    auto* button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAccessibleName(title);
    return button;
}

} // namespace

std::optional<QUrl> VQX3DebugWindowController::urlFromTypedAddress(const QString& text) {
    const QString address = text.trimmed();
    if (address.isEmpty()) {
        return std::nullopt;
    }
    // A scheme is a name and a colon not followed by a port number ("host:8080" has none).
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:(?!\\d)"));
    const QUrl url(scheme.match(address).hasMatch() ? address : QStringLiteral("http://%1").arg(address),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        return std::nullopt;
    }
    return url;
}

VQX3DebugWindowController::VQX3DebugWindowController(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("VQX3DebugWindow"));
    setWindowTitle(QStringLiteral("Debug"));
    setAccessibleName(windowTitle());

    // An off-the-record profile: nothing of these pages is kept or shared.
    m_profile = new QWebEngineProfile(this);
    m_webView = new QWebEngineView;
    m_webView->setObjectName(QStringLiteral("VQX3DebugWindowWebView"));
    m_webView->setAccessibleName(VQX3LocalizedString("VQX3DebugWindowController.page", "Web page"));
    m_webView->setPage(new QWebEnginePage(m_profile, m_webView));

    m_webAddressLabel = new QLabel(VQX3LocalizedString("VQX3DebugWindowController.address", "Address:"));
    m_webAddressLabel->setObjectName(QStringLiteral("VQX3DebugWindowAddressLabel"));
    m_webAddressInput = new QLineEdit;
    m_webAddressInput->setObjectName(QStringLiteral("VQX3DebugWindowAddressInput"));
    m_webAddressInput->setAccessibleName(m_webAddressLabel->text());
    m_webAddressLabel->setBuddy(m_webAddressInput);
    m_backButton =
        debugButton("VQX3DebugWindowBackButton", VQX3LocalizedString("VQX3DebugWindowController.back", "Back"));
    m_forwardButton = debugButton("VQX3DebugWindowForwardButton",
                                  VQX3LocalizedString("VQX3DebugWindowController.forward", "Forward"));
    m_refreshButton = debugButton("VQX3DebugWindowRefreshButton",
                                  VQX3LocalizedString("VQX3DebugWindowController.refresh", "Refresh"));
    m_stopButton =
        debugButton("VQX3DebugWindowStopButton", VQX3LocalizedString("VQX3DebugWindowController.stop", "Stop"));
    m_progressIndicator = new QProgressBar;
    m_progressIndicator->setObjectName(QStringLiteral("VQX3DebugWindowProgressIndicator"));
    m_progressIndicator->setAccessibleName(VQX3LocalizedString("VQX3DebugWindowController.progress", "Loading"));
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedWidth(80);
    m_progressIndicator->setRange(0, 1);
    m_progressIndicator->hide();

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_backButton);
    bar->addWidget(m_forwardButton);
    bar->addWidget(m_refreshButton);
    bar->addWidget(m_stopButton);
    bar->addWidget(m_webAddressLabel);
    bar->addWidget(m_webAddressInput, 1);
    bar->addWidget(m_progressIndicator);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(m_webView, 1);

    connect(m_webAddressInput, &QLineEdit::returnPressed, this, [this] { loadWebPage(); });
    connect(m_backButton, &QPushButton::clicked, this, [this] { goBack(); });
    connect(m_forwardButton, &QPushButton::clicked, this, [this] { goForward(); });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refreshWebPage(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stopLoading(); });
    connect(m_webView, &QWebEngineView::loadStarted, this, [this] {
        m_loading = true;
        m_progressIndicator->show();
        m_progressIndicator->setRange(0, 0); // animating
    });
    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool succeeded) {
        m_loading = false;
        m_progressIndicator->setRange(0, 1); // stopped, still shown
        m_progressIndicator->setValue(succeeded ? 1 : 0);
        updateHistoryButtons();
    });
    connect(m_webView, &QWebEngineView::urlChanged, this, [this] { updateHistoryButtons(); });

    resize(800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    updateHistoryButtons();
}

VQX3DebugWindowController::~VQX3DebugWindowController() {
    // The page goes before its profile.
    delete m_webView;
    m_webView = nullptr;
}

void VQX3DebugWindowController::loadWebPage() {
    const std::optional<QUrl> url = urlFromTypedAddress(m_webAddressInput->text());
    if (!url) {
        QApplication::beep();
        return;
    }
    VQX3Log::info("[%@] Loading %@", ClassName, VQX3RichObjectsDescriptions::maskedURLString(*url));
    m_webView->load(*url);
}

void VQX3DebugWindowController::refreshWebPage() { m_webView->reload(); }

void VQX3DebugWindowController::goBack() {
    m_webView->back();
    showCurrentAddress();
}

void VQX3DebugWindowController::goForward() {
    m_webView->forward();
    showCurrentAddress();
}

void VQX3DebugWindowController::stopLoading() {
    m_webView->stop();
    showCurrentAddress();
}

QUrl VQX3DebugWindowController::currentURL() const { return m_webView ? m_webView->url() : QUrl(); }

void VQX3DebugWindowController::showCurrentAddress() {
    const QUrl url = m_webView->url();
    m_webAddressInput->setText(url.isEmpty() ? QString() : url.toString());
}

void VQX3DebugWindowController::updateHistoryButtons() {
    QWebEngineHistory* history = m_webView ? m_webView->history() : nullptr;
    m_backButton->setEnabled(history && history->canGoBack());
    m_forwardButton->setEnabled(history && history->canGoForward());
}
