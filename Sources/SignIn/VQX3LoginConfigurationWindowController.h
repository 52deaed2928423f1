#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationLoginBackButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginBackButtonIdentifier");
inline const QString VQX3AutomationLoginButtonIdentifier = QStringLiteral("VQX3AutomationLoginButtonIdentifier");
inline const QString VQX3AutomationLoginContentContainerViewIdentifier =
    QStringLiteral("VQX3AutomationLoginContentContainerViewIdentifier");
inline const QString VQX3AutomationLoginSettingsButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginSettingsButtonIdentifier");
inline const QString VQX3AutomationLoginSkipButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginSkipButtonIdentifier");
inline const QString VQX3AutomationLoginConfigurationMethodPopoverIdentifier =
    QStringLiteral("VQX3AutomationLoginConfigurationMethodPopoverIdentifier");
inline const QString VQX3AutomationLoginInfoPopoverIdentifier =
    QStringLiteral("VQX3AutomationLoginInfoPopoverIdentifier");

class Error;
class QLabel;
class VQX3ClickableTableView;
class VQX3ClickableTableViewDelegate;
class VQX3LoginConfigurationButton;
class VQX3LoginHeaderView;
class VQX3LoginLinkButton;
class VQX3LoginViewsProvider;
class VQX3ConfigurationMethodViewController;
class VQX3Popover;
class VQX3SignInFlags;
class VQXLClient;

// The content area of the sign-in window. The steps add their controls as rows from
// the top: each row has a height (or its size hint), the spacing above it and a width
// rule (a share of the area's width, or fixed margins at both sides with a minimum).
// A row may fill the remaining height (the profile table).
class VQX3LoginContentView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QPointer<QWidget> view;
        int height = -1;
        int spacingBefore = 0;
        double widthMultiplier = 0.85;
        int sideMargin = -1;
        int minimumWidth = 0;
        bool fillsHeight = false;
    };

    explicit VQX3LoginContentView(QWidget* parent = nullptr);
    void addRow(const Row& row);
    QList<Row> rows() const { return m_rows; }
    // Removes every control: reusable ones (marked by the views provider) go back to
    // the shelf, the others are deleted.
    void removeAllSubviews(QWidget* shelf);
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<Row> m_rows;
};

