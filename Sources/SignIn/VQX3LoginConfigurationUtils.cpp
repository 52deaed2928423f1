/*
 * Builds the steps of the sign-in window: the window is emptied, filled with a step's rows, and
 * its buttons are wired so that the user's choice reaches the caller's completion as a code with a
 * map of values. The work starts in configureWindowController, and the certificate steps call it
 * again to move among themselves with changed options and the same completion. Handlers hold
 * windows and fields weakly, since a closed window or a later step may have removed them. File
 * choosing, link questions and configuration from an address go through a replaceable environment.
 */
#include "VQX3LoginConfigurationUtils.h"

#include "VQX3CertificateDetailsWindowController.h"
#include "VQX3LoginConfigurationWindowController.h"
#include "VQX3LoginURLNotifications.h"
#include "VQX3LoginViews.h"
#include "VQX3LoginViewsProvider.h"

#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VQXLibrary/VQXLPasswordString.h"
#include "Sources/Configuration/VQX3ConfigurationURLParser.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSString.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include "Sources/Toolkit/VQX3Tables.h"
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QUrlQuery>

namespace {

using Window = VQX3LoginConfigurationWindowController;
using Row = VQX3LoginContentView::Row;
using Utils = VQX3LoginConfigurationUtils;

QString loginText(const char* key, const char* english) { return VQX3LocalizedString(key, english); }

QString settingUpText() {
    return loginText("VQX3LoginConfigurationWindowController.progress.settingUp", "SETTING UP YOUR APP");
}

// A step may be built with no caller waiting for it, and calling an empty std::function throws, so
// the answers of the steps go through this check.
void loginStepAnswer(const Utils::CompletionBlock& completion, int code, const QVariantMap& values = {}) {
    if (completion) {
        completion(code, values);
    }
}

// A missing key gives an invalid QVariant and counts as false, so callers can ask for optional
// flags without testing for the key first.
bool loginStepFlag(const QVariantMap& options, const QString& key) {
    const QVariant value = options.value(key);
    return value.isValid() && value.toBool();
}

// The row's width follows the multiplier shared by the form-like steps; loginStepAddMarginRow
// below sizes a row by side margins instead.
void loginStepAddRow(Window* window, QWidget* view, int height, int spacingBefore = 0) {
    Row row;
    row.view = view;
    row.height = height;
    row.spacingBefore = spacingBefore;
    row.widthMultiplier = Utils::WidthMultiplier;
    window->contentContainerView()->addRow(row);
}

// Leaves the width multiplier at the row's default and sets side margins, with a minimum width
// where a caller gives one. Callers pass -1 as the height for word-wrapped labels and a fixed
// height for buttons, lines and images.
void loginStepAddMarginRow(Window* window, QWidget* view, int height, int spacingBefore, int margin,
                           int minimumWidth = 0) {
    Row row;
    row.view = view;
    row.height = height;
    row.spacingBefore = spacingBefore;
    row.sideMargin = margin;
    row.minimumWidth = minimumWidth;
    window->contentContainerView()->addRow(row);
}

QLabel* loginStepLabel(const QString& text, const QString& colorKey) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(colorKey));
    label->setPalette(palette);
    return label;
}

// Moves the focus from the main queue, once the running builder and the step switch have returned:
// several steps get their interaction enabled only after their builder is done. If the window or
// the field has been deleted by then, nothing happens.
void loginStepFocusLater(Window* window, QWidget* field) {
    QPointer<QWidget> guard(field);
    QPointer<Window> weakWindow(window);
    dispatchMain([guard, weakWindow] {
        if (guard && weakWindow) {
            guard->setFocus(Qt::OtherFocusReason);
        }
    });
}

// The reset hides this button at the start of a step, so a step that offers a way out calls this
// to bring it back. The cancel argument picks just the title; what a press answers is decided by
// the handler passed in, and the two have to be chosen to match.
void loginStepShowBackCancel(Window* window, bool cancel, std::function<void()> handler) {
    if (cancel) {
        window->backCancelButton()->setTitle(loginText("VQX3Common.cancel", "Cancel"), QStringLiteral("VQX3MidBlue"));
    } else {
        window->backCancelButton()->setTitle(loginText("VQX3LoginConfigurationWindowController.back.text", "Back"),
                                             QStringLiteral("VQX3MidBlue"));
    }
    window->backCancelButton()->show();
    window->setBackCancelButtonHandler(std::move(handler));
    window->setLoginHeaderViewTopConstraint(window->loginHeaderViewTopConstraint());
}

// Accepts a Boolean or a number and no other type. A string such as "true" would pass toBool(),
// yet here it does not make the challenge one of the cloud service.
bool isOnlineMeetingsCloudChallenge(const VQXLChallenge& challenge) {
    const QVariant flag = challenge.options().value(VQXLChallengeOptionIsGimloCloudChallengeKey);
    const bool isNumber = flag.typeId() == QMetaType::Bool || flag.typeId() == QMetaType::Int ||
                          flag.typeId() == QMetaType::LongLong || flag.typeId() == QMetaType::Double ||
                          flag.typeId() == QMetaType::UInt || flag.typeId() == QMetaType::ULongLong;
    return isNumber && flag.toBool();
}

// Gives an empty name when the challenge carries no credential cache, so callers need no null test
// of their own.
QString challengeServiceName(const VQXLChallenge& challenge) {
    return challenge.credentialCache() ? challenge.credentialCache()->service() : QString();
}

// The host a link points at, for the user to judge.
QString loginLinkHost(const QString& address) {
    // fromUserInput() supplies a scheme where none is written: "server/settings" gives the host
    // "server", while parsing it as a plain URL would find only a path. Text in which no host can
    // be found is returned as it came.
    const QUrl url = QUrl::fromUserInput(address);
    return url.host().isEmpty() ? address : url.host();
}

// The box deletes itself when it is closed and blocks just the window it belongs to. It comes back
// unopened, so that the caller can connect its answers before the user can press anything.
QMessageBox* loginConfirmationBox(QWidget* window, const QString& title, const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Question, title, message, QMessageBox::NoButton, window);
    box->setObjectName(VQX3AutomationLoginLinkConfirmationAlertIdentifier);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* yes =
        box->addButton(loginText("VQX3LoginConfigurationUtils.link.confirm", "Continue"), QMessageBox::AcceptRole);
    yes->setObjectName(VQX3AutomationLoginLinkConfirmButtonIdentifier);
    QPushButton* no = box->addButton(loginText("VQX3Common.cancel", "Cancel"), QMessageBox::RejectRole);
    no->setObjectName(VQX3AutomationLoginLinkCancelButtonIdentifier);
    // The refusing button is the default, so a Return pressed out of habit does not accept the
    // link.
    box->setDefaultButton(no);
    return box;
}

} // namespace

// Returns at once and calls the handler later: with the chosen path, or with an empty string when
// the chooser closes without a file. Callers rely on the empty answer to take their shade off the
// window again.
void Utils::Environment::selectClientCertificateFileWithCompletionHandler(QWidget* window, PathHandler done) {
    auto* dialog = new QFileDialog(
        window, loginText("VQX3ClientCertificateFromFileOpenPanelMessage", "Vornu Lorimel - Choose certificate file"));
    dialog->setObjectName(VQX3AutomationClientCertificateFileChooserIdentifier);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // One existing file, no folders chosen or made.
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::ReadOnly, true);
    // These four suffixes are the ones importClientCertificateFromFileForWindowController knows
    // how to import; a new format has to be added in both places.
    dialog->setNameFilter(QStringLiteral("Certificates (*.p12 *.pfx *.cer *.crt *.P12 *.PFX *.CER *.CRT)"));
    dialog->setLabelText(QFileDialog::Accept, loginText("VQX3ClientCertificateFromFileOpenPanelPrompt", "Choose file"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, false);
    // Both connections below share one handler. std::exchange takes it out at its first use, so an
    // accepted file that raises both signals is answered once.
    auto shared = std::make_shared<PathHandler>(std::move(done));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [shared](const QString& path) {
        if (auto f = std::exchange(*shared, nullptr)) {
            f(path);
        }
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [shared](int) {
        if (auto f = std::exchange(*shared, nullptr)) {
            f(QString());
        }
    });
    // Modeless: the sign-in window stays shaded by its own alert while the chooser is up.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
}

void Utils::Environment::showCertificateDetails(const QByteArray& certificate) {
    VQX3CertificateDetailsWindowController::showCertificateDetails(certificate);
}

// Answers once, with true for the accepting button and false for Cancel or for a box that closes
// without a button. As in the file chooser, the shared handler is emptied at its first use, so the
// signal that follows a button press finds nothing left to call.
void Utils::Environment::confirmLink(QWidget* window, const QString& title, const QString& message,
                                     AnswerHandler answer) {
    QMessageBox* box = loginConfirmationBox(window, title, message);
    auto shared = std::make_shared<AnswerHandler>(std::move(answer));
    QObject::connect(box, &QMessageBox::buttonClicked, box, [box, shared](QAbstractButton* button) {
        const bool yes = box->buttonRole(button) == QMessageBox::AcceptRole;
        if (auto f = std::exchange(*shared, nullptr)) {
            f(yes);
        }
    });
    QObject::connect(box, &QMessageBox::finished, box, [shared](int) {
        if (auto f = std::exchange(*shared, nullptr)) {
            f(false);
        }
    });
    // open() does not wait for the user, so this function returns while the question is still
    // showing and callers must keep what their answer needs in its captures.
    box->open();
}

QUrl Utils::Environment::bufferedURL() { return VQX3ProtocolHandler::sharedInstance()->bufferURL(); }

void Utils::Environment::configureWithWebAddress(const QString& address, bool reset) {
    VQX3ConfigurationUtils::configureWithWebAddress(address, reset);
}

