#include "VQX3Alert.h"

#include "VQX3AlertImages.h"
#include "VQX3AlertView.h"
#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"
#include "Sources/Windows/VQX3OverlayWindow.h"
#include "VQX3ProxyCredentialsAlertView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QRegion>

namespace {

// Tells the alert when its host window is about to close. The alert owns it and may
// end it from inside the report.
// Hears the host window close, or the program hide it (a window put away for good,
// as the sign-in window is once the main window shows; a minimised window's hiding
// comes from the window system and is not one).
class HostCloseWatcher : public QObject {
public:
    HostCloseWatcher(QObject* host, std::function<void(bool hidden)> onClose)
        : m_host(host), m_onClose(std::move(onClose)) {
        host->installEventFilter(this);
    }
    ~HostCloseWatcher() override {
        if (m_host) {
            m_host->removeEventFilter(this);
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_host || !m_onClose) {
            return false;
        }
        if (event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous())) {
            auto run = m_onClose;
            run(event->type() == QEvent::Hide);
        }
        return false;
    }

private:
    QPointer<QObject> m_host;
    std::function<void(bool hidden)> m_onClose;
};

} // namespace

VQX3Alert::VQX3Alert(QString title, QString message, QString emblemImage, QList<VQX3AlertButtonModel> buttonModels,
                     DontShowAgainHandler dontShowAgainHandler, ButtonHandler buttonHandler)
    : m_title(std::move(title)), m_message(std::move(message)), m_emblemImage(std::move(emblemImage)),
      m_buttonModels(std::move(buttonModels)), m_dontShowAgainHandler(std::move(dontShowAgainHandler)),
      m_buttonHandler(std::move(buttonHandler)) {}

