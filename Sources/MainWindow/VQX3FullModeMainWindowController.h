#pragma once

#include "Sources/MainWindow/VQX3MainWindowController.h"

#include <QStringList>

// The main window of the full client (and of named meeting-only mode with cloud
// accounts): contacts, favourites, messaging, the dial bar, the status bar and the
// "tel"/"callto" links that go to the conference staging area.
class VQX3FullModeMainWindowController : public VQX3MainWindowController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3FullModeMainWindowController");
    using VQX3MainWindowController::VQX3MainWindowController;

    QString className() const override { return ClassName; }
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

private:
    void showContent(const QString& className, int dashboardTab, VQX3ToggleButton* tab);
    QList<QUrl> m_stagedURLs;
    QStringList m_stagedNumbers;
};