// The action may stand in the host or at the start of the path, so both are looked at, and one
// match is enough. The passcode in the query is a third sign, matched in exactly this spelling,
// whereas the actions are compared in lower case.
bool Utils::Environment::isMeetingURL(const QUrl& url) {
    // "vornu://meet.<host>/...", "vornu:join?...", or a link that carries a meeting passcode.
    const QStringList meetingActions{QStringLiteral("meet"), QStringLiteral("join"), QStringLiteral("meeting")};
    // The first label of the host: "meet.server" gives "meet" and matches, "meetings.server" gives
    // "meetings" and does not, because whole labels are compared.
    const QString hostAction = url.host().section(QLatin1Char('.'), 0, 0).toLower();
    // Empty parts are skipped, so that "/join/123" gives "join" and not the empty text before the
    // first slash; "join" without a slash gives the same.
    const QString pathAction = url.path().section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty).toLower();
    return meetingActions.contains(hostAction) || meetingActions.contains(pathAction) ||
           QUrlQuery(url).hasQueryItem(QStringLiteral("MeetingPasscode"));
}

Utils::Environment& VQX3LoginConfigurationUtils::environment() {
    return InstalledAnswers::current<Environment, Environment>();
}

void VQX3LoginConfigurationUtils::installEnvironment(std::shared_ptr<Environment> environment) {
    InstalledAnswers::install(std::move(environment));
}

void VQX3LoginConfigurationUtils::resetEnvironment() { installEnvironment(nullptr); }

QString VQX3LoginConfigurationUtils::linkAddressForDisplay(const QString& address) {
    // Shown as it is fetched: an address without a scheme goes over https.
    QUrl url = VQXLConfigurationRetriever::normalizedAddress(address);
    if (!url.isValid()) {
        url = QUrl::fromUserInput(address.trimmed());
    }
    // A password inside a parsed address is left out of what is shown. Text that yields no host
    // even through fromUserInput() is shown as it was given, so the user still sees what the link
    // contained.
    const QString shown = url.isValid() && !url.host().isEmpty() ? url.toDisplayString(QUrl::RemovePassword) : address;
    // Applied to whichever form was picked above, so that control characters from a link appear as
    // escaped text in the question and do not alter its layout.
    return VQX3NSString::stringByEscapingControlCharacters(shown);
}

