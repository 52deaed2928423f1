#pragma once

#include <tuple>

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

inline const QString VQX3AutomationClientCertificateFileChooserIdentifier =
    QStringLiteral("VQX3AutomationClientCertificateFileChooserIdentifier");
inline const QString VQX3AutomationLoginLinkCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginLinkCancelButtonIdentifier");
inline const QString VQX3AutomationLoginLinkConfirmButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginLinkConfirmButtonIdentifier");
inline const QString VQX3AutomationLoginLinkConfirmationAlertIdentifier =
    QStringLiteral("VQX3AutomationLoginLinkConfirmationAlertIdentifier");
inline const QString VQX3AutomationLoginRazuRuModeButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginRazuRuModeButtonIdentifier");
inline const QString VQX3AutomationLoginZrModeButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginZrModeButtonIdentifier");
// The fields of the manual configuration step.
inline const QString VQX3AutomationLoginManualSipServerFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualSipServerFieldIdentifier");
inline const QString VQX3AutomationLoginManualSipPortFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualSipPortFieldIdentifier");
inline const QString VQX3AutomationLoginManualSipTransportPopUpIdentifier =
    QStringLiteral("VQX3AutomationLoginManualSipTransportPopUpIdentifier");
inline const QString VQX3AutomationLoginManualSipDomainFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualSipDomainFieldIdentifier");
inline const QString VQX3AutomationLoginManualSipUserFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualSipUserFieldIdentifier");
inline const QString VQX3AutomationLoginManualSipAuthUserFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualSipAuthUserFieldIdentifier");
inline const QString VQX3AutomationLoginManualSipPasswordFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualSipPasswordFieldIdentifier");
inline const QString VQX3AutomationLoginManualDisplayNameFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualDisplayNameFieldIdentifier");
inline const QString VQX3AutomationLoginManualDirectoryServerFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualDirectoryServerFieldIdentifier");
inline const QString VQX3AutomationLoginManualDirectorySearchRootFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualDirectorySearchRootFieldIdentifier");
inline const QString VQX3AutomationLoginManualCalendarServerFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualCalendarServerFieldIdentifier");
inline const QString VQX3AutomationLoginManualCalendarDomainFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginManualCalendarDomainFieldIdentifier");

class QWidget;
class VQX3LoginConfigurationWindowController;
class VQXLChallenge;
class VQXLClient;

inline const QString VQX3AutoDiscoveryProfilesKey = QStringLiteral("VQX3AutoDiscoveryProfilesKey");
inline const QString VQX3LastProfileKey = QStringLiteral("VQX3LastProfileKey");
inline const QString VQX3LastAddressKey = QStringLiteral("lastAddressKey");
inline const QString VQX3ChallengeKey = QStringLiteral("challenge");
inline const QString VQX3ChallengeForceHideSkipButtonKey = QStringLiteral("VQX3ChallengeForceHideSkipButtonKey");
inline const QString VQX3ChallengeForceHideBackButtonKey = QStringLiteral("VQX3ChallengeForceHideBackButtonKey");
inline const QString VQX3ChallengeForceShowCancelButtonKey = QStringLiteral("VQX3ChallengeForceShowCancelButtonKey");
inline const QString VQX3ChallengeCustomLoadingMessageKey = QStringLiteral("VQX3ChallengeCustomLoadingMessageKey");
inline const QString VQX3LoginConfigurationClientCertificateKey =
    QStringLiteral("VQX3LoginConfigurationClientCertificateKey");
inline const QString VQX3LoginConfigurationClientCertificateErroryMessageKey =
    QStringLiteral("VQX3LoginConfigurationClientCertificateErroryMessageKey");
inline const QString VQX3LoginConfigurationClientCertificateFilePathKey =
    QStringLiteral("VQX3LoginConfigurationClientCertificateFilePathKey");
inline const QString VQX3LoginConfigurationClientCertificateFilePasswordKey =
    QStringLiteral("VQX3LoginConfigurationClientCertificateFilePasswordKey");

// The sign-in steps: one entry point resets the sign-in window to the common frame,
// builds the requested step into it and wires its buttons to the client library's
// completion. Never instantiated.
//
// Answers: a result code (0 continue, 1 skip, 2 back, 3 cancel) and the step's values:
// "profileIndex" and "profileName" (profile step), "user" and "password" (credentials),
// "address" (address steps), the identity itself (client identity). The application
// mode step answers 1 for meeting-only and 0 for the full client.
//
// A link never answers a step by itself: a configuration link or a meeting link that
// arrives while the application-mode step is shown is offered to the user with its
// host first, and the "go on at once" option of an address step only fills the field.
class VQX3LoginConfigurationUtils {
public:
    inline static const QString ClassName = QStringLiteral("VQX3LoginConfigurationUtils");
    using CompletionBlock = std::function<void(int code, const QVariantMap& values)>;
    enum StepType {
        DiscoveryProfile = 0,
        Credentials = 1,
        WebAddress = 2,
        EmailAddress = 3,
        ClientIdentityFromKeychain = 4,
        ClientIdentityFromFile = 5,
        ClientIdentityFilePassword = 6,
        ManualConfiguration = 7,
        ApplicationMode = 8,
        OnlineMeetingsSuccess = 9,
    };
    enum Answer { Continue = 0, Skip = 1, Back = 2, Cancel = 3 };
    static constexpr double WidthMultiplier = 0.85;

