#include "VQX3DebugWindowController.h"

#include "Sources/Toolkit/VQX3WebView.h"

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
    setObjectName(VQX3AutomationDebugWindowIdentifier);
    setWindowTitle(QStringLiteral("Debug"));
    setAccessibleName(windowTitle());

    // A page of its own: nothing of these pages is kept or shared.
    m_webView = VQX3WebView::create();
    if (m_webView) {
        m_webView->setObjectName(VQX3AutomationDebugWindowWebViewIdentifier);
        m_webView->setAccessibleName(VQX3LocalizedString("VQX3DebugWindowController.page", "Web page"));
    }

    m_webAddressLabel = new QLabel(VQX3LocalizedString("VQX3DebugWindowController.address", "Address:"));
    m_webAddressLabel->setObjectName(VQX3AutomationDebugWindowAddressLabelIdentifier);
    m_webAddressInput = new QLineEdit;
    m_webAddressInput->setObjectName(VQX3AutomationDebugWindowAddressInputIdentifier);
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
    m_progressIndicator->setObjectName(VQX3AutomationDebugWindowProgressIndicatorIdentifier);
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
    if (m_webView) {
        column->addWidget(m_webView, 1);
    } else {
        auto* failure = new QLabel(VQX3LocalizedString("VQX3DebugWindowController.noBrowser",
                                                       "The web browser component could not be loaded."));
        failure->setObjectName(VQX3AutomationDebugWindowNoBrowserLabelIdentifier);
        failure->setAlignment(Qt::AlignCenter);
        column->addWidget(failure, 1);
        m_webAddressInput->setEnabled(false);
    }

    connectControls();
    resize(800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    updateHistoryButtons();
}

void VQX3DebugWindowController::connectControls() {
    connect(m_webAddressInput, &QLineEdit::returnPressed, this, [this] { loadWebPage(); });
    connect(m_backButton, &QPushButton::clicked, this, [this] { goBack(); });
    connect(m_forwardButton, &QPushButton::clicked, this, [this] { goForward(); });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { refreshWebPage(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stopLoading(); });
    if (m_webView) {
        m_webView->loadStarted = [this] {
            m_loading = true;
            m_progressIndicator->show();
            m_progressIndicator->setRange(0, 0); // animating
        };
        m_webView->loadFinished = [this](bool succeeded) {
            m_loading = false;
            m_progressIndicator->setRange(0, 1); // stopped, still shown
            m_progressIndicator->setValue(succeeded ? 1 : 0);
            updateHistoryButtons();
        };
        m_webView->urlChanged = [this](const QUrl&) { updateHistoryButtons(); };
    }
}

VQX3DebugWindowController::~VQX3DebugWindowController() {
    // The page goes first: nothing it still reports reaches the half-destroyed window.
    delete m_webView;
    m_webView = nullptr;
}

void VQX3DebugWindowController::loadWebPage() {
    const std::optional<QUrl> url = urlFromTypedAddress(m_webAddressInput->text());
    if (!url || !m_webView) {
        QApplication::beep();
        return;
    }
    VQX3Log::info("[%@] Loading %@", ClassName, VQX3RichObjectsDescriptions::maskedURLString(*url));
    m_webView->load(*url);
}

void VQX3DebugWindowController::refreshWebPage() {
    if (m_webView) {
        m_webView->reload();
    }
}

void VQX3DebugWindowController::goBack() {
    if (m_webView) {
        m_webView->back();
    }
    showCurrentAddress();
}

void VQX3DebugWindowController::goForward() {
    if (m_webView) {
        m_webView->forward();
    }
    showCurrentAddress();
}

void VQX3DebugWindowController::stopLoading() {
    if (m_webView) {
        m_webView->stop();
    }
    showCurrentAddress();
}

QUrl VQX3DebugWindowController::currentURL() const { return m_webView ? m_webView->url() : QUrl(); }

void VQX3DebugWindowController::showCurrentAddress() {
    const QUrl url = m_webView ? m_webView->url() : QUrl();
    m_webAddressInput->setText(url.isEmpty() ? QString() : url.toString());
}

void VQX3DebugWindowController::updateHistoryButtons() {
    m_backButton->setEnabled(m_webView && m_webView->canGoBack());
    m_forwardButton->setEnabled(m_webView && m_webView->canGoForward());
}