// Judges the normalised address, the same form that linkAddressForDisplay tries first, so that the
// check and the text shown to the user speak of one address. An address that cannot be normalised
// to a valid URL counts as not secure, and so does an explicit http one.
bool VQX3LoginConfigurationUtils::isSecureLinkAddress(const QString& address) {
    const QUrl url = VQXLConfigurationRetriever::normalizedAddress(address);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

QString VQX3LoginConfigurationUtils::insecureLinkAddressMessage(const QString& address) {
    return loginText("VQX3LoginConfigurationUtils.link.configuration.insecure",
                     "The link was not used: settings are taken only from secure (https) addresses, not from %@.")
        .replace(QStringLiteral("%@"), linkAddressForDisplay(address));
}

// Names the keys and leaves the values out, because the options can hold a certificate password
// that must not reach the log. Options with the keys "b" and "a" give "{ a, b }", since
// QVariantMap keeps its keys sorted.
QString VQX3LoginConfigurationUtils::describeOptions(const QVariantMap& options) {
    QStringList keys = options.keys();
    return QStringLiteral("{ %1 }").arg(keys.join(QStringLiteral(", ")));
}

// --- Step switch

namespace {

// Empties the window's frame and puts its buttons, margins and header back as every step
// starts; the configuration-method chooser shows only while configuring automatically.
void resetWindowForStep(Window* window, int type, const std::shared_ptr<VQXLClient>& client) {
    // 1. Empty the frame.
    window->setProtocolHandler(nullptr);
    // The references to the fields are dropped before the views are removed, so the window does
    // not go on using the fields of a step that is over.
    window->setLoginContainerView(nullptr);
    window->setPasswordContainerView(nullptr);
    window->setLoginButtonHandler(nullptr);
    window->contentContainerView()->removeAllSubviews(window->shelf());
    // 2. The configuration-method chooser only while configuring automatically.
    const int method = client ? client->configurationProcessManager()->configurationMethod() : 0;
    // Flags that have expired or were not set count as not reconfiguring, and the configuration
    // method alone then decides about the chooser.
    const auto flags = window->signInFlags().lock();
    const bool reconfiguring = flags && flags->isReconfiguring();
    window->settingsButton()->setVisible((method == VQXLConfigurationProcessManager::MethodWebAddress ||
                                          method == VQXLConfigurationProcessManager::MethodEmailAddress) &&
                                         !reconfiguring);
    // 3.-7. Buttons, margins and header.
    window->loginButton()->show();
    // Back and Skip start hidden, and a step that offers one shows it itself. A builder that does
    // nothing about them therefore leaves the user without a way back.
    window->backCancelButton()->hide();
    window->skipButton()->hide();
    // The success step renames this button, so the usual title has to be put back for whatever
    // step follows it.
    window->loginButton()->setTitle(loginText("VQX3LoginConfigurationWindowController.next.text", "NEXT"));
    // The usual margins. The mode and success steps replace some of them after this reset; without
    // these lines their layout would carry over into the next step.
    window->setContentContainerViewTopConstraint(10);
    window->setContentContainerViewBottomConstraint(80);
    window->setLoginHeaderViewTopConstraint(20);
    window->backCancelButton()->setTitle(loginText("VQX3LoginConfigurationWindowController.back.text", "Back"),
                                         QStringLiteral("VQX3MidBlue"));
    // The mode step gets the lower header here; the success step sets the height to 0 in its own
    // builder, which runs after this.
    window->setLoginHeaderHeightConstraint(type == Utils::ApplicationMode ? 30 : 50);
}

// Going on at once is what a configuration link asks for: the address is shown with its
// host and the user confirms it with NEXT, so nothing is sent by the link alone.
void showConfigurationLinkAddress(Window* window, int type, const QVariantMap& options) {
    // Needs the flag and one of the two address steps. In other steps, or with an empty address,
    // the message that the step's builder has put up stays.
    if (loginStepFlag(options, VQXLConfigurationForceNext) &&
        (type == Utils::WebAddress || type == Utils::EmailAddress)) {
        const QString address = options.value(VQX3LastAddressKey).toString();
        if (!address.isEmpty()) {
            window->showMessage(
                loginText("VQX3LoginConfigurationUtils.link.address", "Settings from %@ — press NEXT to use them")
                    .replace(QStringLiteral("%@"), loginLinkHost(address)),
                Window::MessageInformation);
        }
    }
}

} // namespace

// Turns the window into the given step and returns; the answer comes later through the completion.
// The order is fixed: reset first, then the step's builder, which may override what the reset has
// set. The certificate builders come back here from their handlers with the same completion, so a
// caller may see the user pass through several steps before one answer arrives. With a null window
// nothing happens and the completion is not called; an unknown type leaves the window emptied.
void VQX3LoginConfigurationUtils::configureWindowController(Window* window, int type,
                                                            const std::shared_ptr<VQXLClient>& client,
                                                            const QVariantMap& options, CompletionBlock completion) {
    if (!window) {
        return;
    }
    resetWindowForStep(window, type, client);
    VQX3Log::info("[%@] configuration type: %ld. { Called from: %@ }", ClassName, static_cast<long>(type), ClassName);

    switch (type) {
    case DiscoveryProfile:
        window->enableInteraction(true);
        autoDiscoveryProfileConfigurationForWindowController(window, options, completion);
        break;
    case Credentials:
        credentialsConfigurationForWindowController(window, client, options, completion);
        window->enableInteraction(true);
        break;
    case WebAddress:
    case EmailAddress:
        addressConfigurationForWindowController(window, type, options, completion);
        window->enableInteraction(true);
        break;
    // The certificate builders enable the interaction themselves. The keychain step sets the login
    // button's state after that call, and enabling out here, once the builder has returned, would
    // reverse the order.
    case ClientIdentityFromKeychain:
        clientCertificateFromKeychainForWindowController(window, client, options, completion);
        break;
    case ClientIdentityFromFile:
        clientCertificateFromFileForWindowController(window, client, options, completion);
        break;
    case ClientIdentityFilePassword:
        clientCertificateFromFileWithPasswordForWindowController(window, client, options, completion);
        break;
    case ManualConfiguration:
        manualConfigurationForWindowController(window, completion);
        window->enableInteraction(true);
        break;
    case ApplicationMode:
        applicationModeConfigurationForWindowController(window, completion);
        window->enableInteraction(true);
        break;
    case OnlineMeetingsSuccess:
        gimloSuccessModeConfigurationForWindowController(window, completion);
        window->enableInteraction(true);
        break;
    default:
        break;
    }

    // Has to follow the switch: the address builder puts up its own header message, which would
    // replace this one if it were shown earlier.
    showConfigurationLinkAddress(window, type, options);
}

// --- Profile step

void VQX3LoginConfigurationUtils::autoDiscoveryProfileConfigurationForWindowController(
    Window* window, const QVariantMap& options, const CompletionBlock& completion) {
    window->showMessage(
        loginText("VQX3LoginConfigurationWindowController.autoDiscoveryProfile.text", "Choose your environment"),
        Window::MessageInformation);
    const QStringList names = options.value(VQX3AutoDiscoveryProfilesKey).toStringList();
    // Positions are sorted in place of the names, because the answer must carry the profile's
    // position in the caller's list. The names "Lab" and "Berlin" give the order 1, 0: the first
    // entry shown is BERLIN, and choosing it answers profileIndex 1. Equal names keep their given
    // order.
    QList<int> order;
    for (int i = 0; i < names.size(); ++i) {
        order.append(i);
    }
    // The plain, case-sensitive comparison: capitals sort before small letters.
    std::stable_sort(order.begin(), order.end(),
                     [&names](int a, int b) { return QString::compare(names.at(a), names.at(b)) < 0; });
    QPointer<Window> weak(window);
    QList<Window::MenuItem> menu;
    for (int index : order) {
        const QString name = names.at(index);
        // Upper case is for display alone; the answer carries the name as it was given. The
        // sorting used the given spelling too, so "Zeta" stands before "alpha" although the user
        // sees ZETA and ALPHA.
        menu.append({name.toUpper(), [weak, completion, index, name] {
                         if (!weak || !completion) {
                             return;
                         }
                         weak->showMessage(settingUpText(), Window::MessageProgress);
                         loginStepAnswer(
                             completion, Continue,
                             {{QStringLiteral("profileIndex"), index}, {QStringLiteral("profileName"), name}});
                     }});
    }
    // Up to two profiles are offered in a table where the choice itself goes on, so NEXT is
    // hidden. From three on, a pop-up list holds them and NEXT runs the entry selected in it. An
    // empty list takes the first way and gives an empty table.
    if (menu.size() < 3) {
        window->loginButton()->hide();
        window->setDiscoveryProfilesMenu(menu);
        VQX3ClickableTableView* table = window->makeProfilesTable();
        table->setAccessibleName(
            loginText("VQX3LoginConfigurationUtils.autoDiscoveryProfiles.accessibility", "Auto Discovery Profiles"));
        Row row;
        row.view = table;
        row.widthMultiplier = WidthMultiplier;
        row.fillsHeight = true;
        window->contentContainerView()->addRow(row);
        window->setLoginButtonHandler(nullptr);
    } else {
        QStringList titles;
        for (const auto& item : menu) {
            titles.append(item.title);
        }
        // The profile used last is put in upper case because it has to match one of the titles,
        // which were put in upper case above.
        QComboBox* popUp = window->viewsProvider()->popUpButtonWithMenu(
            titles, options.value(VQX3LastProfileKey).toString().toUpper());
        popUp->setAccessibleName(
            loginText("VQX3LoginConfigurationUtils.autoDiscoveryProfiles.accessibility", "Auto Discovery Profiles"));
        loginStepAddRow(window, popUp, 30);
        window->setDiscoveryProfilesMenu(menu);
        QPointer<QComboBox> weakPopUp(popUp);
        // The handler keeps its own copy of the menu, in the same order as the titles, so the
        // pop-up's index fits it. With nothing selected currentIndex() is -1 and the press has no
        // effect.
        window->setLoginButtonHandler([weakPopUp, menu] {
            if (!weakPopUp) {
                return;
            }
            const int selected = weakPopUp->currentIndex();
            if (selected >= 0 && selected < menu.size() && menu.at(selected).action) {
                menu.at(selected).action();
            }
        });
    }
    loginStepShowBackCancel(window, false, [completion] { loginStepAnswer(completion, Back); });
}

// --- Address steps

void VQX3LoginConfigurationUtils::addressConfigurationForWindowController(Window* window, int type,
                                                                          const QVariantMap& options,
                                                                          const CompletionBlock& completion) {
    // One builder serves both address steps; the type changes the texts and the info button, while
    // the answer has the same shape for both.
    const bool email = type == EmailAddress;
    const QString header =
        email ? loginText("VQX3LoginConfigurationWindowController.userEmail.text", "Enter your email address")
              : loginText("VQX3LoginConfigurationWindowController.userConfigurationServerAddress.text",
                          "Enter your web address");
    const QString label = email ? loginText("VQX3LoginConfigurationWindowController.email.text", "EMAIL")
                                : loginText("VQX3LoginConfigurationWindowController.webAddress.text", "WEB ADDRESS");
    const QString accessibility =
        email ? loginText("VQX3LoginConfigurationUtils.addressTextField.email.accessibility", "Email Address")
              : loginText("VQX3LoginConfigurationUtils.addressTextField.webServer.accessibility", "Web Server Address");
    const QString progress =
        email ? loginText("VQX3LoginConfigurationWindowController.progress.discoveringProfiles", "DISCOVERING PROFILES")
              : settingUpText();
    window->showMessage(header, Window::MessageInformation);
    const QVariant last = options.value(VQX3LastAddressKey);
    // Only a string is prefilled. A value of another type under this key leaves the field empty,
    // where toString() alone might show a converted number.
    const QString text = last.typeId() == QMetaType::QString ? last.toString() : QString();
    VQX3InputView* field = window->viewsProvider()->textFieldWithLabel(label, text);
    field->inputTextField()->setAccessibleName(accessibility);
    QPointer<Window> weak(window);
    QPointer<VQX3InputView> weakField(field);
    window->setLoginButtonHandler([weak, weakField, completion, progress] {
        if (!weak || !weakField || !completion) {
            return;
        }
        // The progress text goes up before the answer, here as in the other steps: the completion
        // may switch the window to its next step at once, and a message shown afterwards would
        // cover that step's own.
        weak->showMessage(progress, Window::MessageProgress);
        // The address goes out as it stands in the field, neither trimmed nor checked; that is
        // left to whoever receives the answer.
        loginStepAnswer(completion, Continue, {{QStringLiteral("address"), weakField->inputTextField()->text()}});
    });
    const bool backAllowed = loginStepFlag(options, VQXLConfigurationBackAllowed);
    const auto flags = window->signInFlags().lock();
    const bool cancelAllowed = flags && flags->isConfigurationCancellable();
    // Cancel and Back share one button, so Cancel wins when both are allowed. When neither is, the
    // button stays hidden as the reset left it.
    if (cancelAllowed) {
        loginStepShowBackCancel(window, true, [completion] { loginStepAnswer(completion, Cancel); });
    } else if (backAllowed) {
        loginStepShowBackCancel(window, false, [weak, completion, progress] {
            if (weak) {
                weak->showMessage(progress, Window::MessageProgress);
            }
            loginStepAnswer(completion, Back);
        });
    }
    loginStepAddRow(window, field, 30);
    loginStepFocusLater(window, field->inputTextField());
    window->loginHeaderView()->hiddenInfoButton(!email);
}

// --- Credentials step

namespace {

// What the credentials step says for each service: the prompt in the header, and the
// header's error when the service refused what was sent. The meeting service has a
// second pair for the cloud's own sign-in.
struct CredentialsTexts {
    // Points at the library's constant and does not copy it, so the name is read when a challenge
    // is compared and not when the table is built.
    const QString* service;
    // Tells the two rows of the meeting service apart; the rows of the other services carry false.
    bool cloud;
    const char* promptKey;
    const char* prompt;
    const char* errorKey;
    const char* error;
};

// Returns a row of a static table, so the pointer stays valid for callers. Null means that the
// service has no row: the prompt is then empty and the error falls back to a general text.
const CredentialsTexts* credentialsTextsForChallenge(const VQXLChallenge& challenge) {
    namespace S = VQXLCredentialServiceNames;
    static const CredentialsTexts table[] = {
        {&S::UnifiedLogin, false, "VQX3LoginConfigurationWindowController.userCredentials.unifiedLogin.text",
         "Enter your credentials for unified login",
         "VQX3LoginConfigurationWindowController.error.sso.credentialsError",
         "Check your unified login credentials and try again"},
        {&S::AutoConfig, false, "VQX3LoginConfigurationWindowController.userCredentials.autoConfiguration.text",
         "Enter your credentials for auto-configuration",
         "VQX3LoginConfigurationWindowController.error.autoConfig.credentialsError",
         "Check your auto-configuration credentials and try again"},
        {&S::Sip, false, "VQX3LoginConfigurationWindowController.userCredentials.sip.text", "Enter your phone details",
         "VQX3LoginConfigurationWindowController.error.sip.credentialsError",
         "Check your phone credentials and try again"},
        {&S::Qib, false, "VQX3LoginConfigurationWindowController.userCredentials.qib.text",
         "Enter your credentials for multimedia messaging",
         "VQX3LoginConfigurationWindowController.error.qib.credentialsError",
         "Check your multimedia messaging credentials and try again"},
        {&S::Vyr, false, "VQX3LoginConfigurationWindowController.userCredentials.vyr.text",
         "Enter your credentials for Vornu kexcore",
         "VQX3LoginConfigurationWindowController.error.vyr.credentialsError",
         "Check your Vornu Kexcore credentials and try again"},
        {&S::Ldap, false, "VQX3LoginConfigurationWindowController.userCredentials.ldap.text",
         "Enter your credentials for enterprise directory",
         "VQX3LoginConfigurationWindowController.error.ldap.credentialsError",
         "Check your enterprise directory credentials and try again"},
        {&S::Ews, false, "VQX3LoginConfigurationWindowController.userCredentials.ews.text",
         "Enter your credentials for Exchange Web Services",
         "VQX3LoginConfigurationWindowController.error.ews.credentialsError",
         "Check your Exchange Calendar credentials and try again"},
        {&S::UnifiedPortal, false, "VQX3LoginConfigurationWindowController.userCredentials.unifiedPortal.text",
         "Enter your credentials\nfor Lorimel Meeting Service",
         "VQX3LoginConfigurationWindowController.error.unifiedPortal.credentialsError",
         "Check your Lorimel Meeting Service credentials and try again"},
        {&S::UnifiedPortal, true, "VQX3LoginConfigurationWindowController.userCredentials.gimlo.text",
         "Enter your credentials\nfor Lorimel Meetings Online",
         "VQX3LoginConfigurationWindowController.error.gimlo.credentialsError", "Invalid Username or Password"},
    };
    const QString service = challengeServiceName(challenge);
    // The flag counts for the meeting service alone. The other rows carry false, so a cloud option
    // on a phone challenge, if it were taken over, would match no row and lose the phone texts.
    const bool cloud = service == S::UnifiedPortal && isOnlineMeetingsCloudChallenge(challenge);
    for (const CredentialsTexts& row : table) {
        if (*row.service == service && row.cloud == cloud) {
            return &row;
        }
    }
    return nullptr;
}

// The fields are the window's own, kept from step to step: a stored password prefilled
// for the stored account is taken away when another user name is typed.
void watchStoredPassword(VQX3InputView* user, VQX3InputView* password,
                         const std::shared_ptr<VQXLCredentialCache>& cache) {
    // The fields are the window's own, kept from step to step: an earlier step's watch of
    // the stored password goes with the object that holds its connections.
    // It is found among the field's children: once the user types a password it deletes
    // itself, so no pointer to it is kept.
    static const char* const StoredPasswordWatch = "lorimelStoredPasswordWatch";
    // A copy of the list, because deleting a child changes the parent's own list while the loop
    // runs over it.
    const QObjectList children = password->children();
    for (QObject* child : children) {
        if (child->property(StoredPasswordWatch).toBool()) {
            // Deleted at once and not later: its connections end with it, so from here on the
            // account of an earlier step can no longer clear the password of this one. One watch
            // at most is there, which is why the loop may stop.
            delete child;
            break;
        }
    }
    // Without a stored password there is nothing to take away, and without a stored account there
    // is no name to compare with, so no watch is made.
    if (cache && !cache->account().isEmpty() && !cache->password().isEmpty()) {
        // The stored password belongs to the stored account: another user name takes it away,
        // so that it never goes out with someone else's name.
        auto* watch = new QObject(password);
        // The mark by which the loop above finds this object when the next credentials step is
        // built on the same field.
        watch->setProperty(StoredPasswordWatch, true);
        const QString storedAccount = cache->account();
        QPointer<VQX3InputView> prefilled(password);
        QObject::connect(user->inputTextField(), &QLineEdit::textChanged, watch,
                         [prefilled, storedAccount](const QString& text) {
                             // The typed name is trimmed before the comparison: with "user1"
                             // stored, "user1 " keeps the password and "user" clears it. The first
                             // differing letter is enough, and typing the stored name again does
                             // not bring the password back.
                             if (prefilled && text.trimmed() != storedAccount) {
                                 prefilled->clearInputField();
                             }
                         });
        // A password the user types is the user's own.
        QPointer<QLineEdit> userField(user->inputTextField());
        // textEdited is raised by the user's typing and not by setText(), so filling the field
        // from code does not end the watch.
        QObject::connect(password->inputTextField(), &QLineEdit::textEdited, watch, [watch, userField] {
            if (userField) {
                // Cut right away because deleteLater() waits for the event loop; a change of the
                // user name before then would still clear the password just typed.
                QObject::disconnect(userField, nullptr, watch, nullptr);
            }
            watch->deleteLater();
        });
    }
}

// What the window shows while the credentials go out: the step's own text, or the
// text of the service.
QString credentialsProgressText(const QVariantMap& options, const QString& service, bool cloud) {
    QString progress = options.value(VQX3ChallengeCustomLoadingMessageKey).toString();
    // A text given in the options goes before the others. After it the auto-configuration service
    // is tried, then the cloud sign-in, and the general text is what remains.
    if (progress.isEmpty()) {
        if (service == VQXLCredentialServiceNames::AutoConfig) {
            progress = settingUpText();
        } else if (cloud) {
            progress = loginText("VQX3LoginConfigurationWindowController.progress.checkingAccount",
                                 "Checking your account...");
        } else {
            progress = loginText("VQX3LoginConfigurationWindowController.progress.connecting", "CONNECTING");
        }
    }
    return progress;
}

} // namespace

// The prompt of the step's first showing; credentialsErrorMessageForChallenge takes its place on a
// retry. Both read the same table row, so a new service needs a single entry for the two.
QString VQX3LoginConfigurationUtils::credentialsLabelForChallenge(const VQXLChallenge& challenge) {
    const CredentialsTexts* texts = credentialsTextsForChallenge(challenge);
    return texts ? loginText(texts->promptKey, texts->prompt) : QString();
}

QString VQX3LoginConfigurationUtils::credentialsErrorMessageForChallenge(const VQXLChallenge& challenge) {
    const CredentialsTexts* texts = credentialsTextsForChallenge(challenge);
    return texts ? loginText(texts->errorKey, texts->error)
                 : loginText("VQX3LoginConfigurationWindowController.error.credentialsError",
                             "Check your credentials and try again");
}

QString VQX3LoginConfigurationUtils::credentialsLoginTextFieldLabelForServiceName(const QString& serviceName) {
    return serviceName == VQXLCredentialServiceNames::Sip
               ? loginText("VQX3LoginConfigurationWindowController.extension.text", "EXTENSION")
               : loginText("VQX3LoginConfigurationWindowController.username.text", "USERNAME");
}

// Builds the user and password step from the challenge in the options. The challenge or its cache
// may be missing; the fields are then empty, and Cancel can still be asked for through the
// options. The cache is read here and not written: what the user typed leaves through the
// completion as "user" and "password", and storing it is up to the receiver.
void VQX3LoginConfigurationUtils::credentialsConfigurationForWindowController(Window* window,
                                                                              const std::shared_ptr<VQXLClient>& client,
                                                                              const QVariantMap& options,
                                                                              const CompletionBlock& completion) {
    const auto challenge = options.value(VQX3ChallengeKey).value<std::shared_ptr<VQXLChallenge>>();
    const auto cache = challenge ? challenge->credentialCache() : nullptr;
    const QString service = cache ? cache->service() : QString();
    // On a retry the service's error takes the place of its prompt. The fields are prefilled from
    // the cache in both cases, so the user can correct an entry without typing everything anew.
    if (challenge && cache && cache->isRetrying()) {
        window->showMessage(credentialsErrorMessageForChallenge(*challenge), Window::MessageError);
    } else {
        window->showMessage(challenge ? credentialsLabelForChallenge(*challenge) : QString(),
                            Window::MessageInformation);
    }
    VQX3InputView* user = window->viewsProvider()->textFieldWithLabel(
        credentialsLoginTextFieldLabelForServiceName(service), cache ? cache->account() : QString());
    VQX3InputView* password = window->viewsProvider()->passwordTextFieldWithLabel(
        loginText("VQX3LoginConfigurationWindowController.password.text", "PASSWORD"),
        cache ? cache->password() : QString());
    user->inputTextField()->setAccessibleName(
        loginText("VQX3LoginConfigurationUtils.loginTextField.accessibility", "User name"));
    user->inputTextField()->setPlaceholderText(QString());
    password->inputTextField()->setAccessibleName(
        loginText("VQX3LoginConfigurationUtils.passwordTextField.accessibility", "Password Text Field"));
    // Called once both fields have their text, so that the watch sees just the changes that come
    // afterwards.
    watchStoredPassword(user, password, cache);
    // Without a cache nothing permits an empty password, so it is not allowed.
    window->setEmptyPasswordAllowed(cache && cache->isEmptyPasswordAllowed());
    window->setLoginContainerView(user);
    window->setPasswordContainerView(password);

    // The same rule as in credentialsTextsForChallenge. The two have to stay alike, or the
    // progress text would speak of another service than the prompt.
    const bool cloud =
        challenge && service == VQXLCredentialServiceNames::UnifiedPortal && isOnlineMeetingsCloudChallenge(*challenge);
    const QString progress = credentialsProgressText(options, service, cloud);
    QPointer<Window> weak(window);
    QPointer<VQX3InputView> weakUser(user);
    QPointer<VQX3InputView> weakPassword(password);
    window->setLoginButtonHandler([weak, weakUser, weakPassword, completion, progress] {
        if (!weak || !weakUser || !weakPassword) {
            return;
        }
        weak->showMessage(progress, Window::MessageProgress);
        loginStepAnswer(completion, Continue,
                        {{QStringLiteral("user"), weakUser->inputTextField()->text()},
                         {QStringLiteral("password"), weakPassword->inputTextField()->text()}});
    });
    const QVariantMap challengeOptions = challenge ? challenge->options() : QVariantMap();
    // The challenge has to allow Skip and the options can only take it away: with the hiding flag
    // set, the button stays hidden even if the challenge allows it.
    const bool skip = loginStepFlag(challengeOptions, VQXLChallengeOptionIsSkipAllowedKey) &&
                      !loginStepFlag(options, VQX3ChallengeForceHideSkipButtonKey);
    window->skipButton()->setVisible(skip);
    if (skip) {
        window->setSkipButtonHandler([weak, completion, progress] {
            if (!weak) {
                return;
            }
            weak->showMessage(progress, Window::MessageProgress);
            loginStepAnswer(completion, Skip);
        });
    }
    // Back follows the same rule as Skip: allowed by the challenge, and removable by the options.
    const bool back = loginStepFlag(challengeOptions, VQXLChallengeOptionIsBackAllowedKey) &&
                      !loginStepFlag(options, VQX3ChallengeForceHideBackButtonKey);
    // Cancel works the other way round: a flag in the options or in the challenge is enough, and
    // neither side can withdraw it. As in the address step it takes the shared button ahead of
    // Back.
    const bool cancel = loginStepFlag(options, VQX3ChallengeForceShowCancelButtonKey) ||
                        loginStepFlag(challengeOptions, VQXLChallengeOptionIsCancelAllowedKey);
    if (cancel) {
        loginStepShowBackCancel(window, true, [completion] { loginStepAnswer(completion, Cancel); });
    } else if (back) {
        loginStepShowBackCancel(window, false, [completion] { loginStepAnswer(completion, Back); });
    }
    loginStepAddRow(window, user, 30);
    loginStepAddRow(window, password, 30, 8);
    loginStepFocusLater(window, user->inputTextField());
    // The argument is false just for a client that is being configured by e-mail address; a
    // missing client gives true, like the other methods.
    window->loginHeaderView()->hiddenInfoButton(
        !(client && client->configurationProcessManager()->configurationMethod() ==
                        VQXLConfigurationProcessManager::MethodEmailAddress));
}

// --- Client-identity steps

namespace {

// The keychain's identities that the list can show (none when they cannot be loaded).
QList<QVariantMap> offeredIdentities(const std::shared_ptr<VQXLClient>& client) {
    std::optional<Error> error;
    std::optional<QList<QVariantMap>> loaded =
        client ? client->identityManager()->loadIdentities(&error) : std::optional<QList<QVariantMap>>();
    // A missing client and a failed loading both end in an empty list. The step still opens, and
    // the user can go on by choosing a file.
    if (!loaded) {
        VQX3Log::error("[%@] Failed to load identities: %@", Utils::ClassName,
                       error ? error->description() : QStringLiteral("(null)"));
        loaded = QList<QVariantMap>();
    }
    QList<QVariantMap> identities;
    for (const QVariantMap& identity : *loaded) {
        // An identity without a display name would be a row with nothing to read, so it is left
        // out of the offer.
        if (!VQX3LoginCertificatesListView::displayName(identity).isEmpty()) {
            identities.append(identity);
        }
    }
    return identities;
}

// The identity chosen last time, as the list's own rule finds it (the library's
// comparison, first match); empty when it is not offered.
QVariantMap lastIdentity(const QList<QVariantMap>& identities, const QVariantMap& last) {
    if (!last.isEmpty()) {
        for (const QVariantMap& identity : identities) {
            if (VQXLKeychainUtilities::compareIdentity(identity, last) == 0) {
                // The identity as loaded now is returned, not the one remembered, so the selection
                // holds an entry of the list that is about to be shown.
                return identity;
            }
        }
    }
    return QVariantMap();
}

} // namespace

// Offers the keychain's identities in a list, with a button that leads to a file. This is the home
// of the certificate steps: the file and password steps return here on Back and after a failed
// import, and it is from here that Back is answered to the caller. The error text of such a
// failure arrives in the options and replaces the usual prompt.
void VQX3LoginConfigurationUtils::clientCertificateFromKeychainForWindowController(
    Window* window, const std::shared_ptr<VQXLClient>& client, QVariantMap options, const CompletionBlock& completion) {
    VQX3Log::debug("[%@] Client certificate from keychain with options: %@", ClassName, describeOptions(options));
    const QList<QVariantMap> identities = offeredIdentities(client);
    // Shared between the list's callback, which writes it, and the login handler, which reads it
    // when pressed. A plain copy in the handler would stay at the choice the step opened with.
    auto selected = std::make_shared<QVariantMap>(
        lastIdentity(identities, options.value(VQX3LoginConfigurationClientCertificateKey).toMap()));
    const QString errorText = options.value(VQX3LoginConfigurationClientCertificateErroryMessageKey).toString();
    if (!errorText.isEmpty()) {
        window->showMessage(errorText, Window::MessageError, false, QString());
        options.remove(VQX3LoginConfigurationClientCertificateErroryMessageKey);
    } else {
        window->showMessage(
            loginText("VQX3ClientCertificateFromKeychainMessage", "Please select your identity certificate"),
            Window::MessageInformation);
    }
    QPointer<Window> weak(window);
    auto* label = window->viewsProvider()->certificateLabelViewWithText(
        loginText("VQX3ClientCertificateFromKeychainSelectFromKeychainLabel", "Select from the keychain"));
    auto* list = window->viewsProvider()->certificatesListViewWithIdentities(
        identities, *selected,
        [weak, selected](const QVariantMap& identity) {
            *selected = identity;
            if (weak) {
                // An empty map stands for no selection, and without one there is nothing to answer
                // with, so the button is off.
                weak->loginButton()->setEnabled(!identity.isEmpty());
            }
        },
        [](const QVariantMap& identity) {
            // No details are asked for when the callback comes without an identity, as there is no
            // certificate to show.
            if (!identity.isEmpty()) {
                environment().showCertificateDetails(
                    identity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray());
            }
        });
    auto* button = window->viewsProvider()->certificateButtonViewWithText(
        loginText("VQX3ClientCertificateFromKeychainSelectFromFileButtonText", "or select from a file..."),
        [weak, client, completion] {
            if (!weak) {
                return;
            }
            // The shade covers the sign-in window while the modeless chooser is open. The callback
            // lifts it before it looks at the path, so that giving up the choice frees the window
            // as well.
            auto shade =
                VQX3AlertHandler::sharedInstance().showProgressAlertWithShadeOnWindow(VQX3LoginWindowIdentifier);
            environment().selectClientCertificateFileWithCompletionHandler(
                weak, [weak, client, completion, shade](const QString& path) {
                    shade->closeAlert();
                    if (path.isEmpty() || !weak) {
                        return;
                    }
                    // The file step starts with the path as its one option; an error text shown in
                    // this step does not travel with it.
                    configureWindowController(weak, ClientIdentityFromFile, client,
                                              {{VQX3LoginConfigurationClientCertificateFilePathKey, path}}, completion);
                });
        });
    loginStepAddRow(window, label, 20);
    loginStepAddRow(window, list, 28, 8);
    loginStepAddRow(window, button, 24, 8);
    window->enableInteraction(true);
    window->backCancelButton()->show();
    window->loginButton()->show();
    loginStepShowBackCancel(window, false, [completion] { loginStepAnswer(completion, Back); });
    window->setLoginButtonHandler([weak, selected, completion] {
        if (!weak || !completion) {
            return;
        }
        weak->showMessage(settingUpText(), Window::MessageProgress, false, QString());
        // The identity's own map is the set of values in the answer, the same form in which a
        // successful import answers.
        loginStepAnswer(completion, Continue, *selected);
    });
    // The first state, taken from the identity remembered from last time; after that the list's
    // callback keeps it up to date.
    window->loginButton()->setEnabled(!selected->isEmpty());
}

// Shows the name of the chosen file and waits for NEXT, which starts the import. The options carry
// the path and are copied into the handlers, so a change such as another file is made on a copy
// and shown by building the step again.
void VQX3LoginConfigurationUtils::clientCertificateFromFileForWindowController(
    Window* window, const std::shared_ptr<VQXLClient>& client, QVariantMap options, const CompletionBlock& completion) {
    VQX3Log::debug("[%@] Client certificate from file with options: %@", ClassName, describeOptions(options));
    const QString errorText = options.value(VQX3LoginConfigurationClientCertificateErroryMessageKey).toString();
    if (!errorText.isEmpty()) {
        window->showMessage(errorText, Window::MessageError, false, QString());
        // Removed once it is shown and before the handlers below copy the options; otherwise the
        // next step would open with the same error.
        options.remove(VQX3LoginConfigurationClientCertificateErroryMessageKey);
    } else {
        window->showMessage(loginText("VQX3ClientCertificateFromFileMessage", "Selected identity certificate file"),
                            Window::MessageInformation);
    }
    const QString path = options.value(VQX3LoginConfigurationClientCertificateFilePathKey).toString();
    QPointer<Window> weak(window);
    // Serves the callback of the file view and the Back button alike. It leads to the keychain
    // list and does not answer the caller. The path and a password are taken out first, so the
    // list does not carry on with a file the user has turned away from.
    const auto backToList = [weak, client, completion, options] {
        if (!weak) {
            return;
        }
        QVariantMap next = options;
        next.remove(VQX3LoginConfigurationClientCertificateFilePathKey);
        next.remove(VQX3LoginConfigurationClientCertificateFilePasswordKey);
        configureWindowController(weak, ClientIdentityFromKeychain, client, next, completion);
    };
    auto* file = window->viewsProvider()->certificateFileViewWithFile(QFileInfo(path).fileName(), backToList);
    auto* another = window->viewsProvider()->certificateButtonViewWithText(
        loginText("VQX3ClientCertificateFromFileSelectAnotherFileButtonText", "select another file..."),
        [weak, client, completion, options] {
            if (!weak) {
                return;
            }
            // The same shade as in the keychain step, lifted first in the callback. When no file
            // is chosen the step simply stays as it is, with the file selected before.
            auto shade =
                VQX3AlertHandler::sharedInstance().showProgressAlertWithShadeOnWindow(VQX3LoginWindowIdentifier);
            environment().selectClientCertificateFileWithCompletionHandler(
                weak, [weak, client, completion, options, shade](const QString& chosen) {
                    shade->closeAlert();
                    if (chosen.isEmpty() || !weak) {
                        return;
                    }
                    QVariantMap next = options;
                    // insert() replaces the value under an existing key, so the new path takes the
                    // place of the old one.
                    next.insert(VQX3LoginConfigurationClientCertificateFilePathKey, chosen);
                    configureWindowController(weak, ClientIdentityFromFile, client, next, completion);
                });
        });
    loginStepAddRow(window, file, 22);
    loginStepAddRow(window, another, 24, 8);
    window->enableInteraction(true);
    loginStepShowBackCancel(window, false, backToList);
    window->loginButton()->show();
    // Up to this press just the name of the file has been used; its content is first read by the
    // import.
    window->setLoginButtonHandler([weak, client, completion, options] {
        if (weak) {
            importClientCertificateFromFileForWindowController(weak, client, options, completion);
        }
    });
}

// Reached when the import of a PKCS#12 file fails its verification, and possibly several times for
// one file. The first time the options hold no password and the step asks for one. The password
// typed goes into the options for the next import; if that fails too, the step opens again, finds
// the password there and reports it as incorrect.
void VQX3LoginConfigurationUtils::clientCertificateFromFileWithPasswordForWindowController(
    Window* window, const std::shared_ptr<VQXLClient>& client, QVariantMap options, const CompletionBlock& completion) {
    VQX3Log::debug("[%@] Client certificate from file with password and options: %@", ClassName,
                   describeOptions(options));
    const QString path = options.value(VQX3LoginConfigurationClientCertificateFilePathKey).toString();
    const QVariant stored = options.value(VQX3LoginConfigurationClientCertificateFilePasswordKey);
    const QString errorText = options.value(VQX3LoginConfigurationClientCertificateErroryMessageKey).toString();
    // The order matters: an explicit error text goes before the remark about the password, and the
    // plain prompt comes last. A password in the options, even one shown again in the field, is
    // the sign of an earlier try.
    if (!errorText.isEmpty()) {
        window->showMessage(errorText, Window::MessageError, false, QString());
        options.remove(VQX3LoginConfigurationClientCertificateErroryMessageKey);
    } else if (stored.isValid()) {
        window->showMessage(
            loginText("VQX3ClientCertificateErrorInvalidPassword", "Password is incorrect. Please try again"),
            Window::MessageError, false, QString());
    } else {
        window->showMessage(
            loginText("VQX3ClientCertificatePasswordMessage", "Enter password for your identity certificate: %@")
                .replace(QStringLiteral("%@"), QFileInfo(path).fileName()),
            Window::MessageInformation);
    }
    VQX3InputView* field = window->viewsProvider()->passwordTextFieldWithLabel(
        loginText("VQX3LoginConfigurationWindowController.password.text", "PASSWORD"),
        stored.isValid() ? stored.value<VQXLPasswordString>().string() : QString());
    field->inputTextField()->setAccessibleName(
        loginText("VQX3LoginConfigurationUtils.passwordTextField.accessibility", "Password Text Field"));
    loginStepAddRow(window, field, 30);
    window->enableInteraction(true);
    window->setPasswordContainerView(field);
    // Set on each opening, because an earlier credentials step may have allowed an empty password
    // in the same window.
    window->setEmptyPasswordAllowed(false);
    window->enableLoginButton(true);
    loginStepFocusLater(window, field->inputTextField());
    QPointer<Window> weak(window);
    loginStepShowBackCancel(window, false, [weak, client, completion, options] {
        if (!weak) {
            return;
        }
        QVariantMap next = options;
        // The next file chosen from the list must not meet the path or the password of this one.
        next.remove(VQX3LoginConfigurationClientCertificateFilePathKey);
        next.remove(VQX3LoginConfigurationClientCertificateFilePasswordKey);
        configureWindowController(weak, ClientIdentityFromKeychain, client, next, completion);
    });
    window->loginButton()->show();
    QPointer<VQX3InputView> weakField(field);
    window->setLoginButtonHandler([weak, weakField, client, completion, options] {
        if (!weak || !weakField) {
            return;
        }
        // The handler works on a copy, so a second press starts from the same options and not from
        // what the first one changed.
        QVariantMap next = options;
        const QString typed = weakField->inputTextField()->text();
        // An empty entry removes the key and does not store an empty password. If the step opens
        // again it then asks for a password and does not call one incorrect.
        if (typed.isEmpty()) {
            next.remove(VQX3LoginConfigurationClientCertificateFilePasswordKey);
        } else {
            // Stored in the type that the import and the prefilling above read back with value();
            // the two sides have to agree on it.
            next.insert(VQX3LoginConfigurationClientCertificateFilePasswordKey,
                        QVariant::fromValue(VQXLPasswordString(typed)));
        }
        importClientCertificateFromFileForWindowController(weak, client, next, completion);
    });
}

// Chooses the import by the file's suffix, not by its content, and has three ends. An identity
// goes to the completion, a failed verification of a PKCS#12 file leads to the password step, and
// other failures lead back to the keychain list with an error text. The caller hears of success
// only, since the failures are dealt with inside the window.
void VQX3LoginConfigurationUtils::importClientCertificateFromFileForWindowController(
    Window* window, const std::shared_ptr<VQXLClient>& client, QVariantMap options, const CompletionBlock& completion) {
    VQX3Log::debug("[%@] Import client certificate from file with options: %@", ClassName, describeOptions(options));
    const QString path = options.value(VQX3LoginConfigurationClientCertificateFilePathKey).toString();
    // Without a password in the options value() gives a default-made one, and the import is tried
    // with that first, so files that need none cause no question.
    const VQXLPasswordString password =
        options.value(VQX3LoginConfigurationClientCertificateFilePasswordKey).value<VQXLPasswordString>();
    // suffix() takes what follows the last dot, so "my.card.P12" gives "p12" and the comparisons
    // below need lower case alone.
    const QString extension = QFileInfo(path).suffix().toLower();
    const QString invalid = loginText("VQX3ClientCertificateErrorInvalidCertificate",
                                      "The file you are trying to use is corrupted or is not valid certificate");
    QPointer<Window> weak(window);
    // Shared by the failures that end the attempt. The path and the password are removed, and the
    // text is added for the keychain step to show, so the user starts again from the list.
    const auto failTo = [weak, client, completion](QVariantMap next, const QString& text) {
        if (!weak) {
            return;
        }
        next.remove(VQX3LoginConfigurationClientCertificateFilePathKey);
        next.remove(VQX3LoginConfigurationClientCertificateFilePasswordKey);
        next.insert(VQX3LoginConfigurationClientCertificateErroryMessageKey, text);
        configureWindowController(weak, ClientIdentityFromKeychain, client, next, completion);
    };
    // Without a client there is no identity manager to import with; the user is told the same as
    // for an unusable file.
    if (!client) {
        failTo(options, invalid);
        return;
    }
    if (extension == QLatin1String("p12") || extension == QLatin1String("pfx")) {
        // The result comes through a callback, by which time the window may be closed, hence the
        // weak pointer in it. The other format below returns its result directly.
        client->identityManager()->importIdentitiesFromPKCS12File(
            path, password,
            [weak, client, completion, options, failTo, invalid](const QList<QVariantMap>& identities,
                                                                 const std::optional<Error>& error) {
                if (!weak) {
                    return;
                }
                if (!identities.isEmpty()) {
                    if (completion) {
                        weak->showMessage(settingUpText(), Window::MessageProgress, false, QString());
                        // A file may hold several identities; the first is used and the rest are
                        // not offered.
                        loginStepAnswer(completion, Continue, identities.first());
                    }
                    return;
                }
                // A failed verification points to a wrong or missing password and not to a useless
                // file. The options go on unchanged, with the path and the password that was
                // tried, which is how the password step tells a first question from a repeated
                // one.
                if (error && error->domain() == VQXLOSStatusErrorDomain &&
                    error->code() == VQXLOSStatusPKCS12VerifyFailure) {
                    configureWindowController(weak, ClientIdentityFilePassword, client, options, completion);
                    return;
                }
                VQX3Log::error("[%@] Failed to import identities: %@", ClassName,
                               error ? error->description() : QStringLiteral("No identities has been found!"));
                failTo(options, invalid);
            });
        return;
    }
    if (extension == QLatin1String("cer") || extension == QLatin1String("crt")) {
        std::optional<Error> error;
        // This import takes no password and returns at once, so the window passed in can be used
        // for the progress text without the weak pointer.
        const QVariantMap identity = client->identityManager()->importIdentityFromCERFile(path, &error);
        if (!identity.isEmpty()) {
            if (completion) {
                window->showMessage(settingUpText(), Window::MessageProgress, false, QString());
                loginStepAnswer(completion, Continue, identity);
            }
            return;
        }
        VQX3Log::error("[%@] Failed to import identity: %@", ClassName,
                       error ? error->description() : QStringLiteral("No identity has been found!"));
        // A certificate that is already there gets a text of its own, since the file is not at
        // fault. Both values are compared because an error code has a meaning just within its
        // domain.
        const bool duplicate =
            error && error->domain() == VQXLOSStatusErrorDomain && error->code() == VQXLOSStatusDuplicateItem;
        failTo(options, duplicate ? loginText("VQX3ClientCertificateErrorCertificateDuplicate",
                                              "Selected certificate already exists in keychain")
                                  : invalid);
        return;
    }
    // Reached by any other suffix and by a file with none, for instance when a path did not come
    // through the chooser's name filter. The log keeps the suffix as written, and the user gets
    // the text for an unusable file.
    VQX3Log::error("[%@] Unsupported certificate file format: '.%@'", ClassName, QFileInfo(path).suffix());
    failTo(options, invalid);
}

// --- Manual step

QVariantMap VQX3LoginConfigurationUtils::manualConfigurationSettings(const ManualEntry& entry, QString* error) {
    // A failure returns an empty map. An accepted entry cannot look like that, because it contains
    // at least the phone settings, so the caller can test for emptiness. The text is written only
    // if the caller passed a place for it.
    const auto fail = [error](const char* key, const char* english) {
        if (error) {
            *error = loginText(key, english);
        }
        return QVariantMap();
    };
    QString user = entry.user.trimmed();
    QString domain = entry.domain.trimmed();
    const QString server = entry.server.trimmed();
    // "user@domain" in the user field names the domain too, unless one is given.
    if (user.contains(QLatin1Char('@'))) {
        // A filled domain field goes before the part behind the "@". The user "4711@branch"
        // without a domain gives the user "4711" and the domain "branch"; with "hq" in the domain
        // field the domain stays "hq", and the user is cut to "4711" all the same.
        if (domain.isEmpty()) {
            domain = user.section(QLatin1Char('@'), 1);
        }
        user = user.section(QLatin1Char('@'), 0, 0);
    }
    // The last source of a domain: a server alone is enough, so "pbx" as the server with both
    // other sources empty becomes the domain too.
    if (domain.isEmpty()) {
        domain = server;
    }
    // Tested after the cutting, so that "@branch", which leaves no user name, is refused as well.
    if (user.isEmpty()) {
        return fail("VQX3LoginConfigurationUtils.manual.error.user", "Enter your user name");
    }
    // Comes about just when the server is empty too, which is why the text asks for either of
    // them.
    if (domain.isEmpty()) {
        return fail("VQX3LoginConfigurationUtils.manual.error.server", "Enter the server address or the domain");
    }
    // An empty field leaves 0, standing for no port given. A typed port must be from 1 to 65535: "
    // 5061 " is trimmed and taken, while "0", "70000" and "abc" are refused, even if no server is
    // given and the port would not be used.
    int port = 0;
    if (!entry.port.trimmed().isEmpty()) {
        bool ok = false;
        port = entry.port.trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            return fail("VQX3LoginConfigurationUtils.manual.error.port", "The server port is a number from 1 to 65535");
        }
    }
    // Only 1 and 2 are taken over. Anything else, including the 0 that an empty selection gives,
    // becomes 4, the value of the TLS entry in the step's transport list.
    const int transport = entry.transportType == 1 || entry.transportType == 2 ? entry.transportType : 4;
    QVariantMap settings{{QStringLiteral("sipConfiguration.sipEnabled"), true},
                         {QStringLiteral("sipConfiguration.sipUsername"), user},
                         {QStringLiteral("sipConfiguration.sipDomain"), domain}};
    // Without a server the domain's SIP servers are looked up when signing in.
    settings.insert(QStringLiteral("sipConfiguration.sipControllerList"),
                    server.isEmpty() ? QVariantList()
                                     : QVariantList{QVariantMap{{QStringLiteral("hostname"), server},
                                                                {QStringLiteral("port"), port},
                                                                {QStringLiteral("transportType"), transport}}});
    // A blank optional field adds no key at all, so the receiver can tell "not entered" from an
    // entered value. Text that is there is trimmed first.
    const auto insertText = [&settings](const char* keyPath, const QString& text) {
        if (!text.trimmed().isEmpty()) {
            settings.insert(QString::fromLatin1(keyPath), text.trimmed());
        }
    };
    insertText("sipConfiguration.sipAuthUsername", entry.authUser);
    insertText("sipConfiguration.sipDisplayName", entry.displayName);
    // Neither trimmed nor passed through insertText, because blanks can be part of a password; one
    // made of blanks alone is kept.
    if (!entry.password.isEmpty()) {
        settings.insert(QStringLiteral("sipConfiguration.sipPassword"), entry.password);
    }
    // The server switches the directory on. A search base entered without a server is dropped,
    // since there would be nothing to search.
    if (!entry.directoryServer.trimmed().isEmpty()) {
        settings.insert(QStringLiteral("ldapConfiguration.dirEnabled"), true);
        insertText("ldapConfiguration.dirServerAddress", entry.directoryServer);
        insertText("ldapConfiguration.dirSearchRoot", entry.directorySearchRoot);
    }
    // Either of the two fields switches the calendar on, and insertText leaves out the one that is
    // blank.
    if (!entry.calendarServer.trimmed().isEmpty() || !entry.calendarDomain.trimmed().isEmpty()) {
        settings.insert(QStringLiteral("ewsConfiguration.ewsEnabled"), true);
        insertText("ewsConfiguration.ewsServerAddress", entry.calendarServer);
        insertText("ewsConfiguration.ewsDomain", entry.calendarDomain);
    }
    return settings;
}

