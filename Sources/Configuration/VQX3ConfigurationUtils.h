#pragma once

#include <tuple>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class VQX3SignInFlags;
class VQX3XSDConfigurationItem;
class VQXLXSDConfigItem;
enum class VQXLClientState : int;

// Class operations around the client's configuration: configuring from a settings-file
// web address, reset, wipe and sign-out (VQX3ConfigurationUtils.cpp), and the settings
// titles, tooltips and pop-up value conversion (VQX3ConfigurationUtilsTitles.cpp).
class VQX3ConfigurationUtils {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationUtils");
    inline static const QString MainWindowIdentifier = QStringLiteral("VQX3MainWindowIdentifier");

    // The configuration method of a settings-file web address.
    static constexpr int WebAddressConfigurationMethod = 1;

    using Completion = std::function<void()>;
    using ButtonHandler = std::function<void(qint64 index)>;

    // What the operations reach in the rest of the application. The members over the
    // client library have defaults here; the application installs the ones that reach
    // calls, alerts and the client delegate at launch. A member left empty does
    // nothing (and answers false or nullptr); tests replace single members.
    struct Environment {
        std::function<VQXLClientState()> clientState;
        std::function<std::shared_ptr<VQX3SignInFlags>()> clientDelegate;
        std::function<bool()> logoutAffectingCallsExist;
        std::function<bool()> isSharedControlEnabled;
        std::function<void()> endAllCalls;
        std::function<void()> resetBufferURL;
        std::function<void(bool signoutRequired, bool resetRequired, bool hasActiveCalls, ButtonHandler handler)>
            showSignoutAlert;
        std::function<void(int method, const QVariantMap& arguments)> startInteractiveReconfiguration;
        std::function<void(const QVariantMap& arguments)> initializeAsZR;
        // Signs out; the completion runs once the client has signed out.
        std::function<void(Completion completion)> logout;
        // The client delegate's restart of the interactive configuration (wipes all data first).
        std::function<void(Completion completion)> restartInteractiveConfiguration;
        std::function<bool()> hasOtherPhoneManager;
        std::function<void(Completion completion)> deactivateOtherPhoneMode;
        std::function<void(Completion completion)> wipeOutlookAddOnSettings;
        // Every entry, for the check that a reset empties them.
        auto entries() const {
            return std::tie(clientState, clientDelegate, logoutAffectingCallsExist, isSharedControlEnabled, endAllCalls,
                            resetBufferURL, showSignoutAlert, startInteractiveReconfiguration, initializeAsZR, logout,
                            restartInteractiveConfiguration, hasOtherPhoneManager, deactivateOtherPhoneMode,
                            wipeOutlookAddOnSettings);
        }
    };

    // The environment in use; members left empty fall back to the defaults.
    static Environment& environment();
    static void setEnvironment(const Environment& environment);

    // --- Configuration operations
    static void configureWithWebAddress(const QString& address, bool reset);
    static void startConfigurationWithWebAddress(const QString& address, bool reset);
    static void resetConfiguration();
    static void resetConfigurationOnCompletion(Completion completion);
    static void wipeOutAndLogoutOnCompletion(Completion completion);

    // --- Titles, tooltips and value conversion
    // The display title of a title key; the key itself when the table has none, and
    // the empty text (logged) for a null key.
    static QString titleForKey(const QString& key);
    // The tooltip of a title key, or a null text; the empty text (logged) for a null key.
    static QString tooltipForKey(const QString& key);
    static const QHash<QString, QString>& titlesDictionary();
    static const QHash<QString, QString>& tooltipsDictionary();

    // The number a pop-up shows for a library item; nullopt for kinds without one.
    static std::optional<qint64> numberFromConfigValue(const std::shared_ptr<VQXLXSDConfigItem>& item);
    // The reverse; the item's updated flag is left alone.
    static void setConfigItem(const std::shared_ptr<VQXLXSDConfigItem>& item, qint64 number);
    static std::shared_ptr<VQX3XSDConfigurationItem>
    configItemWithTitle(const QString& titleKey, const QList<std::shared_ptr<VQX3XSDConfigurationItem>>& items);
    // True for the six enumeration kinds of the library.
    static bool isEnumerationItem(const VQXLXSDConfigItem& item);
};