    // What the steps need from outside their layer, with the library's own answers (the
    // desktop's file chooser and questions, the URL-scheme handler, the configuration
    // operations); a test derives to answer anew.
    class Environment {
    public:
        using PathHandler = std::function<void(const QString& path)>;
        using AnswerHandler = std::function<void(bool yes)>;
        virtual ~Environment() = default;
        // Shows the certificate file chooser; the block gets the chosen path or a null text.
        virtual void selectClientCertificateFileWithCompletionHandler(QWidget* window, PathHandler done);
        // Shows the details of a certificate (DER).
        virtual void showCertificateDetails(const QByteArray& certificate);
        // Asks the user whether to follow a link; the block gets true only on confirmation.
        virtual void confirmLink(QWidget* window, const QString& title, const QString& message, AnswerHandler answer);
        // The URL the URL-scheme handler holds, if any.
        virtual QUrl bufferedURL();
        // Starts the configuration from a settings-file address.
        virtual void configureWithWebAddress(const QString& address, bool reset);
        // Whether a URL of the scheme is a meeting link.
        virtual bool isMeetingURL(const QUrl& url);
    };
    // The installed answers, else the ones above; held until the shared instances are reset.
    static Environment& environment();
    static void installEnvironment(std::shared_ptr<Environment> environment);
    static void resetEnvironment();

    static void configureWindowController(VQX3LoginConfigurationWindowController* window, int type,
                                          const std::shared_ptr<VQXLClient>& client, const QVariantMap& options,
                                          CompletionBlock completion);

    static QString credentialsLabelForChallenge(const VQXLChallenge& challenge);
    static QString credentialsErrorMessageForChallenge(const VQXLChallenge& challenge);
    static QString credentialsLoginTextFieldLabelForServiceName(const QString& serviceName);
    // The options as a log text: keys only, so that no password or identity is printed.
    static QString describeOptions(const QVariantMap& options);
    // The settings address a configuration link names, as its confirmation shows it:
    // whole (scheme, host, port, path and query), without a password, with what does
    // not print shown escaped.
    static QString linkAddressForDisplay(const QString& address);
    // Whether settings may be taken from the address a configuration link names: only
    // over https (an address without a scheme is fetched over https). A settings file
    // carries credentials and every server's address; over plain http anyone on the
    // path could read or replace them.
    static bool isSecureLinkAddress(const QString& address);
    // The error shown for a link whose address is not secure, naming the address.
    static QString insecureLinkAddressMessage(const QString& address);

    // What the user typed in the manual configuration step.
    struct ManualEntry {
        QString server;
        QString port;
        int transportType = 4; // the settings file's numbers: 1 UDP, 2 TCP, 4 TLS
        QString domain;
        QString user;
        QString authUser;
        QString password;
        QString displayName;
        QString directoryServer;
        QString directorySearchRoot;
        QString calendarServer;
        QString calendarDomain;
    };
    // The configuration's key paths and values for an entry, or an empty map and the
    // reason in error when the entry cannot make a SIP account (no user, neither server
    // nor domain, a port that is not one).
    static QVariantMap manualConfigurationSettings(const ManualEntry& entry, QString* error = nullptr);

private:
    static void autoDiscoveryProfileConfigurationForWindowController(VQX3LoginConfigurationWindowController* window,
                                                                     const QVariantMap& options,
                                                                     const CompletionBlock& completion);
    static void credentialsConfigurationForWindowController(VQX3LoginConfigurationWindowController* window,
                                                            const std::shared_ptr<VQXLClient>& client,
                                                            const QVariantMap& options,
                                                            const CompletionBlock& completion);
    static void addressConfigurationForWindowController(VQX3LoginConfigurationWindowController* window, int type,
                                                        const QVariantMap& options, const CompletionBlock& completion);
    static void clientCertificateFromKeychainForWindowController(VQX3LoginConfigurationWindowController* window,
                                                                 const std::shared_ptr<VQXLClient>& client,
                                                                 QVariantMap options,
                                                                 const CompletionBlock& completion);
    static void clientCertificateFromFileForWindowController(VQX3LoginConfigurationWindowController* window,
                                                             const std::shared_ptr<VQXLClient>& client,
                                                             QVariantMap options, const CompletionBlock& completion);
    static void clientCertificateFromFileWithPasswordForWindowController(VQX3LoginConfigurationWindowController* window,
                                                                         const std::shared_ptr<VQXLClient>& client,
                                                                         QVariantMap options,
                                                                         const CompletionBlock& completion);
    static void importClientCertificateFromFileForWindowController(VQX3LoginConfigurationWindowController* window,
                                                                   const std::shared_ptr<VQXLClient>& client,
                                                                   QVariantMap options,
                                                                   const CompletionBlock& completion);
    static void manualConfigurationForWindowController(VQX3LoginConfigurationWindowController* window,
                                                       const CompletionBlock& completion);
    static void applicationModeConfigurationForWindowController(VQX3LoginConfigurationWindowController* window,
                                                                const CompletionBlock& completion);
    static void gimloSuccessModeConfigurationForWindowController(VQX3LoginConfigurationWindowController* window,
                                                                 const CompletionBlock& completion);
};