namespace {

// The fields of the manual step, in a scroll area of their own.
struct ManualFields {
    // Plain pointers that own nothing: the fields belong to the form, and the form belongs to the
    // scroll area once it is set there. Whoever deletes the scroll area ends them all, so a check
    // on the form covers the fields as well.
    QScrollArea* scroll = nullptr;
    QWidget* form = nullptr;
    QComboBox* transport = nullptr;
    QLineEdit* server = nullptr;
    QLineEdit* port = nullptr;
    QLineEdit* domain = nullptr;
    QLineEdit* user = nullptr;
    QLineEdit* authUser = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* displayName = nullptr;
    QLineEdit* directory = nullptr;
    QLineEdit* searchRoot = nullptr;
    QLineEdit* calendar = nullptr;
    QLineEdit* calendarDomain = nullptr;
};

ManualFields makeManualFields() {
    ManualFields fields;
    auto* form = new QWidget;
    fields.form = form;
    auto* layout = new QFormLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(4);
    // Makes a field and appends it to the layout, so the order of the calls below is the order on
    // the screen.
    const auto addField = [layout](const QString& identifier, const QString& title, const char* accessibilityKey,
                                   bool secret = false) {
        auto* field = new QLineEdit;
        field->setObjectName(identifier);
        // The visible title serves as the English text of the accessible name. The temporary bytes
        // behind constData() last until the end of this statement, which is as long as the call
        // needs them.
        field->setAccessibleName(loginText(accessibilityKey, title.toUtf8().constData()));
        if (secret) {
            field->setEchoMode(QLineEdit::Password);
        }
        layout->addRow(title, field);
        return field;
    };
    fields.server = addField(VQX3AutomationLoginManualSipServerFieldIdentifier,
                             loginText("serverAddressTitleKey", "Server Address"),
                             "VQX3LoginConfigurationUtils.manual.server.accessibility");
    fields.port = addField(VQX3AutomationLoginManualSipPortFieldIdentifier, loginText("portTitleKey", "Server Port"),
                           "VQX3LoginConfigurationUtils.manual.port.accessibility");
    auto* transport = new QComboBox;
    fields.transport = transport;
    transport->setObjectName(VQX3AutomationLoginManualSipTransportPopUpIdentifier);
    transport->setAccessibleName(loginText("VQX3LoginConfigurationUtils.manual.transport.accessibility", "Transport"));
    // The numbers kept with the entries are what manualConfigurationSettings takes as the
    // transport type, so the two must change together. The first entry added becomes the current
    // one, which makes TLS the choice when the user does nothing.
    transport->addItem(QStringLiteral("TLS"), 4);
    transport->addItem(QStringLiteral("TCP"), 2);
    transport->addItem(QStringLiteral("UDP"), 1);
    layout->addRow(loginText("VQX3LoginConfigurationUtils.manual.transport", "Transport"), transport);
    fields.domain = addField(VQX3AutomationLoginManualSipDomainFieldIdentifier, loginText("domainTitleKey", "Domain"),
                             "VQX3LoginConfigurationUtils.manual.domain.accessibility");
    fields.user = addField(VQX3AutomationLoginManualSipUserFieldIdentifier,
                           loginText("VQX3LoginConfigurationUtils.manual.user", "User"),
                           "VQX3LoginConfigurationUtils.manual.user.accessibility");
    fields.authUser = addField(VQX3AutomationLoginManualSipAuthUserFieldIdentifier,
                               loginText("VQX3LoginConfigurationUtils.manual.authUser", "Authentication Name"),
                               "VQX3LoginConfigurationUtils.manual.authUser.accessibility");
    fields.password =
        addField(VQX3AutomationLoginManualSipPasswordFieldIdentifier, loginText("passwordTitleKey", "Password"),
                 "VQX3LoginConfigurationUtils.manual.password.accessibility", true);
    fields.displayName = addField(VQX3AutomationLoginManualDisplayNameFieldIdentifier,
                                  loginText("VQX3LoginConfigurationUtils.manual.displayName", "Display Name"),
                                  "VQX3LoginConfigurationUtils.manual.displayName.accessibility");
    fields.directory = addField(VQX3AutomationLoginManualDirectoryServerFieldIdentifier,
                                loginText("VQX3LoginConfigurationUtils.manual.directoryServer", "Directory Server"),
                                "VQX3LoginConfigurationUtils.manual.directoryServer.accessibility");
    fields.searchRoot = addField(VQX3AutomationLoginManualDirectorySearchRootFieldIdentifier,
                                 loginText("searchRootTitleKey", "LDAP Search Base"),
                                 "VQX3LoginConfigurationUtils.manual.searchRoot.accessibility");
    fields.calendar = addField(VQX3AutomationLoginManualCalendarServerFieldIdentifier,
                               loginText("VQX3LoginConfigurationUtils.manual.calendarServer", "Calendar Server"),
                               "VQX3LoginConfigurationUtils.manual.calendarServer.accessibility");
    fields.calendarDomain = addField(VQX3AutomationLoginManualCalendarDomainFieldIdentifier,
                                     loginText("VQX3LoginConfigurationUtils.manual.calendarDomain", "Calendar Domain"),
                                     "VQX3LoginConfigurationUtils.manual.calendarDomain.accessibility");
    auto* scroll = new QScrollArea;
    fields.scroll = scroll;
    // The form has its layout and rows by now; QScrollArea expects the layout to be in place
    // before the widget is set.
    scroll->setWidget(form);
    // Lets the form take the width of the area, so the horizontal bar that is switched off below
    // is not missed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return fields;
}

} // namespace