// The sign-in window: one window reused for every sign-in step. It knows no step: it
// offers a header, a content area, a primary button, Back/Cancel, Skip, a settings
// button, the two application-mode buttons and the profile table, and routes every
// click to the handler that the current step set.
class VQX3LoginConfigurationWindowController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3LoginConfigurationWindowController");
    inline static const QString WindowIdentifier = QStringLiteral("VQX3LoginWindowIdentifier");
    using Handler = std::function<void()>;
    using ProtocolHandler = std::function<void(const Notification&)>;
    // Message kinds of the header.
    enum class MessageType : int { MessageError = 0, MessageProgress = 1, MessageInformation = 2 };
    using enum MessageType;
    struct MenuItem {
        QString title;
        Handler action;
    };
    // The window manager's side.
    struct Delegate {
        Handler loginWindowWillAppear;
        Handler shutdownRequestedByLoginConfigurationWindowController;
    };
    static constexpr int WindowWidth = 400;
    static constexpr int WindowHeight = 470;
    // Height of the logo block above the header.
    static constexpr int LogoAreaHeight = 112;

    explicit VQX3LoginConfigurationWindowController(std::shared_ptr<VQXLClient> client, QWidget* parent = nullptr);
    ~VQX3LoginConfigurationWindowController() override;

    void setDelegate(Delegate delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<VQXLClient> client() const { return m_client; }
    void setClient(std::shared_ptr<VQXLClient> client);
    std::weak_ptr<VQX3SignInFlags> signInFlags() const { return m_signInFlags; }
    void setSignInFlags(std::weak_ptr<VQX3SignInFlags> flags) { m_signInFlags = std::move(flags); }
    VQX3LoginViewsProvider* viewsProvider() const { return m_viewsProvider.get(); }

    QPushButton* settingsButton() const { return m_settingsButton; }
    VQX3LoginConfigurationButton* loginButton() const { return m_loginButton; }
    VQX3LoginLinkButton* backCancelButton() const { return m_backCancelButton; }
    VQX3LoginLinkButton* skipButton() const { return m_skipButton; }
    VQX3LoginHeaderView* loginHeaderView() const { return m_header; }
    VQX3LoginContentView* contentContainerView() const { return m_content; }
    QWidget* shelf() const { return m_shelf; }

    // The four layout values the steps adjust, in points.
    int contentContainerViewTopConstraint() const { return m_contentTop; }
    void setContentContainerViewTopConstraint(int value);
    int contentContainerViewBottomConstraint() const { return m_contentBottom; }
    void setContentContainerViewBottomConstraint(int value);
    int loginHeaderViewTopConstraint() const { return m_headerTop; }
    void setLoginHeaderViewTopConstraint(int value);
    int loginHeaderHeightConstraint() const { return m_headerHeight; }
    void setLoginHeaderHeightConstraint(int value);

    void setLoginButtonHandler(Handler handler) { m_loginButtonHandler = std::move(handler); }
    bool hasLoginButtonHandler() const { return static_cast<bool>(m_loginButtonHandler); }
    void setBackCancelButtonHandler(Handler handler) { m_backCancelButtonHandler = std::move(handler); }
    void setSkipButtonHandler(Handler handler) { m_skipButtonHandler = std::move(handler); }
    void setRazuRuModeButtonHandler(Handler handler) { m_razuRuModeButtonHandler = std::move(handler); }
    void setZrModeButtonHandler(Handler handler) { m_zrModeButtonHandler = std::move(handler); }
    void setProtocolHandler(ProtocolHandler handler) { m_protocolHandler = std::move(handler); }
    bool hasProtocolHandler() const { return static_cast<bool>(m_protocolHandler); }
    // Runs the current step's URL handler with a URL notification (when it has one).
    void runProtocolHandler(const Notification& notification) {
        if (const ProtocolHandler handler = m_protocolHandler) {
            handler(notification);
        }
    }

    QAbstractButton* razuRuModeButton() const { return m_razuRuModeButton; }
    void setRazuRuModeButton(QAbstractButton* button);
    QAbstractButton* zrModeButton() const { return m_zrModeButton; }
    void setZrModeButton(QAbstractButton* button);

    VQX3InputView* loginContainerView() const { return m_loginContainerView; }
    void setLoginContainerView(VQX3InputView* view) { m_loginContainerView = view; }
    VQX3InputView* passwordContainerView() const { return m_passwordContainerView; }
    void setPasswordContainerView(VQX3InputView* view) { m_passwordContainerView = view; }
    bool isEmptyPasswordAllowed() const { return m_emptyPasswordAllowed; }
    void setEmptyPasswordAllowed(bool allowed) { m_emptyPasswordAllowed = allowed; }

    QList<MenuItem> discoveryProfilesMenu() const { return m_discoveryProfilesMenu; }
    void setDiscoveryProfilesMenu(QList<MenuItem> menu) { m_discoveryProfilesMenu = std::move(menu); }
    // The profile table of a short profile list, filled from the menu.
    VQX3ClickableTableView* makeProfilesTable();

    void enableInteraction(bool enable);
    void enableLoginButton(bool enable);
    void performLoginButtonAction();
    void showError(const Error& error);
    void showMessage(const QString& message, MessageType type);
    void showMessage(const QString& message, MessageType type, bool forceUppercase);
    void showMessage(const QString& message, MessageType type, bool forceUppercase, const QString& loginButtonTitle);
    // The input-view delegate callback.
    void inputTextDidChange();
    std::shared_ptr<class VQX3InputViewDelegate> inputDelegate() const { return m_inputDelegate; }

    void loginButtonClicked();
    void backCancelButtonClicked();
    // The configuration-method popover and the information popover.
    void openSettings();
    void openInfoPrompt();
    void skipButtonClicked();
    void razuRuModeButtonClicked();
    void zrModeButtonClicked();
    void settingsButtonClicked();
    void infoButtonClicked();
    // The popovers of the settings button (the configuration-method chooser) and of the
    // header's info button; each is made when first opened and reused after.
    VQX3Popover* configurationMethodPopover() const { return m_methodPopover.get(); }
    VQX3Popover* infoButtonPopover() const { return m_infoPopover.get(); }

    // Shows the window: on its first showing it fades in after a second, then tells the
    // delegate it appears.
    void showWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Return or Enter in a field goes on as the NEXT button does, while it is offered.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void protocolHandlerDidAddURLToBufferNotification(const Notification& notification);
    void relayoutFrame();
    std::unique_ptr<VQX3Popover> makePopover(const QString& objectName, qint64 edgeMask, double arrowHeight,
                                             double arrowWidth, double arrowPosition);

    std::shared_ptr<VQXLClient> m_client;
    std::weak_ptr<VQX3SignInFlags> m_signInFlags;
    std::unique_ptr<VQX3LoginViewsProvider> m_viewsProvider;
    // Receives the profile table's row clicks.
    std::shared_ptr<VQX3ClickableTableViewDelegate> m_profilesTableClicks;
    std::shared_ptr<VQX3InputViewDelegate> m_inputDelegate;
    Delegate m_delegate;
    ObserverToken m_urlObserver;

    QWidget* m_shelf = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_settingsButton = nullptr;
    VQX3LoginConfigurationButton* m_loginButton = nullptr;
    VQX3LoginLinkButton* m_backCancelButton = nullptr;
    VQX3LoginLinkButton* m_skipButton = nullptr;
    VQX3LoginHeaderView* m_header = nullptr;
    VQX3LoginContentView* m_content = nullptr;
    QPointer<QAbstractButton> m_razuRuModeButton;
    QPointer<QAbstractButton> m_zrModeButton;
    QPointer<VQX3InputView> m_loginContainerView;
    QPointer<VQX3InputView> m_passwordContainerView;
    std::unique_ptr<VQX3Popover> m_methodPopover;
    std::unique_ptr<VQX3Popover> m_infoPopover;
    QPointer<VQX3ConfigurationMethodViewController> m_methodChooser;
    bool m_emptyPasswordAllowed = false;
    bool m_appeared = false;
    int m_contentTop = 10;
    int m_contentBottom = 80;
    int m_headerTop = 20;
    int m_headerHeight = 50;

    Handler m_loginButtonHandler;
    Handler m_backCancelButtonHandler;
    Handler m_skipButtonHandler;
    Handler m_razuRuModeButtonHandler;
    Handler m_zrModeButtonHandler;
    ProtocolHandler m_protocolHandler;
    QList<MenuItem> m_discoveryProfilesMenu;
};

// The window manager's side of the sign-in window.
using VQX3LoginConfigurationWindowControllerDelegate = VQX3LoginConfigurationWindowController::Delegate;
