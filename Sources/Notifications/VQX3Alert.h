#pragma once

#include "Sources/Core/VQX3AlertButtonModel.h"
#include "Sources/Core/VQX3AlertService.h"

#include "Platform/Foundation/Error.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class VQX3Alert;
class VQX3AlertView;
class VQX3OverlayWindow;

inline const QString VQX3AlertWindowIdentifier = QStringLiteral("VQX3AlertWindowIdentifier");
inline const QString VQX3AutomationAlertViewIdentifierFormat = QStringLiteral("VQX3AutomationAlertView%@Identifier");

// What the alert tells its host handler about its appearance.
class VQX3AlertDelegate {
public:
    virtual ~VQX3AlertDelegate() = default;
    virtual void alertWillAppear(VQX3Alert&) {}
    virtual void alertDidDisappear(VQX3Alert&) {}
    virtual void alertParentWindowWillClose(const std::shared_ptr<VQX3Alert>&) {}
};

// One in-window alert: its panel (VQX3AlertView or a derived panel) laid over the
// host window like a sheet, in the host's vertical middle, which reports the index
// of the pressed button to its handler once. Closing it again reports nothing. The
// panel is made on the first showing and follows the alert to a new host, so typed
// text and handlers stay when the alert is shown again elsewhere.
class VQX3Alert : public std::enable_shared_from_this<VQX3Alert> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Alert");
    using ButtonHandler = std::function<void(qint64 index)>;
    using DontShowAgainHandler = std::function<void(qint64 index, bool dontShowAgain)>;
    // The program closed the alert.
    static constexpr qint64 ClosedByProgramIndex = 2147483647;
    // A progress alert closed through its handle.
    static constexpr qint64 ClosedByHandleIndex = 999;
    static constexpr int ContentWidth = 240;
    static constexpr int MaximumContentHeight = 1000;
    static constexpr int StandardSpacing = 8;
    static constexpr double StagingCornerRadius = 6;

    enum class Form { Main, Staging, Proxy };

    // The emblem form: an emblem image name (empty for none).
    VQX3Alert(QString title, QString message, QString emblemImage, QList<VQX3AlertButtonModel> buttonModels,
              DontShowAgainHandler dontShowAgainHandler, ButtonHandler buttonHandler);
    ~VQX3Alert();
    VQX3Alert(const VQX3Alert&) = delete;
    VQX3Alert& operator=(const VQX3Alert&) = delete;

    // The staging form: buttons "OK" (0) and "Cancel" (1), corner radius 6, no message kept.
    static std::shared_ptr<VQX3Alert> stagingAreaAlert(const QString& title, const QString& topMessage,
                                                       const QString& bottomMessage, const QString& scrollViewText,
                                                       ButtonHandler buttonHandler);
    // The proxy form: a press of the model marked as main button reaches the handler and
    // leaves the alert open; the other buttons end it. No message kept.
    static std::shared_ptr<VQX3Alert> proxyCredentialAlert(const std::optional<Error>& error, const QString& server,
                                                           const QString& emblemImage,
                                                           QList<VQX3AlertButtonModel> buttonModels,
                                                           QWidget* customView, ButtonHandler buttonHandler);

    Form form() const { return m_form; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString emblemImage() const { return m_emblemImage; }
    QList<VQX3AlertButtonModel> buttonModels() const { return m_buttonModels; }

    // The animation form (progress alerts): frames and their tick in seconds.
    void setAnimationImages(const QList<QImage>& images, double tickInterval);
    // Shown under the message; the alert owns the (parentless) view until its panel
    // takes it in.
    void setCustomView(QWidget* view);
    QWidget* customView() const { return m_customView; }
    // The frame form: the panel stays at the top of this rectangle (global coordinates).
    void setFrame(const QRect& frame);
    // The width form: a window narrower than the width is widened to it and the panel
    // stays at its top; a width not above the current one changes nothing.
    void setMinimumWidth(double width);
    // The window width and where the panel's top lies in the host; none once the top
    // is no longer tied to the host's middle (frame and widened width forms).
    int windowWidth() const { return m_windowWidth; }
    std::optional<int> topLayoutConstant() const;

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    QString preferredWindowIdentifier() const { return m_preferredIdentifier; }
    void setPreferredWindowIdentifier(const QString& identifier) { m_preferredIdentifier = identifier; }
    // The window the alert is for: the chosen host, or the anchor or main window of a
    // headset alert. The sheet's own parent may be an overlay over it.
    QWidget* windowToDisplayAlert() const { return m_displayWindow; }
    void setWindowToDisplayAlert(QWidget* window) { m_displayWindow = window; }
    QWidget* parentWindow() const { return m_parentWindow; }
    void setDelegate(std::weak_ptr<VQX3AlertDelegate> delegate) { m_delegate = std::move(delegate); }
    bool restoreAfterParentWindowCloses() const { return m_restore; }
    void setRestoreAfterParentWindowCloses(bool restore) { m_restore = restore; }
    int restoreRetryAttempts() const { return m_retryAttempts; }
    void setRestoreRetryAttempts(int attempts) { m_retryAttempts = attempts; }
    bool shouldBecomeKeyWindow() const { return m_shouldBecomeKey; }
    void setShouldBecomeKeyWindow(bool key) { m_shouldBecomeKey = key; }
    bool canBecomeKeyWindow() const { return m_shouldBecomeKey; }
    QString backgroundColorKey() const { return m_backgroundColorKey; }
    void setBackgroundColorKey(const QString& key);
    void setAlertBackgroundColorKey(const QString& key) { setBackgroundColorKey(key); }
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    // The headset alert's extras: the device popover it also dims, and the overlay
    // over the popover's anchor window that hosts it.
    QWidget* additionalWindowToShade() const { return m_additionalWindow; }
    void setAdditionalWindowToShade(QWidget* window) { m_additionalWindow = window; }
    VQX3OverlayWindow* overlayWindow() const;
    bool isGlued() const { return m_additionalWindow != nullptr; }
    QWidget* shadeView() const { return m_shadeView; }
    void setShadeView(QWidget* view) { m_shadeView = view; }

    // Lays the panel over the window; the window is dimmed through the delegate.
    void showInWindow(QWidget* window);
    // The headset-lock showing: over the anchor window of the open device popover,
    // glued to it, or else over the main window. False when there is no main window.
    bool showHIDLockedAlert();
    // Runs the button handler with the index the first time; false once closed.
    bool close(qint64 index);
    bool isShown() const;
    bool isClosed() const { return m_closed; }
    // Every button with that title.
    void setEnabled(bool enabled, const QString& buttonWithTitle);
    // Forwarded to a proxy panel; nothing for other panels.
    void updateProxyCredentialAlertWithError(const std::optional<Error>& error);
    // The panel, made on the first showing.
    VQX3AlertView* panel() const;
    // Presses a button as the user would (an enabled one only).
    void pressButton(int index);

private:
    void buildPanel();
    void placePanel();
    void hostWillClose(bool hidden);
    void endSheet();
    void buttonPressed(qint64 index);
    void checkboxReported(qint64 index, bool ticked);

    Form m_form = Form::Main;
    QString m_title;
    QString m_message;
    QString m_emblemImage;
    QList<VQX3AlertButtonModel> m_buttonModels;
    DontShowAgainHandler m_dontShowAgainHandler;
    ButtonHandler m_buttonHandler;
    QList<QImage> m_animationImages;
    double m_tickInterval = 0;
    QPointer<QWidget> m_customView;
    std::unique_ptr<QWidget> m_parentlessCustomView;
    std::optional<QRect> m_frame;
    int m_windowWidth = ContentWidth + 2 * StandardSpacing;
    bool m_topConstraintDropped = false;
    QString m_stagingTitle, m_stagingTop, m_stagingBottom, m_stagingText;
    std::optional<Error> m_proxyError;
    QString m_proxyServer;
    QString m_identifier = VQX3AlertWindowIdentifier;
    QString m_preferredIdentifier;
    QString m_backgroundColorKey = QStringLiteral("VQX3AlertBackgroundColor");
    double m_cornerRadius = 0;
    QPointer<QWidget> m_displayWindow;
    QPointer<QWidget> m_parentWindow;
    QPointer<QWidget> m_additionalWindow;
    QPointer<QWidget> m_overlayWindow;
    QPointer<QWidget> m_shadeView;
    // The panel belongs to its host window while it is in one, and to the alert while
    // it has none (made, or taken out of a closing host); m_panel observes it throughout.
    QPointer<VQX3AlertView> m_panel;
    std::unique_ptr<VQX3AlertView> m_parentlessPanel;
    std::unique_ptr<QObject> m_hostWatcher;
    std::weak_ptr<VQX3AlertDelegate> m_delegate;
    // An alert on screen keeps itself alive, as a shown window does, until it closes.
    std::shared_ptr<VQX3Alert> m_selfWhileShown;
    bool m_restore = false;
    bool m_shouldBecomeKey = false;
    bool m_didShow = false;
    int m_retryAttempts = 0;
    bool m_closed = false;
    bool m_closedByLastPress = false;
};