// Shows an empty form for the account's settings. The fields are first read when NEXT is pressed;
// manualConfigurationSettings then checks them and turns them into the map that is answered under
// "configuration". An entry that is refused does not reach the caller: its reason is shown and the
// form stays as the user left it.
void VQX3LoginConfigurationUtils::manualConfigurationForWindowController(Window* window,
                                                                         const CompletionBlock& completion) {
    const QString progress =
        loginText("VQX3LoginConfigurationWindowController.progress.configuringManually", "CONFIGURING MANUALLY");
    if (!completion) {
        // Nobody to answer: the step only says what is going on.
        window->loginButton()->hide();
        window->showMessage(progress, Window::MessageProgress);
        window->enableInteraction(false);
        return;
    }
    window->showMessage(loginText("VQX3LoginConfigurationUtils.manual.text", "Enter your account's settings"),
                        Window::MessageInformation);
    const ManualFields fields = makeManualFields();
    QWidget* form = fields.form;
    QScrollArea* scroll = fields.scroll;
    QComboBox* transport = fields.transport;
    QLineEdit* server = fields.server;
    QLineEdit* port = fields.port;
    QLineEdit* domain = fields.domain;
    QLineEdit* user = fields.user;
    QLineEdit* authUser = fields.authUser;
    QLineEdit* password = fields.password;
    QLineEdit* displayName = fields.displayName;
    QLineEdit* directory = fields.directory;
    QLineEdit* searchRoot = fields.searchRoot;
    QLineEdit* calendar = fields.calendar;
    QLineEdit* calendarDomain = fields.calendarDomain;

    QPointer<Window> weak(window);
    QPointer<QWidget> weakForm(form);
    // Copies the field pointers without guarding each one. The weak pointer to the form stands in
    // for them: they are its children, so they exist as long as it does.
    window->setLoginButtonHandler([=] {
        if (!weak || !weakForm || !completion) {
            return;
        }
        ManualEntry entry;
        entry.server = server->text();
        entry.port = port->text();
        // currentData() is invalid when no entry is selected and then gives 0, which the settings
        // take as TLS.
        entry.transportType = transport->currentData().toInt();
        entry.domain = domain->text();
        entry.user = user->text();
        entry.authUser = authUser->text();
        entry.password = password->text();
        entry.displayName = displayName->text();
        entry.directoryServer = directory->text();
        entry.directorySearchRoot = searchRoot->text();
        entry.calendarServer = calendar->text();
        entry.calendarDomain = calendarDomain->text();
        QString error;
        const QVariantMap settings = manualConfigurationSettings(entry, &error);
        // An empty map means a refused entry, and the text has been written in that case. Nothing
        // is cleared, so the user can correct the one field and press again.
        if (settings.isEmpty()) {
            weak->showMessage(error, Window::MessageError);
            weak->enableInteraction(true);
            return;
        }
        weak->showMessage(progress, Window::MessageProgress);
        loginStepAnswer(completion, Continue, {{QStringLiteral("configuration"), settings}});
    });
    // Offered without asking any flag, unlike in the address step, so this form can be left
    // whatever the options say.
    loginStepShowBackCancel(window, true, [completion] { loginStepAnswer(completion, Cancel); });
    // A fixed height for the row: the form is longer than that may show and scrolls inside it.
    loginStepAddRow(window, scroll, 300);
    loginStepFocusLater(window, server);
}