VQX3Alert::~VQX3Alert() {
    // A panel still in a host is the alert's to end; a parentless one ends with
    // m_parentlessPanel, and the custom view with the panel or m_parentlessCustomView.
    if (m_panel && !m_parentlessPanel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    if (m_overlayWindow) {
        m_overlayWindow->deleteLater();
    }
}

std::shared_ptr<VQX3Alert> VQX3Alert::stagingAreaAlert(const QString& title, const QString& topMessage,
                                                       const QString& bottomMessage, const QString& scrollViewText,
                                                       ButtonHandler buttonHandler) {
    QList<VQX3AlertButtonModel> models{VQX3AlertButtonModel(VQX3LocalizedString("VQX3Common.OK", "OK")),
                                       VQX3AlertButtonModel(VQX3LocalizedString("VQX3Common.cancel", "Cancel"))};
    auto alert = std::make_shared<VQX3Alert>(title, QString(), QString(), models, DontShowAgainHandler(),
                                             std::move(buttonHandler));
    alert->m_form = Form::Staging;
    alert->m_stagingTitle = title;
    alert->m_stagingTop = topMessage;
    alert->m_stagingBottom = bottomMessage;
    alert->m_stagingText = scrollViewText;
    alert->m_cornerRadius = StagingCornerRadius;
    return alert;
}

std::shared_ptr<VQX3Alert> VQX3Alert::proxyCredentialAlert(const std::optional<Error>& error, const QString& server,
                                                           const QString& emblemImage,
                                                           QList<VQX3AlertButtonModel> buttonModels,
                                                           QWidget* customView, ButtonHandler buttonHandler) {
    auto alert = std::make_shared<VQX3Alert>(QString(), QString(), emblemImage, std::move(buttonModels),
                                             DontShowAgainHandler(), std::move(buttonHandler));
    alert->m_form = Form::Proxy;
    alert->m_proxyError = error;
    alert->m_proxyServer = server;
    alert->setCustomView(customView);
    return alert;
}

void VQX3Alert::setAnimationImages(const QList<QImage>& images, double tickInterval) {
    m_animationImages = images;
    m_tickInterval = tickInterval;
}

void VQX3Alert::setCustomView(QWidget* view) {
    m_customView = view;
    m_parentlessCustomView.reset(view);
    if (view) {
        view->hide();
    }
}

void VQX3Alert::setFrame(const QRect& frame) {
    m_frame = frame;
    m_windowWidth = frame.width();
    m_topConstraintDropped = true;
}

void VQX3Alert::setMinimumWidth(double width) {
    if (m_windowWidth < width) {
        m_topConstraintDropped = true;
        m_windowWidth = int(width);
    }
}

std::optional<int> VQX3Alert::topLayoutConstant() const {
    if (m_topConstraintDropped) {
        return std::nullopt;
    }
    if (!m_parentWindow || !m_panel) {
        return 0;
    }
    const int content = m_panel->preferredHeight() + StandardSpacing;
    return int((m_parentWindow->height() - content) * 0.5);
}

void VQX3Alert::setBackgroundColorKey(const QString& key) {
    m_backgroundColorKey = key;
    if (m_panel) {
        if (key.isEmpty()) {
            m_panel->setBackgroundColor(QColor(Qt::transparent));
        } else {
            m_panel->setBackgroundColorKey(key);
        }
    }
}

void VQX3Alert::setCornerRadius(double radius) {
    m_cornerRadius = radius;
    if (m_panel) {
        placePanel();
    }
}

VQX3OverlayWindow* VQX3Alert::overlayWindow() const { return static_cast<VQX3OverlayWindow*>(m_overlayWindow.data()); }

VQX3AlertView* VQX3Alert::panel() const { return m_panel; }

void VQX3Alert::buildPanel() {
    std::weak_ptr<VQX3Alert> weak = weak_from_this();
    auto pressed = [weak](qint64 index) {
        if (auto alert = weak.lock()) {
            alert->buttonPressed(index);
        }
    };
    VQX3AlertView* panel = nullptr;
    switch (m_form) {
    case Form::Staging:
        panel = VQX3AlertView::createStaging(m_stagingTitle, m_stagingTop, m_stagingBottom, m_stagingText,
                                             m_buttonModels, pressed);
        break;
    case Form::Proxy: {
        auto main = [weak](qint64 index) {
            // The main button leaves the alert open; its caller answers later.
            auto alert = weak.lock();
            if (alert && !alert->m_closed && alert->m_buttonHandler) {
                auto handler = alert->m_buttonHandler;
                handler(index);
            }
        };
        panel = new VQX3ProxyCredentialsAlertView(
            m_proxyError, m_proxyServer, VQX3AlertImages::imageNamed(m_emblemImage), m_buttonModels,
            dynamic_cast<VQX3CredentialAlertCustomView*>(m_customView.data()), pressed, main);
        break;
    }
    case Form::Main: {
        VQX3AlertView::Content content;
        content.title = m_title;
        content.message = m_message;
        if (!m_animationImages.isEmpty()) {
            content.animationImages = m_animationImages;
            content.animationTickInterval = m_tickInterval;
        } else if (!m_emblemImage.isEmpty()) {
            const QImage emblem = VQX3AlertImages::imageNamed(m_emblemImage);
            if (!emblem.isNull()) {
                content.animationImages = {emblem};
            }
        }
        content.buttonModels = m_buttonModels;
        content.customView = m_customView;
        // The caller's check-box handler runs from the button press itself.
        if (m_dontShowAgainHandler) {
            content.dontShowAgainCheckboxHandler = [](qint64, bool) {};
        }
        panel = VQX3AlertView::create(content, pressed);
        break;
    }
    }
    if (m_customView) {
        m_customView->show();
        // The panel has taken the view into its tree.
        if (m_customView->parent()) {
            (void)m_parentlessCustomView.release();
        }
    }
    panel->setObjectName(m_identifier);
    panel->setProperty("VQX3AlertPanel", true);
    m_panel = panel;
    m_parentlessPanel.reset(panel);
    setBackgroundColorKey(m_backgroundColorKey);
}

void VQX3Alert::placePanel() {
    if (!m_panel || !m_parentWindow) {
        return;
    }
    QWidget* host = m_parentWindow;
    const int height = std::min(m_panel->preferredHeight(), MaximumContentHeight);
    const int width = VQX3AlertView::AlertWidth;
    QPoint origin;
    if (m_frame) {
        origin = host->mapFromGlobal(m_frame->topLeft());
        origin.rx() += StandardSpacing;
    } else {
        origin.setX((host->width() - width) / 2);
        origin.setY(m_topConstraintDropped ? 0 : std::max(0, *topLayoutConstant()));
    }
    m_panel->setGeometry(QRect(origin, QSize(width, height)));
    if (m_cornerRadius > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width, height), m_cornerRadius, m_cornerRadius);
        m_panel->setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        m_panel->clearMask();
    }
}

void VQX3Alert::showInWindow(QWidget* window) {
    if (!window || m_closed) {
        return;
    }
    // Shown again while up: the old sheet ends first, so every dimming request is withdrawn.
    if (m_didShow) {
        endSheet();
    }
    if (!m_displayWindow) {
        m_displayWindow = window;
    }
    std::weak_ptr<VQX3Alert> weak = weak_from_this();
    m_hostWatcher = std::make_unique<HostCloseWatcher>(window, [weak](bool hidden) {
        if (auto alert = weak.lock()) {
            alert->hostWillClose(hidden);
        }
    });
    if (auto delegate = m_delegate.lock()) {
        delegate->alertWillAppear(*this);
    }
    m_parentWindow = window;
    if (!m_panel) {
        buildPanel();
    }
    m_panel->setParent(window);
    (void)m_parentlessPanel.release(); // the host's now
    placePanel();
    m_panel->show();
    m_panel->raise();
    // An alert that may become key takes the typing in its first field.
    QLineEdit* field = m_shouldBecomeKey && m_customView ? m_customView->findChild<QLineEdit*>() : nullptr;
    if (field) {
        field->setFocus();
    } else if (!m_panel->focusDefaultButton() && m_shouldBecomeKey) {
        m_panel->setFocus();
    }
    m_selfWhileShown = shared_from_this();
    m_didShow = true;
}

