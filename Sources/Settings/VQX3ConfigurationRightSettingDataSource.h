/*
 * Connects configuration items to the widgets of a settings table and carries the user's actions
 * back. The table asks for row counts, heights and cells. The private builders make a cell for an
 * item, fill it from the item's configuration and, where the item reports actions, register this
 * object as its listener. Edits then go from widget to item and return through the delegate
 * overrides. The builders call shared_from_this(), so the object has to live in a shared_ptr,
 * while the table, the delegate and the remembered cells are held weakly and may be gone at the
 * time of a call.
 */
#pragma once

#include "Sources/Settings/VQX3CredentialState.h"
#include "VQX3CellWithClientIdentityCertificate.h"
#include "VQX3ConfigurationMenuTableView.h"
#include "VQX3SettingsCells.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Configuration/VQX3ConfigSubitemsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"

#include <QFont>
#include <QPointer>
#include <QVariantMap>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

// These constants are object names put on finished widgets. They are separate from the identifiers
// under which the table registers its cell kinds, which are what makeCell takes. Being inline,
// each has one definition however many sources include the header.
inline const QString VQX3AutomationAudioDeviceCellIdentifier =
    QStringLiteral("VQX3AutomationAudioDeviceCellIdentifier");
inline const QString VQX3AutomationCellPresenceFollowerIdentifier =
    QStringLiteral("VQX3AutomationCellPresenceFollowerIdentifier");
inline const QString VQX3AutomationCellWithOAuthCredentialsIdentifier =
    QStringLiteral("VQX3AutomationCellWithOAuthCredentialsIdentifier");
inline const QString VQX3AutomationCertificateCellIdentifier =
    QStringLiteral("VQX3AutomationCertificateCellIdentifier");
inline const QString VQX3AutomationConfigurationAudioDevicesComboBoxIdentifier =
    QStringLiteral("VQX3AutomationConfigurationAudioDevicesComboBoxIdentifier");
inline const QString VQX3AutomationConfigurationEULATextViewIdentifier =
    QStringLiteral("VQX3AutomationConfigurationEULATextViewIdentifier");
inline const QString VQX3AutomationConfigurationPopUpButtonIdentifier =
    QStringLiteral("VQX3AutomationConfigurationPopUpButtonIdentifier");
inline const QString VQX3AutomationConfigurationVideoDevicesComboBoxIdentifier =
    QStringLiteral("VQX3AutomationConfigurationVideoDevicesComboBoxIdentifier");
inline const QString VQX3AutomationMutedAudioDeviceCellIdentifier =
    QStringLiteral("VQX3AutomationMutedAudioDeviceCellIdentifier");
inline const QString VQX3AutomationPopUpButtonCellIdentifier =
    QStringLiteral("VQX3AutomationPopUpButtonCellIdentifier");
inline const QString VQX3AutomationPopUpRightButtonCellIdentifier =
    QStringLiteral("VQX3AutomationPopUpRightButtonCellIdentifier");
inline const QString VQX3AutomationVideoDeviceCellIdentifier =
    QStringLiteral("VQX3AutomationVideoDeviceCellIdentifier");

// The fixed underlying type lets clientState() return the enum while it is still incomplete here.
// The full definition must keep int, or the two declarations conflict.
enum class VQXLClientState : int;

class VQX3CellWithCredentials;
class VQX3ConfigurationDevicesUpdater;
class VQX3ConfigurationUpdateDelegate;
class VQX3MenuTableCellView;
class VQX3SettingsModel;
class VQX3SystemMixerMonitor;
class VQXLChallenge;
class VQXLClient;
class VQX3GimloAccountDiscoverer;
class VQXLXSDConfigurationData;