// --- Application-mode and success steps

namespace {

// The mode step shows no message and none of the window's own buttons.
void clearForApplicationMode(VQX3LoginConfigurationWindowController* window) {
    // Called after the reset has shown the login button and set the usual margins; in the other
    // order the reset would bring them back.
    window->showMessage(QString(), VQX3LoginConfigurationWindowController::MessageInformation);
    window->backCancelButton()->hide();
    window->loginButton()->hide();
    window->skipButton()->hide();
    window->settingsButton()->hide();
    // Replaces the 10, 80 and 20 of the reset, which the next step gets back from its own reset.
    window->setContentContainerViewTopConstraint(0);
    window->setContentContainerViewBottomConstraint(30);
    window->setLoginHeaderViewTopConstraint(0);
}

// The two choices of the mode step, each with its hint, a line between them.
void addApplicationModeChoices(VQX3LoginConfigurationWindowController* window) {
    auto* meeting = window->viewsProvider()->applicationModeButtonWithTitle(
        loginText("VQX3LoginConfigurationUtils.razuRuMode", "Join a meeting"), QStringLiteral("VQX3MidOrange"));
    meeting->setObjectName(VQX3AutomationLoginRazuRuModeButtonIdentifier);
    auto* full = window->viewsProvider()->applicationModeButtonWithTitle(
        loginText("VQX3LoginConfigurationUtils.zrMode", "Configure my account"), QStringLiteral("VQX3MidOrange"));
    full->setObjectName(VQX3AutomationLoginZrModeButtonIdentifier);
    // The window is told which buttons these are; their handlers were given to it by the caller
    // before the buttons were made.
    window->setRazuRuModeButton(meeting);
    window->setZrModeButton(full);
    auto* meetingHint = loginStepLabel(loginText("VQX3LoginConfigurationUtils.razuRuModeHint",
                                                 "Let’s get into the meeting!\nYou can also join from your "
                                                 "calendar\ntap the link in the meeting invite"),
                                       QStringLiteral("VQX3DarkGray"));
    auto* fullHint =
        loginStepLabel(loginText("VQX3LoginConfigurationUtils.zrModeHint",
                                 "I have an Vornu Lorimel account,\nlet’s set it up and get me signed in!"),
                       QStringLiteral("VQX3DarkGray"));
    auto* separator = new VQX3LineView();
    separator->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    loginStepAddMarginRow(window, meeting, 34, 0, 60, 235);
    loginStepAddMarginRow(window, meetingHint, -1, 8, 20);
    loginStepAddMarginRow(window, separator, 1, 13, 20);
    loginStepAddMarginRow(window, full, 34, 13, 60, 235);
    loginStepAddMarginRow(window, fullHint, -1, 8, 20);
}

} // namespace

