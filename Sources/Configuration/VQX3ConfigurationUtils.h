#pragma once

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
class VQXLClient;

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

    // The client library's side of the operations: its state and its configuration steps,
    // over the client its source answers at each ask (the application installs one over
    // its session's client; a test derives to answer anew). Without a source there is no
    // client: the state is the initial one and nothing is asked.
    class Client {
    public:
        using Source = std::function<std::shared_ptr<VQXLClient>()>;
        explicit Client(Source source = {}) : m_source(std::move(source)) {}
        virtual ~Client() = default;
        virtual VQXLClientState clientState();
        virtual void resetBufferURL();
        virtual void startInteractiveReconfiguration(int method, const QVariantMap& arguments);
        virtual void initializeAsZR(const QVariantMap& arguments);
        // Signs out; the completion runs once the client has signed out.
        virtual void logout(Completion completion);

    private:
        std::shared_ptr<VQXLClient> library() const { return m_source ? m_source() : nullptr; }
        Source m_source;
    };

    // The calls a sign-out or a reset affects. Until the call engine installs its own,
    // there are none and nothing is ended.
    class Calls {
    public:
        virtual ~Calls() = default;
        virtual bool logoutAffectingCallsExist() { return false; }
        virtual bool isSharedControlEnabled() { return false; }
        virtual void endAllCalls() {}
        virtual bool hasOtherPhoneManager() { return false; }
        virtual void deactivateOtherPhoneMode(Completion completion);
    };

    // What the application answers: its client delegate, the sign-out question, the
    // restart of the interactive configuration and the mail add-in's wipe. Until it
    // installs its own there is no delegate, nothing is confirmed and nothing is wiped.
    class Environment {
    public:
        virtual ~Environment() = default;
        virtual std::shared_ptr<VQX3SignInFlags> clientDelegate() { return nullptr; }
        virtual void showSignoutAlert(bool signoutRequired, bool resetRequired, bool hasActiveCalls,
                                      ButtonHandler handler);
        // The client delegate's restart of the interactive configuration (wipes all data first).
        virtual void restartInteractiveConfiguration(Completion completion);
        virtual void wipeOutlookAddOnSettings(Completion completion);
    };

    // The answers in use: the installed ones, else the ones above. One reset of the
    // shared instances removes what was installed.
    static std::shared_ptr<Client> client();
    static std::shared_ptr<Calls> calls();
    static std::shared_ptr<Environment> environment();
    static void installClient(std::shared_ptr<Client> client);
    static void installCalls(std::shared_ptr<Calls> calls);
    static void installEnvironment(std::shared_ptr<Environment> environment);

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