bool VQX3Alert::showHIDLockedAlert() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showHIDLockedAlert"));
    QWidget* main = VQX3NSWindowExtension::getMainWindow();
    if (!main) {
        return false;
    }
    auto* popover = dynamic_cast<VQX3Popover*>(VQX3NSWindowExtension::visibleDeviceSettingsWindow());
    QWidget* anchor = popover && popover->shownRelativeToView() ? popover->shownRelativeToView()->window() : nullptr;
    if (popover && anchor) {
        auto* overlay = new VQX3OverlayWindow(anchor);
        m_overlayWindow = overlay;
        overlay->show();
        overlay->raise();
        m_displayWindow = anchor;
        m_additionalWindow = popover;
        showInWindow(overlay);
    } else {
        m_displayWindow = main;
        showInWindow(main);
    }
    return true;
}

void VQX3Alert::endSheet() {
    if (!m_didShow) {
        return;
    }
    m_didShow = false;
    if (m_panel) {
        m_panel->hide();
    }
    if (auto* overlay = overlayWindow()) {
        overlay->remove();
        overlay->deleteLater();
        m_overlayWindow = nullptr;
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->alertDidDisappear(*this);
    }
}

void VQX3Alert::hostWillClose(bool hidden) {
    // A hidden host keeps its other alerts: they show again with it. One that follows its
    // host's closing goes elsewhere, or it would stay unread behind a window put away.
    // (While the host's hide is told, the sheet in it has not been hidden yet.)
    if (hidden && !m_restore) {
        return;
    }
    if (!isShown()) {
        return;
    }
    m_hostWatcher.reset();
    // The panel leaves the closing host so that it can follow the alert elsewhere.
    if (m_panel) {
        m_panel->setParent(nullptr);
        m_parentlessPanel.reset(m_panel);
    }
    endSheet();
    auto self = shared_from_this();
    m_selfWhileShown = nullptr;
    auto delegate = m_delegate.lock();
    if (m_restore && delegate) {
        delegate->alertParentWindowWillClose(self);
    } else {
        close(ClosedByProgramIndex); // its caller still hears back
    }
}

bool VQX3Alert::isShown() const { return !m_closed && m_didShow && m_panel && m_panel->isVisible(); }

void VQX3Alert::setEnabled(bool enabled, const QString& buttonWithTitle) {
    for (auto& model : m_buttonModels) {
        if (model.title == buttonWithTitle) {
            model.enabled = enabled;
        }
    }
    if (m_panel) {
        m_panel->setEnabled(enabled, buttonWithTitle);
    }
}

void VQX3Alert::updateProxyCredentialAlertWithError(const std::optional<Error>& error) {
    m_proxyError = error;
    if (auto* proxy = qobject_cast<VQX3ProxyCredentialsAlertView*>(m_panel.data())) {
        proxy->updateWithError(error);
    }
}

void VQX3Alert::pressButton(int index) {
    if (m_closed || index < 0 || index >= m_buttonModels.size() || !m_buttonModels[index].enabled) {
        return;
    }
    if (m_panel) {
        m_panel->buttonClicked(index);
    } else {
        buttonPressed(index);
    }
}

void VQX3Alert::buttonPressed(qint64 index) {
    if (m_closed) {
        return;
    }
    const bool ticked = m_panel && m_panel->checkboxButton() && m_panel->checkboxButton()->state();
    auto dontShowAgain = m_dontShowAgainHandler;
    auto keep = shared_from_this();
    if (close(index) && dontShowAgain) {
        dontShowAgain(index, ticked);
    }
}

bool VQX3Alert::close(qint64 index) {
    if (m_closed) {
        return false;
    }
    m_closed = true;
    auto keep = weak_from_this().lock(); // the handler may release the last owner
    m_hostWatcher.reset();
    endSheet();
    if (m_panel) {
        // The event loop ends it, wherever it is: the handler below may run inside its button.
        (void)m_parentlessPanel.release();
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    auto handler = std::move(m_buttonHandler);
    m_buttonHandler = nullptr;
    m_selfWhileShown = nullptr;
    if (handler) {
        handler(index);
    }
    return true;
}