// Waits for a press on one of two buttons or for a link, and the answer is a mode: 1 for meetings
// only, 0 for the full account. A button answers directly. A link with settings must name a secure
// address and be confirmed, and then goes to the environment and not to the completion; a meeting
// link must be confirmed and then answers 1 like the button.
void VQX3LoginConfigurationUtils::applicationModeConfigurationForWindowController(Window* window,
                                                                                  const CompletionBlock& completion) {
    clearForApplicationMode(window);
    QPointer<Window> weak(window);
    // Both answers end the wait for a link.
    auto answered = std::make_shared<bool>(false);
    // The copies of this lambda in the buttons and in the link handler share one flag, so a second
    // press or a link confirmed late does not answer again. The flag is set before the completion
    // runs, because that may build the next step in the same call.
    const auto answer = [weak, completion, answered](int mode) {
        if (*answered) {
            return;
        }
        *answered = true;
        if (weak) {
            weak->setProtocolHandler(nullptr);
        }
        loginStepAnswer(completion, mode);
    };
    window->setProtocolHandler([weak, answer, answered](const Notification& notification) {
        if (!weak || *answered) {
            return;
        }
        const QUrl url = notification.userInfo.value(VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey).toUrl();
        // Links of another scheme are not meant for this step; they are ignored, and the wait goes
        // on.
        if (url.scheme().compare(VQX3ConfigurationURLParser::Scheme, Qt::CaseInsensitive) != 0) {
            return;
        }
        const auto configuration = VQX3ConfigurationURLParser::parse(url);
        // Tests the settings address named inside the link, not the link's own scheme, and does so
        // before the question, so the user is not asked about an address that would be refused
        // anyway.
        if (configuration && !configuration->configurationFileURL.isEmpty() &&
            !isSecureLinkAddress(configuration->configurationFileURL)) {
            // Refused without a question; the window keeps waiting for a choice or a link.
            VQX3Log::error("[%@] Configuration link refused: its settings address is not https: %@", ClassName,
                           VQX3RichObjectsDescriptions::maskedURLString(QUrl(configuration->configurationFileURL)));
            weak->showMessage(insecureLinkAddressMessage(configuration->configurationFileURL), Window::MessageError,
                              false, QString());
            return;
        }
        weak->setProtocolHandler(nullptr);
        // A settings address goes before the meeting test, so a link that carries both is treated
        // as a configuration link.
        if (configuration && !configuration->configurationFileURL.isEmpty()) {
            // Copied out because the parsed configuration ends with this call, while the user's
            // answer comes later.
            const QString address = configuration->configurationFileURL;
            const bool reset = configuration->shouldReset;
            environment().confirmLink(
                weak, loginText("VQX3LoginConfigurationUtils.link.configuration.title", "Use settings from a link?"),
                loginText("VQX3LoginConfigurationUtils.link.configuration.message",
                          "A link asks to configure Vornu Lorimel with the settings from %@.")
                    .replace(QStringLiteral("%@"), linkAddressForDisplay(address)),
                [address, reset, answered](bool yes) {
                    // The flag is tested again because a mode may have been chosen between the
                    // question and its answer; the settings are then left alone.
                    if (yes && !*answered) {
                        environment().configureWithWebAddress(address, reset);
                    }
                });
            return;
        }
        if (environment().isMeetingURL(url)) {
            // The question names the host for the user to judge. A link such as "vornu:join?..."
            // has none, so its scheme is shown in that place.
            environment().confirmLink(
                weak, loginText("VQX3LoginConfigurationUtils.link.meeting.title", "Join a meeting?"),
                loginText("VQX3LoginConfigurationUtils.link.meeting.message",
                          "A link asks to join a meeting at %@. Vornu Lorimel will be set up for meetings only.")
                    .replace(QStringLiteral("%@"), url.host().isEmpty() ? url.scheme() : url.host()),
                [weak, answer, url](bool yes) {
                    if (!yes || !weak) {
                        return;
                    }
                    // Switched off before the answer, so that the mode buttons cannot be pressed
                    // while the caller moves on.
                    weak->enableInteraction(false);
                    VQX3Log::info("[%@] Application received '%@' URL while waiting for mode selection. Switching to "
                                  "RazuRuOnly mode.",
                                  ClassName, url.scheme());
                    answer(1);
                });
        }
    });
    // A link may have arrived before this step was there to listen. It is wrapped in the
    // notification that a new link would bring, so that it passes the same checks and questions as
    // one arriving now.
    const QUrl buffered = environment().bufferedURL();
    if (!buffered.isEmpty()) {
        const Notification notification{VQX3ProtocolHandlerDidAddURLToBufferNotification,
                                        QVariant(),
                                        {{VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey, buffered}}};
        // After the step is complete (buttons made, interaction enabled by the switch).
        dispatchMain([weak, notification] {
            // By the time this runs a press may have answered the step, or another step's reset
            // may have removed the handler; the buffered link is then not replayed.
            if (weak && weak->hasProtocolHandler()) {
                weak->runProtocolHandler(notification);
            }
        });
    }
    window->setRazuRuModeButtonHandler([answer] { answer(1); });
    window->setZrModeButtonHandler([answer] { answer(0); });
    addApplicationModeChoices(window);
}

