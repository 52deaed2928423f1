#pragma once

#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3StagingAreaViewController.h"

#include <QPointer>
#include <QStringList>

class QAbstractAnimation;
class QAbstractButton;
class VQX3CallSessionManager;
class QGraphicsOpacityEffect;

// The main window of the full client (and of named meeting-only mode with cloud
// accounts): contacts, favourites, messaging, the dial bar, the status bar and the
// "tel"/"callto" links that go to the conference staging area.
class VQX3FullModeMainWindowController : public VQX3MainWindowController,
                                         public VQX3StagingAreaViewControllerDelegate,
                                         public VQX3DialPadWindowDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3FullModeMainWindowController");
    using VQX3MainWindowController::VQX3MainWindowController;

    QString className() const override { return ClassName; }
    // Also wires the dial bar's keypad button to the dial pad.
    void compose() override;
    qint64 windowAppearanceDelay() const override { return 3; }
    VQX3ClientMainViewController* mainViewController() override;
    std::unique_ptr<VQX3MainWindowStatusBarViewController> statusBarViewController() override;
    VQX3NavigationController* contentNavigationController() override;
    QWidget* dialBarContainer() const override;
    void* BLADelegate() override { return this; }

    void switchToFavorites() override;
    void switchToContactsWithSearchFocus(bool focus) override;
    void switchToIM() override;
    void favoritesTabClicked() override;
    void contactsTabClicked() override;
    void imTabClicked() override;
    void toCompactMode() override;
    // "tel" and "callto" links: the number goes to the staging area (counted until
    // the staging area is built); any other link is only logged.
    void handleURL(const QUrl& url, const QDateTime& date) override;
    QList<QUrl> stagedURLs() const { return m_stagedURLs; }
    QStringList stagedNumbers() const { return m_stagedNumbers; }
    // The number of a "tel" or "callto" link: the decoded text after the scheme, its
    // colon and any slashes, up to the first ";", trimmed. Links come from any page or
    // program, so the number must pass the dial-string rule and stay within
    // MaximumLinkNumberLength characters; a null text otherwise.
    static constexpr int MaximumLinkNumberLength = 64;
    static QString dialStringFromURL(const QUrl& url);
    void registerAsDefaultApplicationForTelephoneServices() override;

    // --- Conference staging area ---------------------------------------------------------
    // Opens the staging area's container above the bottom bar (animated), resizes it
    // for contact-group modes or closes it; requests during an animation are dropped
    // unless they clear the area.
    void toggleConferenceStagingArea(bool drag, const QVariantList& contacts, const QUrl& url, bool clearingFirst);
    void toggleConferenceStagingArea(bool drag, const QVariantList& contacts, const QUrl& url) {
        toggleConferenceStagingArea(drag, contacts, url, false);
    }
    void toggleConferenceStagingArea() { toggleConferenceStagingArea(false, {}, QUrl(), false); }
    void showConferenceStagingAreaWithDrag(bool drag, const QVariantList& contacts, bool clear) override {
        toggleConferenceStagingArea(drag, contacts, QUrl(), clear);
    }
    bool isConferenceStagingAreaVisible() const;
    VQX3StagingAreaViewController* stagingAreaViewController() const { return m_stagingAreaViewController; }
    // The container's height when open in a bottom-bar state: 172 while a group is
    // made, else 140.
    static int stagingAreaHeightForState(unsigned state) { return state == 1 ? 172 : 140; }
    int stagingAreaViewHeight() const;
    bool isStagingAreaAnimating() const;

    void hideStagingArea() override;
    unsigned stagingAreaState() const override;
    QVariant selectedContactsGroup() const override;
    void clearSelectedGroup() override;
    void startAudioConferenceWithNumbers(const QStringList& numbers) override;
    void startVideoConferenceWithNumbers(const QStringList& numbers) override;
    // --- Dial pad ------------------------------------------------------------------------
    // Closes an open dial pad; otherwise opens it next to the dial bar's keypad button
    // and plays a dial-pad key given as the string.
    void toggleMainWindowDialPadWithString(const QString& string) override;
    bool isDialPadOpened() const { return m_isDialPadOpened; }
    VQX3DialPadWindowController* dialPadWindowController() const { return m_dialPadWindowController; }
    // A key sends its tone into the active call that takes tones.
    void dialPadDidSelectDialButton(int buttonType) override;
    void audioCallWithNumber(const QString& number) override;
    void dialPadDidShow() override;
    void dialPadDidHide() override;

    // The call engine that places the staged calls; the container's when none is set.
    void setCallSessionManager(const std::shared_ptr<VQX3CallSessionManager>& manager) {
        m_callSessionManager = manager;
    }

private:
    void showContent(const QString& className, int dashboardTab, VQX3ToggleButton* tab);
    void makeStagingArea();
    void openStagingArea(bool drag, const QVariantList& contacts, const QUrl& url);
    void addNumberFromURL(const QUrl& url);
    void setStagingAreaHeight(int height);
    QGraphicsOpacityEffect* stagingAreaOpacity() const;
    QPointer<VQX3StagingAreaViewController> m_stagingAreaViewController;
    QPointer<QAbstractAnimation> m_stagingAreaAnimation;
    std::shared_ptr<VQX3CallSessionManager> stagingCallSessionManager() const;
    std::weak_ptr<VQX3CallSessionManager> m_callSessionManager;
    QPointer<VQX3DialPadWindowController> m_dialPadWindowController;
    bool m_isDialPadOpened = false;
    bool m_stagingAreaOpening = false;
    void stopStagingAreaAnimation();
    // The dial bar's keypad button, when the dial bar has one.
    QAbstractButton* dialPadButton() const;
    QList<QUrl> m_stagedURLs;
    QStringList m_stagedNumbers;
};