// What the right pane asks of the settings view controller.
class VQX3ConfigurationRightSettingDataSourceDelegate {
public:
    virtual ~VQX3ConfigurationRightSettingDataSourceDelegate() = default;
    virtual void configurationRightDataSourceDidClickedRow(int row) = 0;
    virtual void configurationRightDataSourceDidToggleSection() = 0;
    virtual void startClientReconfigurationWithMethod(int method) = 0;
    virtual void performFactoryReset() = 0;
    virtual void updateActiveRecordingState() = 0;
    virtual void showInApplicationTutorial() = 0;
    // Has an empty body, unlike the pure virtual calls around it, so an implementer without a
    // connect action can leave it out.
    virtual void didClickConnectButton() {}
    // May be null: the licence builder then falls back to a text width of 1.
    virtual VQX3ConfigurationMenuTableView* rightMenuTableView() = 0;
    // May be null: the category builder then skips its comparison with the local settings model.
    virtual std::shared_ptr<VQX3SettingsModel> settingsModel() = 0;
};

// The model behind the right-hand settings table: the stack of open screens, the rows
// of the screen on top (with the sub-items of expanded lists and their status rows),
// each row's height and cell, the rules of the service sign-in rows and the client
// identity chosen on the pane.
class VQX3ConfigurationRightSettingDataSource
    : public VQX3ConfigurationMenuTableDataSource,
      public VQX3XSDConfigurationItemDelegate,
      public VQX3XSDConfigurationCategoryItemDelegate,
      public VQX3ConfigSubitemsProviderDelegate,
      public VQX3CellWithTextFieldAndButtonDelegate,
      public std::enable_shared_from_this<VQX3ConfigurationRightSettingDataSource> {
public:
    // Serves as the first argument of the log calls, where it fills the [%@] prefix.
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationRightSettingDataSource");
    inline static const QString ConfigurationUpdateKey =
        QStringLiteral("VQX3ConfigurationRightSettingDataSourceConfigurationUpdateKey");
    // The largest qsizetype rather than -1, so an ordinary "index < count" test also rejects it.
    static constexpr qsizetype NotFound = std::numeric_limits<qsizetype>::max();
    using ItemPtr = std::shared_ptr<VQX3XSDConfigurationItem>;

    // One row of the screen: an item, or the status row of a list (item empty, owner the
    // list's item).
    struct Row {
        // Set for an ordinary row and empty for a status row, so test it before use.
        ItemPtr item;
        // The status cell is built from this owner: its subitems provider decides whether the row
        // reads as loading or as having no requests.
        ItemPtr statusOwner;
    };

    // Use this to make the object, since the constructor is private. The cell builders hand out
    // shared_from_this() and weak_from_this(), and shared_from_this() throws std::bad_weak_ptr
    // when no shared_ptr owns the object.
    static std::shared_ptr<VQX3ConfigurationRightSettingDataSource>
    create(std::weak_ptr<VQX3ConfigurationRightSettingDataSourceDelegate> delegate);
    // Declared here and defined in a source file because m_mixerMonitor is a unique_ptr to a type
    // that is incomplete in this header; destroying it needs the full type.
    ~VQX3ConfigurationRightSettingDataSource() override;

    // --- Screens
    void addSettingsScreenConfigurationItem(const ItemPtr& item);
    void removeLastSettingsScreenConfigurationItem();
    void removeAllSettingsScreenConfigurationItems();
    ItemPtr lastSettingsScreenConfigurationItem() const;
    qsizetype settingsScreenConfigurationItemsCount() const { return m_settingsStack.size(); }
    void refreshSettingItemsWithNewItems(const QList<ItemPtr>& items);
    void refreshPresenceSettingItemsWithNewItems(const QList<ItemPtr>& categories);

    // --- Rows
    QList<Row> rows() const;
    ItemPtr configItemForRow(int row) const;
    int rowForItem(const VQX3XSDConfigurationItem* item) const;
    qsizetype indexForItemInCurrentTopItemWithTitleKey(const QString& titleKey) const;
    // Also disables the row that blocks the camera when joining a meeting, whatever the stored
    // video settings say.
    bool videoCallingIsDisabled() const;
    // Locks those check box rows whose credentials ask for it through
    // shouldLockIfUnifiedLoginLocked(), on top of the item's own lock.
    bool unifiedLoginIsLocked() const;

    // --- Heights
    int heightForRow(const Row& row) const;
    static int textCellHeightForTitle(const QString& title, int maxWidth, int defaultHeight);
    static int certificateCategoryCellHeightForConfigurationItem(const QString& subjectName);
    // The cell builders pass CN=([^/]*), a pattern whose single capture group marks the wanted
    // part and ends at the next slash.
    static QString certificateInfoSujbectSubstringWithRegExpPattern(const QString& subjectName, const QString& pattern);
    // The result goes to setHtml() in the licence view, so it is read as markup and not as plain
    // text.
    static QString licenseContentsFromFile(const QString& filename);

    // --- Services
    bool credentialsDisabled(const VQX3XSDConfigurationItem& item) const;
    VQX3CredentialState credentialsStateForConfigurationItem(const VQX3XSDConfigurationItem& item) const;
    // The name is compared with the service() of a credential cache, so it must be spelt exactly
    // as the caches spell it.
    QString serviceNameForConfigurationItem(const VQX3XSDConfigurationItem& item, bool oAuthMode = false) const;
    QString serviceNameForCredentialsType(VQX3XSDConfigurationCredentialsType type, bool oAuthMode) const;
    // Null when there is nothing to answer. The credentials cell then gets an empty completion
    // handler and does not accept an empty password.
    std::shared_ptr<VQXLChallenge> challengeForConfigurationItem(const VQX3XSDConfigurationItem& item) const;
    bool serviceLocallyEnabledForConfigurationItem(const VQX3XSDConfigurationItem& item) const;
    bool serviceGloballyEnabledForConfigurationItem(const VQX3XSDConfigurationItem& item) const;
    bool serviceEnabledForCredentialsType(VQX3XSDConfigurationCredentialsType type,
                                          const VQXLXSDConfigurationData* data) const;
    static bool serviceEnabledFromVQXLServiceConfigForConfigurationItem(const VQX3XSDConfigurationItem& item);
    // Checked before a category cell is made; a hidden item yields nullptr and its subitems
    // provider is left untouched.
    bool configurationItemIsSigninServiceAndShouldBeHidden(const VQX3XSDConfigurationItem& item) const;
    bool someServiceEnabledIsUsingAuthorizationMode(int mode, const VQXLXSDConfigurationData* data) const;
    bool isUsingOAuth() const;
    bool existsOAuthPendingChallengeWithLocation() const;
    static bool localCredentialsValidForConfigurationItem(const VQX3XSDConfigurationItem& item,
                                                          bool allowEmptyPassword);
    bool isSIPConfigurationItemAndConfiguredWithPruk(const VQX3XSDConfigurationItem& item) const;
    // A row for which this holds is prefilled with the account of the Pruk credential cache, even
    // if its own credentials type is a different one.
    bool isConfigurationItemConfiguredWithPrukAndConnected(const VQX3XSDConfigurationItem& item) const;
    bool isConfigurationItemConfiguredWithSIPAndDisconnected(const VQX3XSDConfigurationItem& item) const;
    bool isConfigurationItemConfiguredWithPrukAndDisconnected(const VQX3XSDConfigurationItem& item) const;

    // --- Client identity
    QVariantMap selectedClientIdentity() const { return m_selectedClientIdentity; }
    // An empty map clears the selection; the remove button of the certificate cell uses it that
    // way.
    void setSelectedClientIdentity(const QVariantMap& identity);
    void resetClientIdentitySelection();
    // Takes no cell and works on the remembered one, so m_cellWithClientIdentityCertificate has to
    // be set first. It is also called when the user declines a new choice, to show the current
    // identity again.
    void refreshCellWithClientIdentityCertificate();
    // std::nullopt means that no password has been given yet, as on the first try after a file is
    // chosen; this differs from an empty password.
    void importClientCertificateFromFile(const QString& path, const std::optional<QString>& password);
    // Null before such a cell is built and again after it is destroyed, because the member is a
    // QPointer.
    VQX3CellWithClientIdentityCertificate* cellWithClientIdentityCertificate() const {
        return m_cellWithClientIdentityCertificate;
    }

    // --- Check for services
    void validateCheckForServiceCell();
    void continueCheckForServices();
    VQX3CellWithTextFieldAndButton* checkForServiceCell() const { return m_checkForServiceCell; }

    // One of two conditions for the button: the builder combines it with the enabled state that
    // follows from the item's lock.
    bool checkConfigurationUpdatesButtonEnabled() const;
    bool localVideoEnabled() const { return m_localVideoEnabled; }
    std::shared_ptr<VQX3ConfigurationDevicesUpdater> devicesUpdater() const { return m_devicesUpdater; }

    // --- Table
    int numberOfRowsInTableView(VQX3ConfigurationMenuTableView& table) override;
    int tableViewHeightOfRow(VQX3ConfigurationMenuTableView& table, int row) override;
    QWidget* tableViewViewForRow(VQX3ConfigurationMenuTableView& table, int row) override;
    void tableViewDidClickedRow(VQX3ConfigurationMenuTableView& table, int row) override;
    void tableViewDidReload(VQX3ConfigurationMenuTableView& table) override;

    // --- Items
    void configurationItemDidUpdateCredentials(VQX3XSDConfigurationItem& item) override;
    void configurationItemDidClickToggleButton(VQX3XSDConfigurationItem& item, QObject* control) override;
    void didClickClearConfigurationButton(QObject* button) override;
    void didClickCheckConfigurationUpdatesButton(QObject* button) override;
    void didClickCheckApplicationUpdatesButton(QObject* button) override;
    void didToggleSection() override;
    void didClickLogoutButton(QObject* button) override;
    // The Check for Services button of a page opens its own screen, the check's e-mail row.
    void configurationItemDidClickCheckForServiceButton(VQX3XSDConfigurationItem& item) override;
    void didClickConnectButton(VQX3XSDConfigurationItem& item) override;
    void updatedItems() override;
    void cellWithTextFieldAndButtonDidChangeTextFieldValue(VQX3CellWithTextFieldAndButton& cell,
                                                           const QString& text) override;
    void cellWithTextFieldAndButtonDidClickedButton(VQX3CellWithTextFieldAndButton& cell) override;

private:
    // Code that runs in here cannot use shared_from_this(), since the owning shared_ptr does not
    // exist until construction has finished.
    explicit VQX3ConfigurationRightSettingDataSource(std::weak_ptr<VQX3ConfigurationRightSettingDataSourceDelegate> d);
    void observe();
    void followSystemMixer();
    std::shared_ptr<VQXLClient> client() const;
    std::shared_ptr<VQXLXSDConfigurationData> localData() const;
    std::shared_ptr<VQXLXSDConfigurationData> globalData() const;
    VQXLClientState clientState() const;
    // The builders set the cell's enabled state to the opposite of this; some then tighten it
    // further, but none enables a locked row again.
    bool itemLocked(const VQX3XSDConfigurationItem& item) const;
    // Null for an item that has no subitems provider, a case the category and status builders both
    // handle.
    std::shared_ptr<VQX3ConfigSubitemsProvider> providerOf(const VQX3XSDConfigurationItem& item) const;
    void reloadTable();
    void showAlert(const QString& message, const QStringList& buttons, std::function<void(int)> handler,
                   bool errorEmblem = false);
    void askToInstall(const QVariantMap& identity);
    void showInvalidCertificateAlert();
    void askForPassword(const QString& path, const QString& previous);

    // A new cell of the kind the table registered under the identifier; nullptr when the
    // table has none.
    template <class Cell>
    Cell* makeCell(const QString& identifier) const {
        // The check covers a table that is not set as well as one already destroyed, as m_table is
        // a QPointer.
        return m_table ? m_table->makeViewWithIdentifier<Cell>(identifier) : nullptr;
    }
    QWidget* tableViewCreateCellWithConfigurationItem(const ItemPtr& item);
    // The parts of a category row: its subitems provider taking the item's subitems and
    // title, the description at its right (and what it shows of the provider), and
    // whether it can be chosen.
    struct CategoryDescription {
        // Empty text keeps the label hidden even while shown is true.
        QString text;
        bool shown = true;
        // The label's fixed width in pixels. Certificate rows narrow it to 100, and the counts and
        // the client identity to 160.
        int width = 200;
        // The description's own font and colour key, where it has them.
        std::optional<QFont> font;
        // An empty key leaves the label's colour as it was set before.
        QString colorKey;
    };
    // Must run before describeCategory(), which counts the subitems that this call copies from the
    // provider to the item.
    void bindCategoryProvider(VQX3XSDConfigurationItem& item, VQX3ConfigSubitemsProvider& provider);
    // Besides returning the description it sets the spinner, arrow and separator of the cell
    // directly for provider rows, so it has to come after the builder's defaults.
    CategoryDescription describeCategory(VQX3MenuTableCellView& cell, const ItemPtr& item,
                                         const std::shared_ptr<VQX3ConfigSubitemsProvider>& provider);
    bool categoryEnabled(const VQX3XSDConfigurationItem& item) const;
    // Takes the list's item, Row::statusOwner, because a status row has no item of its own.
    QWidget* tableViewCreateCellWithSpinnerConfigurationItem(const ItemPtr& owner);
    QWidget* tableViewCreateCellWithLabelConfigurationItem(const ItemPtr& item);
    QWidget* createLicenseView(const ItemPtr& item);
    QWidget* tableViewCreateCellWithTextFieldConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithCheckBoxConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithPopUpButtonConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithButtonConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithCredentialsConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithAudioDeviceConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithVideoDeviceConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithTelecommunicatorDeviceConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithCertificateConfigurationItem(const ItemPtr& item);
    QWidget* tableViewCreateCellWithClientIdentityCertificateConfigurationItem(const ItemPtr& item);
    QWidget* createTextFieldAndButtonCell(const ItemPtr& item);
    // The cell's state and its answer to the challenge; with answerPortalFailure, the
    // meeting portal's row that the portal refused (last error 7) also stores the entered
    // credentials in the portal's cache and has the portal download its resources again.
    void configureCredentialsCell(VQX3CellWithCredentials& cell, const ItemPtr& item, bool answerPortalFailure = false);

    // Keeps the row that blocks the camera available when the global configuration has video off
    // but video is on locally.
    bool m_localVideoEnabled = false;
    // Not owned. It turns null by itself when the table widget is destroyed.
    QPointer<VQX3ConfigurationMenuTableView> m_table;
    // Lock it for each use and expect null: the settings controller is not kept alive from here.
    std::weak_ptr<VQX3ConfigurationRightSettingDataSourceDelegate> m_delegate;
    // An empty map stands for no identity. Otherwise the builders read the display name and the
    // certificate bytes from it under the VQXLKeychainUtilities keys.
    QVariantMap m_selectedClientIdentity;
    // The check box, audio and video builders dereference it without a test, so it has to be set
    // before the table asks for cells.
    std::shared_ptr<VQX3ConfigurationDevicesUpdater> m_devicesUpdater;
    QList<ItemPtr> m_settingsStack;
    // Refers to the cell built last for the identity row; an earlier one is no longer refreshed
    // through it.
    QPointer<VQX3CellWithClientIdentityCertificate> m_cellWithClientIdentityCertificate;
    // Set by createTextFieldAndButtonCell() for the row that continues the check for services, and
    // not for other rows with a text field and a button.
    QPointer<VQX3CellWithTextFieldAndButton> m_checkForServiceCell;
    std::shared_ptr<VQX3GimloAccountDiscoverer> m_gimloAccountDiscoverer;
    std::vector<ObserverToken> m_observers;
    std::unique_ptr<VQX3SystemMixerMonitor> m_mixerMonitor;
    std::shared_ptr<VQX3ConfigurationUpdateDelegate> m_manualConfigurationUpdateDelegate;
};