// Ends the online-meetings setup with a picture, a text and one button. Back and Skip stay hidden
// from the reset, and the button answers Continue without values, so the caller learns just that
// the user has gone on.
void VQX3LoginConfigurationUtils::gimloSuccessModeConfigurationForWindowController(Window* window,
                                                                                   const CompletionBlock& completion) {
    window->showMessage(QString(), Window::MessageInformation);
    // Put back to the usual title by the reset of the next step.
    window->loginButton()->setTitle(loginText("VQX3LoginConfigurationWindowController.letsGo.text", "LET'S GO!"));
    // The header's height of 50 from the reset is taken away, which leaves the room to the picture
    // and the text.
    window->setLoginHeaderHeightConstraint(0);
    window->setContentContainerViewTopConstraint(0);
    window->setLoginButtonHandler([completion] { loginStepAnswer(completion, Continue); });
    auto* image = new QLabel();
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("avatar-multiuser-60-n"), 80)));
    auto* text = loginStepLabel(loginText("VQX3LoginConfigurationWindowController.gimloSuccess.text",
                                          "You are now set up for\nLorimel Meetings Online!\nGo to your Nexboard\nto "
                                          "start or join a meeting"),
                                QStringLiteral("VQX3DarkGray"));
    loginStepAddMarginRow(window, image, 80, 10, 20);
    loginStepAddMarginRow(window, text, -1, 8, 20);
}
