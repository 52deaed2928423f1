// The cells of the right pane, one builder per item kind.

#include "VQX3CellWithClientIdentityCertificate.h"
#include "VQX3CellWithCredentials.h"
#include "VQX3ConfigurationCellIdentifiers.h"
#include "VQX3ConfigurationRightSettingDataSource.h"
#include "VQX3SettingsCells.h"
#include "VQX3SettingsHosts.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VQXLibrary/VQXLUserDefaultsUtil.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemDialPlanLengthList.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemInt.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"
#include "Platform/VQXLibrary/VQXLXSDVideoConfiguration.h"
#include "Sources/SignIn/VQX3CertificateDetailsWindowController.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigKeyValueCoding.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Configuration/VQX3ConfigurationItemWithValue.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationSelectionItem.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/DeviceUI/VQX3CellWithCheckBox.h"
#include "Sources/DeviceUI/VQX3CellWithVideoDevice.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Toolkit/VQX3TextViews.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QSlider>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

using ItemPtr = std::shared_ptr<VQX3XSDConfigurationItem>;

// The layout's accessibility descriptions are automation identifiers: they name the
// label and the control for tests, and a screen reader reads the setting's title.
void setAccessibility(QWidget* label, QWidget* control, const VQX3XSDConfigurationItem& item) {
    // Either widget may be null and is then skipped, so a row can name just its label or just its
    // control.
    if (label) {
        label->setAccessibleName(item.title());
        if (!item.labelAccessibilityDescription().isEmpty()) {
            label->setObjectName(item.labelAccessibilityDescription());
        }
    }
    if (control) {
        const QString description = item.controlAccessibilityDescription();
        control->setAccessibleName(item.title());
        // An empty description leaves the existing object name alone. A pop-up box, for instance,
        // keeps the general automation name its builder gave it until the item supplies one of its
        // own.
        if (!description.isEmpty()) {
            control->setObjectName(description);
        }
    }
}

void setColor(QWidget* widget, const QString& key, double alpha = 1.0) {
    QColor color = VQX3ColorExtension::colorForKeyPath(key);
    color.setAlphaF(alpha);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QString aboutText() {
    Bundle& bundle = Bundle::mainBundle();
    QString name = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName")).toString();
    // The display name is optional in a bundle, so the plain bundle name stands in for it.
    if (name.isEmpty()) {
        name = bundle.bundleName();
    }
    const QString version = bundle.bundleVersion();
    const QString copyright = bundle.objectForInfoDictionaryKey(QStringLiteral("NSHumanReadableCopyright")).toString();
    return name + QLatin1Char('\n') + VQX3LocalizedString("VQX3ConfigurationUtils.version", "Version") +
           QLatin1Char(' ') + version + QLatin1Char('\n') + copyright;
}

// Every edit of the field goes to the item; a text it refuses puts back the field's
// last accepted text.
void connectEditing(QLineEdit* field, const ItemPtr& item) {
    // The connection lasts as long as the field, so it holds the item weakly; a cell that outlives
    // its item then ignores typing instead of keeping the item alive.
    std::weak_ptr<VQX3XSDConfigurationItem> weak = item;
    // Starts with what the field holds at this moment, so callers must fill in the text before
    // they connect. It sits behind a shared_ptr because the lambda's own captures are const and
    // the value has to change from edit to edit.
    auto accepted = std::make_shared<QString>(field->text());
    // textEdited is sent for the user's typing but not for setText(), so text put into the field
    // by code does not come back in here. With the field as context object the connection ends
    // when the field is destroyed, which keeps the captured raw pointer valid.
    QObject::connect(field, &QLineEdit::textEdited, field, [weak, field, accepted](const QString&) {
        if (auto i = weak.lock()) {
            // The item receives the last accepted text before it judges the new one. With 50
            // accepted and 50a typed, it is given 50 first; if it then refuses the edit, the
            // accepted text stays 50 for the next attempt.
            i->controlTextDidBeginEditing(*accepted);
            if (i->controlTextDidChange(field)) {
                *accepted = field->text();
            }
        }
    });
}

} // namespace

// Builds the row of a category: binds its subitems provider, sets plain defaults, lets
// describeCategory() adjust them, then applies the description and the enabled state. Returns
// nullptr for a sign-in service that should be hidden, so the caller must expect no cell.
QWidget* VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithConfigurationItem(const ItemPtr& item) {
    // Comes first so that a hidden item changes neither its provider's delegate nor its own
    // subitems and title.
    if (configurationItemIsSigninServiceAndShouldBeHidden(*item)) {
        return nullptr;
    }
    const auto provider = providerOf(*item);
    // The title and the subitems read further down are set by this call, so it has to precede
    // them.
    if (provider) {
        bindCategoryProvider(*item, *provider);
    }
    // Casting an empty provider gives an empty pointer, so an item without a provider takes the
    // ordinary kind.
    auto* cell = makeCell<VQX3MenuTableCellView>(std::dynamic_pointer_cast<VQX3ConfigFollowersProvider>(provider)
                                                     ? VQX3MenuFollowersProviderTableCellViewIdentifier
                                                     : VQX3MenuTableCellViewIdentifier);
    if (!cell) {
        // A table without the kind gets a plain one, named by its class.
        cell = new VQX3MenuTableCellView;
        cell->resize(0, 0);
        VQX3ConfigurationMenuTableView::setIdentifierOfView(cell, QStringLiteral("VQX3MenuTableCellView"));
    }
    // The arrow, spinner and separator set here are defaults. describeCategory() overrides them
    // for provider rows, so these lines must stay ahead of that call.
    cell->setArrowVisibility(!item->subItems().isEmpty());
    cell->setSpinnerVisibility(false);
    cell->setRowSeparatorVisibility(true);
    cell->setMenuLabel(item->title());
    // Recognises a row without a known name by comparing its title with the localized word, so
    // both must come from the same translation.
    if (item->title() == VQX3LocalizedString("VQX3ConfigurationUtils.unknown", "unknown")) {
        cell->menuItemLabel()->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    }
    const CategoryDescription described = describeCategory(*cell, item, provider);
    const QString& description = described.text;
    cell->setDescription(description);
    // Two conditions have to hold: the description asks to be shown, and it has text.
    cell->descriptionLabel()->setVisible(described.shown && !description.isEmpty());
    cell->descriptionLabel()->setAccessibleName(description);
    cell->setLabelWidth(0);
    cell->setLabelLeading(10);
    cell->descriptionLabel()->setFixedWidth(described.width);
    cell->descriptionLabel()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell->setEnabled(categoryEnabled(*item));
    // The description keeps its own look over the row's enabled colour.
    if (described.font) {
        cell->descriptionLabel()->setFont(*described.font);
    }
    if (!described.colorKey.isEmpty()) {
        cell->descriptionLabel()->setTextColor(VQX3ColorExtension::colorForKeyPath(described.colorKey));
    }
    QWidget::setTabOrder(cell, cell);
    // Keeps the keyboard focus off the row, both by Tab and by click.
    cell->setFocusPolicy(Qt::NoFocus);
    cell->setAccessibleName(item->title());
    cell->menuItemLabel()->setAccessibleName(item->title());
    // The label gets its automation name just for rows that have a description; without one the
    // object name stays as it was.
    if (!description.isEmpty() && !item->labelAccessibilityDescription().isEmpty()) {
        cell->menuItemLabel()->setObjectName(item->labelAccessibilityDescription());
    }
    return cell;
}

// Copies the provider's present subitems to the item and refreshes the count in its title. It runs
// again whenever the row is built, so the result must not depend on what an earlier run left in
// the title.
void VQX3ConfigurationRightSettingDataSource::bindCategoryProvider(VQX3XSDConfigurationItem& item,
                                                                   VQX3ConfigSubitemsProvider& provider) {
    provider.setDelegate(shared_from_this());
    item.setSubItems(provider.subitems());
    const qint64 n = provider.numberOfItems();
    // Starts from the title key and not from the current title. Otherwise a heading "Requests (3)"
    // would turn into "Requests (3) (4)" when a fourth entry arrives, instead of "Requests (4)".
    const QString base = VQX3ConfigurationUtils::titleForKey(item.titleKey());
    // A collapsed list leaves the title as it stands; its count, where there is one, is shown in
    // the description at the right.
    if (provider.expanded()) {
        // With 3 items the heading ends in "(3)"; with none it is the bare title, without a zero.
        item.setTitle(n > 0 ? QStringLiteral("%1 (%2)").arg(base).arg(n) : base);
    }
}

// Picks the description by the first case that fits: an on/off setting, a certificate, the list of
// installed certificates, the client identity, then a subitems provider. The order matters because
// an item can meet several conditions; one with a boolean configuration shows ON or OFF even if it
// also has a provider. An item that fits none gets no description.
VQX3ConfigurationRightSettingDataSource::CategoryDescription
VQX3ConfigurationRightSettingDataSource::describeCategory(VQX3MenuTableCellView& cell, const ItemPtr& item,
                                                          const std::shared_ptr<VQX3ConfigSubitemsProvider>& provider) {
    CategoryDescription described;
    QString& description = described.text;
    const QFont bold = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    const QFont small = VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize"));
    const auto followers = std::dynamic_pointer_cast<VQX3ConfigFollowersProvider>(provider);
    const auto boolItem = std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(item->vqxlConfig());
    auto d = m_delegate.lock();
    // Stays null when the delegate is gone or has no model. The Outlook comparison below is then
    // skipped and the row simply shows ON or OFF.
    const auto model = d ? d->settingsModel() : nullptr;
    if (boolItem) {
        description = boolItem->value().toBool() ? VQX3LocalizedString("VQX3Common.On", "ON")
                                                 : VQX3LocalizedString("VQX3Common.Off", "OFF");
        // Compares the pointers, so this applies just to the very configuration object that the
        // local model holds for the add-on. When that one is locked, the reason replaces ON or
        // OFF.
        if (boolItem->locked() && model && model->localSettingsModel() &&
            boolItem == model->localSettingsModel()->outlookAddon()) {
            description =
                VQX3LocalizedString("VQX3ConfigurationDesktopIntegration.ewsDisabled", "Exchange service disabled.");
        }
        // A locked service row keeps the bold look of an available one, in line with
        // categoryEnabled(), which leaves such rows enabled. Other locked settings get grey at 70
        // percent opacity.
        if (boolItem->locked() && !item->credentials().isService()) {
            QColor grey = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
            grey.setAlphaF(0.7);
            cell.descriptionLabel()->setTextColor(grey);
        } else {
            described.font = bold;
        }
    } else if (item->certificateInfo()) {
        // The subject is searched for its common name: from /O=Org/CN=host/OU=Unit the group takes
        // "host" and stops at the slash.
        description = certificateInfoSujbectSubstringWithRegExpPattern(
            VQX3XMLSettingsProvider::subjectName(*item->certificateInfo()), QStringLiteral("CN=([^/]*)"));
        described.width = 100;
        described.font = small;
        described.colorKey = QStringLiteral("VQX3MidGray");
    } else if (item->titleKey() == QLatin1String("sslCertificateCategoryTitleKey")) {
        const auto c = client();
        // Without a client the count is 0, so the row reads SYSTEM, just as it does when no
        // certificate is installed. With two certificates it reads "2 INSTALLED".
        const qsizetype count = c ? c->certificates().size() : 0;
        description = count > 0
                          ? cocoaFormat(VQX3LocalizedString("VQX3ConfigurationUtils.numberInstalled", "%lu INSTALLED"),
                                        qulonglong(count))
                          : VQX3LocalizedString("VQX3ConfigurationUtils.MacOS", "SYSTEM");
        described.width = 160;
        described.font = bold;
    } else if (item->titleKey() == QLatin1String("clientIdentityCertificateTitleKey")) {
        // Three cases are told apart: no identity selected, an identity whose name is missing, and
        // a named one. The two fixed phrases are put in capitals, but a real name keeps its own
        // spelling.
        if (m_selectedClientIdentity.isEmpty()) {
            description =
                VQX3LocalizedString("VQX3ClientCertificateNoIdentityCertificateIsInstalledShortLabel", "Not installed")
                    .toUpper();
        } else {
            const QString name =
                m_selectedClientIdentity.value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString();
            description =
                name.isEmpty()
                    ? VQX3LocalizedString("VQX3ClientCertificateUnknownIdentityCertificateIsInstalledShortLabel",
                                          "Unknown certificate")
                          .toUpper()
                    : name;
        }
        described.width = 160;
        described.font = bold;
        // Clears a tooltip that the label may still carry, so it cannot describe a different
        // identity.
        cell.descriptionLabel()->setToolTip(QString());
    } else if (provider) {
        cell.setSpinnerVisibility(provider->isLoading());
        if (followers) {
            // Replaces the arrow set by the builder. A collapsed followers list has one while it
            // loads or when it has entries; once loaded with no followers it has none, as there is
            // nothing to open.
            cell.setArrowVisibility(!provider->expanded() && (provider->isLoading() || !item->subItems().isEmpty()));
            // Counts the item's subitems, which bindCategoryProvider() has just copied from the
            // provider. The cast to int matches the %d in the phrase.
            description =
                cocoaFormat(VQX3LocalizedString("VQX3Presence.title.users", "%d Users"), int(item->subItems().size()));
        } else {
            // Other lists can be opened even when empty, since their status row then tells the
            // user that there is nothing to display.
            cell.setArrowVisibility(!provider->expanded());
        }
        // While loading, the number is not settled yet, and an expanded list has its count in the
        // heading, so in both cases the label stays hidden.
        described.shown = !provider->isLoading() && !provider->expanded();
        cell.setRowSeparatorVisibility(!provider->expanded());
        described.width = 160;
        described.font = small;
        described.colorKey = QStringLiteral("VQX3MidGray");
    } else {
        described.shown = false;
    }
    return described;
}

// Decides whether the row can be chosen, testing the action first, then the title, then the lock.
// The first rule that matches gives the answer, so the two reconfiguration rows are judged by the
// client state alone and their lock is not consulted.
bool VQX3ConfigurationRightSettingDataSource::categoryEnabled(const VQX3XSDConfigurationItem& item) const {
    const qint64 action = item.onClickActionType();
    if (action == VQX3XSDConfigurationItem::ActionConfigureWithWebAddress ||
        action == VQX3XSDConfigurationItem::ActionConfigureWithEmail) {
        const VQXLClientState state = clientState();
        // Reconfiguring is open to a client that is at its start or fully signed in. In other
        // states, such as partway through signing in, the row is disabled.
        return state == VQXLClientState::Initial || state == VQXLClientState::SignedIn;
    }
    // The Audio/Video page is found by its localized title, so an item titled from a different
    // text would miss this rule. It is closed during a recording.
    if (item.title() == VQX3LocalizedString("VQX3ConfigurationUtils.audioVideoCategoryTitleKey", "Audio/Video")) {
        return !VQX3SettingsHosts::devices().isRecording();
    }
    if (item.vqxlConfig()) {
        // A service row can still be opened when its setting is locked; other rows are disabled by
        // the lock.
        return !item.vqxlConfig()->locked() || item.credentials().isService();
    }
    return true;
}

// Builds the status row of an expanded list. The owner is the item of that list, and its provider
// chooses between the loading text with a spinner and the text for an empty list.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithSpinnerConfigurationItem(const ItemPtr& owner) {
    auto* cell = makeCell<VQX3CellWithSpinner>(VQX3CellWithSpinnerIdentifier);
    if (!cell) {
        return nullptr;
    }
    // The owner may be null. That case and an owner without a provider both end with the spinner
    // off and the label's text unchanged.
    const auto provider = owner ? providerOf(*owner) : nullptr;
    if (provider) {
        cell->setSpinnerVisibility(provider->isLoading());
        cell->labelTextField()->setText(
            provider->isLoading() ? VQX3LocalizedString("VQX3Presence.title.loading", "Loading...")
                                  : VQX3LocalizedString("VQX3Presence.title.no_requests", "No requests to display"));
    } else {
        cell->setSpinnerVisibility(false);
    }
    // Read back from the label after the branches above, so a screen reader gets the same text
    // whichever branch ran.
    cell->labelTextField()->setAccessibleName(cell->labelTextField()->text());
    return cell;
}

// Builds a row of plain text. The title key decides the exceptions: the About text, the
// left-aligned emergency disclaimer, and the separator below the unified login label.
QWidget* VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithLabelConfigurationItem(const ItemPtr& item) {
    auto* cell = makeCell<VQX3CellWithLabel>(VQX3LabelCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    QLabel* label = cell->labelTextField();
    if (!item->labelAccessibilityDescription().isEmpty()) {
        label->setObjectName(item->labelAccessibilityDescription());
    }
    cell->setRowSeparatorVisibility(item->titleKey() == QLatin1String("unifiedLoginForTitleKey"));
    setColor(label, QStringLiteral("VQX3MidGray"));
    if (item->titleKey() == QLatin1String("aboutLabelTitleKey")) {
        // The About label: the product, its version and the copyright, one a line.
        label->setText(aboutText());
        label->setAlignment(Qt::AlignCenter);
    } else {
        label->setText(item->title());
        label->setAlignment(item->titleKey() == QLatin1String("emergencyDisclaimerLabelTitleKey")
                                ? Qt::AlignLeft | Qt::AlignVCenter
                                : Qt::AlignCenter);
    }
    // A name that the label already has is kept; the visible text is just the fallback.
    if (label->accessibleName().isEmpty()) {
        label->setAccessibleName(label->text());
    }
    return cell;
}

// Shows the licence at its full length inside the row. The text view is put in a container so that
// it can have a fixed width while the row itself takes the width of the table.
QWidget* VQX3ConfigurationRightSettingDataSource::createLicenseView(const ItemPtr& item) {
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    // The licence never shows a selection or the text cursor; its links stay clickable.
    auto* text = new VQX3UnselectableTextView(container);
    text->setObjectName(VQX3AutomationConfigurationEULATextViewIdentifier);
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    // With the scroll bar off, the row has to be tall enough for the whole text; whatever does not
    // fit cannot be reached by a scroll bar.
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHtml(licenseContentsFromFile(item->filename()));
    text->setAccessibleName(item->title());
    // As wide as the table's scroll view (the table itself) less 20, from the leading
    // edge: the width its height was measured at.
    auto d = m_delegate.lock();
    auto* table = d ? d->rightMenuTableView() : nullptr;
    // A table 520 wide gives a text width of 500. Without a delegate or table the sum is -20, and
    // the lower limit of 1 keeps the width valid for Qt.
    text->setFixedWidth(std::max(1, (table ? table->width() : 0) - 20));
    // The left alignment keeps the layout from centring the fixed-width text in a wider row.
    layout->addWidget(text, 0, Qt::AlignLeft);
    return container;
}

// Builds a labelled text field. The input rules choose the cell kind, the configuration object
// supplies the text, and connectEditing() sends the user's typing back to the item. A shared
// configuration takes precedence over a local one, and an item with neither gets an empty field.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithTextFieldConfigurationItem(const ItemPtr& item) {
    // A rule that is not set counts as false. If both are set, the hyperlink wins and the text is
    // not obscured.
    const auto kind = item->inputRules().convertToHyperlink().value_or(false) ? VQX3CellWithTextField::Kind::Hyperlink
                      : item->inputRules().obscureInput().value_or(false)     ? VQX3CellWithTextField::Kind::Secure
                                                                              : VQX3CellWithTextField::Kind::Plain;
    auto* cell = makeCell<VQX3CellWithTextField>(
        kind == VQX3CellWithTextField::Kind::Hyperlink ? VQX3HyperlinkTextFieldCellIdentifier
        : kind == VQX3CellWithTextField::Kind::Secure  ? VQX3SecureTextFieldCellIdentifier
                                                       : VQX3TextFieldCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->menuItemLabel()->setFont(VQX3SettingsCellLook::labelFont());
    cell->setMenuLabel(item->title());
    cell->setRowSeparatorVisibility(true);
    cell->setEnabled(!itemLocked(*item));
    QString text;
    bool haveText = false;
    if (const auto config = item->vqxlConfig()) {
        if (std::dynamic_pointer_cast<VQXLXSDConfigItemString>(config) ||
            std::dynamic_pointer_cast<VQXLXSDConfigItemInt>(config)) {
            text = config->value().toString();
            haveText = true;
        } else if (const auto list = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(config)) {
            // A host row and a port row can share one server list, and just the first server is
            // shown. The item's filter expression tells them apart: for host pbx and port 5061, an
            // item without a filter shows "pbx" and one with a filter shows "5061".
            const auto servers = list->values();
            if (!servers.isEmpty()) {
                text = item->inputRules().filterRegularExpression().isEmpty() ? servers.first().hostname
                                                                              : QString::number(servers.first().port);
            }
            haveText = true;
        } else if (const auto lengths = std::dynamic_pointer_cast<VQXLXSDConfigItemDialPlanLengthList>(config)) {
            // The lengths are joined without spaces: 3, 4 and 7 become "3,4,7".
            QStringList parts;
            for (qint32 value : lengths->values()) {
                parts << QString::number(value);
            }
            text = parts.join(QLatin1Char(','));
            haveText = true;
        } else {
            // An unsupported configuration type is logged and the field stays blank; the row is
            // still built.
            VQX3Log::error("[%@] Trying to create a text field settings with unsupported class object: %@", ClassName,
                           config->className());
        }
    } else if (item->localConfig()) {
        text =
            VQX3ConfigKeyValueCoding::valueForKey(*item->localConfig(), item->localConfigItemPath()).value.toString();
        haveText = true;
    }
    QLineEdit* field = cell->configurationTextField();
    field->setText(haveText ? text : QString());
    setAccessibility(cell->menuItemLabel(), field, *item);
    // Must follow setText(), because the text in the field at this point becomes the one restored
    // after a refused edit.
    connectEditing(field, item);
    return cell;
}

// Builds a switch row. The lock and the rules for video decide whether it can be used, and the
// configuration value, reversed where the item asks for it, decides its position. Three rows are
// also handed to the devices updater, which then holds both their cell and their item.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithCheckBoxConfigurationItem(const ItemPtr& item) {
    auto* cell = makeCell<VQX3CellWithCheckBox>(VQX3CheckBoxCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->menuItemLabel()->setFont(VQX3SettingsCellLook::labelFont());
    cell->menuItemLabel()->setWordWrap(true);
    cell->setMenuLabel(item->title());
    bool locked = itemLocked(*item);
    // A second source of locking besides the item's own: rows tied to unified login follow its
    // lock too.
    if (item->credentials().shouldLockIfUnifiedLoginLocked() && unifiedLoginIsLocked()) {
        locked = true;
    }
    bool enabled = !locked;
    // The video row is known by its title key, while the two meeting rows below are known by their
    // localized title. A title taken from another translation key would leave such a row
    // unregistered with the updater.
    if (item->titleKey() == QLatin1String("enableVideoTitleKey")) {
        VQX3Log::debug("[%@] should lock video calling cell: %hhd", ClassName, locked);
        m_devicesUpdater->setVideoEnabledCellView(cell);
        m_devicesUpdater->setVideoEnabledConfigurationItem(item);
    } else if (item->title() == VQX3LocalizedString("VQX3ConfigurationUtils.blockCameraWhenJoiningMeetingTitleKey",
                                                    "Block my Camera when Joining Meeting")) {
        m_devicesUpdater->setBlockVideoCellView(cell);
        m_devicesUpdater->setBlockVideoConfigurationItem(item);
        const auto global = globalData();
        // Reads the global configuration, not the local data; a missing configuration counts as
        // video switched off.
        const bool videoOn =
            global && global->valueForKeyPath(QStringLiteral("videoConfiguration.enableVideo")).toBool();
        VQX3Log::debug("[%@] video calling is locked: %hhd video calling is enabled: %hhd", ClassName, locked, videoOn);
        // With video off globally and off locally there is no camera use to block. With it off
        // globally but on locally the row stays usable, unless video calling is disabled
        // altogether. These tests can just turn the row off, so a locked row remains locked.
        if (!videoOn && !m_localVideoEnabled) {
            enabled = false;
        } else if (videoCallingIsDisabled()) {
            enabled = false;
        }
    } else if (item->title() == VQX3LocalizedString("VQX3ConfigurationUtils.muteMicrophoneWhenJoiningMeetingTitleKey",
                                                    "Mute my Microphone when Joining Meeting")) {
        m_devicesUpdater->setMuteMicrophoneCellView(cell);
        m_devicesUpdater->setMuteMicrophoneConfigurationItem(item);
    }
    bool state = false;
    if (const auto config = item->vqxlConfig()) {
        if (const auto list = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(config)) {
            const auto servers = list->values();
            // An empty server list has no transport to read, so the switch stays off and the case
            // is logged.
            if (servers.isEmpty()) {
                VQX3Log::error("[%@] There are no SIP server configuration items in array!", ClassName);
            } else {
                // The switch stands for TLS on the first server; a different transport shows as
                // off.
                state = servers.first().transportType == VQXLXSDSipController::TransportTypeTls;
            }
        } else if (std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(config) ||
                   std::dynamic_pointer_cast<VQXLXSDConfigItemInt>(config)) {
            // For an integer setting 0 is off and any other number is on.
            state = config->value().toBool();
        }
    } else if (item->localConfig()) {
        state = VQX3ConfigKeyValueCoding::valueForKey(*item->localConfig(), item->localConfigItemPath()).value.toBool();
    } else {
        VQX3Log::error("[%@] Could not determine the starting BOOL state of the checkbox with title key: %@", ClassName,
                       item->titleKey());
    }
    // A reversed item stores the opposite of what its title says: a stored true shows the switch
    // off, a stored false shows it on. An unset flag means no reversal.
    cell->setChecked(item->flipBoolValue().value_or(false) ? !state : state);
    cell->setEnabled(enabled);
    cell->setRowSeparatorVisibility(true);
    std::weak_ptr<VQX3XSDConfigurationItem> weak = item;
    cell->switchCheckBox()->setAction([weak](VQX3Switch* toggle) {
        if (auto i = weak.lock()) {
            // Passes the position the user sees, without undoing a reversal made for the display.
            i->checkBoxClicked(toggle->checked(), toggle);
        }
    });
    item->listeners().setDelegate(shared_from_this());
    setAccessibility(cell->menuItemLabel(), cell->switchCheckBox(), *item);
    return cell;
}

// Builds a row with a pop-up choice in one of three kinds: a follower's row, which carries its own
// value, a right-aligned pop-up, or the ordinary one. The entries come from the item's selection
// items, and the one that matches the stored value is selected. The row for maximum video
// resolution has rules of its own.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithPopUpButtonConfigurationItem(const ItemPtr& item) {
    // Null for items without a value of their own. The pointer is not just a type test, since the
    // value is read through it further down.
    auto* valued = dynamic_cast<VQX3ConfigurationItemWithValue*>(item.get());
    // A right-aligned pop-up belongs to a service and gets no cell while the service configuration
    // has that service off. Follower rows skip the check.
    if (!valued && item->itemType() == VQX3XSDConfigurationItem::TypePopUpRightButton &&
        !serviceEnabledFromVQXLServiceConfigForConfigurationItem(*item)) {
        return nullptr;
    }
    if (valued) {
        // A follower row reports its choices to the pane.
        item->listeners().setDelegate(shared_from_this());
    }
    // This choice and the one for the object name below test the same conditions in the same
    // order; a new kind has to be added to both.
    auto* cell = makeCell<VQX3CellWithPopUpButton>(valued ? VQX3CellPresenceFollowerIdentifier
                                                   : item->itemType() == VQX3XSDConfigurationItem::TypePopUpRightButton
                                                       ? VQX3PopUpRightButtonCellIdentifier
                                                       : VQX3PopUpButtonCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->setObjectName(valued ? VQX3AutomationCellPresenceFollowerIdentifier
                        : item->itemType() == VQX3XSDConfigurationItem::TypePopUpRightButton
                            ? VQX3AutomationPopUpRightButtonCellIdentifier
                            : VQX3AutomationPopUpButtonCellIdentifier);
    VQX3CustomComboBox* box = cell->customComboBox();
    // The menu has to be in place before the first addMenuItem() call. A new one is made for each
    // build, so the entries are not added to those of an earlier build.
    box->setComboBoxMenu(new VQX3CustomComboBoxMenu(box));
    box->setDelegate(std::static_pointer_cast<VQX3CustomComboBoxDelegate>(item));
    box->setObjectName(VQX3AutomationConfigurationPopUpButtonIdentifier);
    cell->setMenuLabel(item->title());
    cell->setRowSeparatorVisibility(true);
    bool enabled = !itemLocked(*item);
    std::shared_ptr<VQX3CustomComboBoxMenuItem> selected;
    const auto data = localData();
    if (item->titleKey() == QLatin1String("maxVideoResolutionTitleKey")) {
        // The resolution can be chosen when the row is not locked and video is enabled in the
        // local data; without local data the row is disabled.
        enabled = enabled && data && data->valueForKeyPath(QStringLiteral("videoConfiguration.enableVideo")).toBool();
        const int bandwidth =
            data ? data->valueForKeyPath(QStringLiteral("videoConfiguration.videoMaxBandwidthAnyNetwork")).toInt() : 0;
        const int stored =
            item->localConfig()
                ? VQX3ConfigKeyValueCoding::valueForKey(*item->localConfig(), item->localConfigItemPath()).value.toInt()
                : 0;
        // The selection follows the stored resolution after it has been adjusted to the bandwidth,
        // so the row can show a different choice from the stored one. The stored value itself is
        // not changed here.
        const int adjusted = VQXLXSDVideoConfiguration::adjustVideoResolution(stored, bandwidth);
        const auto minimal = VQXLXSDVideoConfiguration::minimalVideoBandwidthForResolution();
        for (const auto& choice : item->selectionItems()) {
            const int v = static_cast<int>(choice->value().value_or(0));
            // Leaves out resolutions whose minimum bandwidth is not below the limit. With a limit
            // of 1000, a minimum of 1000 is dropped and 999 stays. The choice with value 0 is
            // exempt, and a resolution missing from the table counts as needing 0. With a limit of
            // 0, that exempt choice alone remains.
            if (v != 0 && minimal.value(v, 0) >= bandwidth) {
                continue;
            }
            auto entry = std::make_shared<VQX3CustomComboBoxMenuItem>(
                VQX3ConfigurationUtils::titleForKey(choice->titleKey()), QVariant(v));
            box->addMenuItem(entry);
            // If the adjusted value is not among the entries, nothing is selected.
            if (v == adjusted) {
                selected = entry;
            }
        }
    } else {
        QVariant current;
        if (const auto config = item->vqxlConfig()) {
            // A configuration that yields no number leaves the current value invalid, and then no
            // entry is selected.
            if (const auto number = VQX3ConfigurationUtils::numberFromConfigValue(config)) {
                current = *number;
            }
            // For a service row a stored 1 is shown as 0 while single sign-on is off. Other values
            // pass unchanged, as does a 1 when there is no local data to ask.
            if (item->credentials().vqxlServiceConfig() && data &&
                !data->valueForKeyPath(QStringLiteral("unifiedLoginConfiguration.ssoEnabled")).toBool() &&
                current.toLongLong() == 1) {
                current = 0;
            }
        } else if (item->localConfig()) {
            current = VQX3ConfigKeyValueCoding::valueForKey(*item->localConfig(), item->localConfigItemPath()).value;
        } else if (valued) {
            current = valued->value();
        }
        for (const auto& choice : item->selectionItems()) {
            // A choice without a value becomes an invalid variant, which the comparison below
            // refuses to match.
            const QVariant value = choice->value() ? QVariant(*choice->value()) : QVariant();
            auto entry = std::make_shared<VQX3CustomComboBoxMenuItem>(
                VQX3ConfigurationUtils::titleForKey(choice->titleKey()), value);
            box->addMenuItem(entry);
            // Comparing as double lets numbers of different types match, such as an int 2 and a
            // 64-bit 2. If several choices have the same value, the last of them is selected.
            if (current.isValid() && value.isValid() && value.toDouble() == current.toDouble()) {
                selected = entry;
            }
        }
        // Recorded on the first build and kept on later ones. When nothing is selected, a variant
        // holding nullptr is stored; it counts as valid, so the next build does not record again.
        if (!item->previousSelectedValue().isValid()) {
            item->setPreviousSelectedValue(selected ? selected->representedObject() : QVariant::fromValue(nullptr));
        }
    }
    cell->setEnabled(enabled);
    // Selecting in the usual way would tell the item that the user had made a choice, when the row
    // is merely being drawn.
    box->setSelectedItemWithoutNotifyingDelegate(selected);
    // Has to follow the loop, since the width depends on the titles that were added.
    cell->fitComboBoxToItsTitles();
    // May replace the general automation name given to the box above, if the item has a
    // description for its control.
    setAccessibility(cell->menuItemLabel(), box, *item);
    return cell;
}

// Builds a row with a single button, made directly and not through the table. The item's action
// type decides the title, the look, the separator and the extra conditions under which the button
// can be pressed.
QWidget* VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithButtonConfigurationItem(const ItemPtr& item) {
    auto* cell = new VQX3CellWithButton;
    VQX3HoverButton* button = cell->button();
    cell->setEnabled(!itemLocked(*item));
    button->setAlternateDisabledMode(false);
    const qint64 action = item->onClickActionType();
    QString title = item->title();
    // The button that opens and closes a section says what the next click will do, so its title
    // follows the section's present state and the item's own title is not used.
    if (action == VQX3XSDConfigurationItem::ActionToggleConfigsVisibility) {
        title = item->isSectionExpanded()
                    ? VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.title.hideDetails", "Hide Details")
                    : VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.title.showDetails", "Show Details");
    }
    button->setButtonTitle(title);
    if (action == VQX3XSDConfigurationItem::ActionLogout) {
        button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                       QStringLiteral("VQX3DefaultFontSize")));
        const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
        const QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
        QColor faded = orange;
        // While signing out is not possible, the background is the same orange at 40 percent
        // opacity.
        faded.setAlphaF(0.4);
        button->setNormalTitleColor(white);
        // Both hover colours equal the normal ones, so the logout button does not change under the
        // pointer.
        button->setHoverTitleColor(white);
        button->setDisabledTitleColor(white);
        button->setNormalBackgroundColor(orange);
        button->setHoverBackgroundColor(orange);
        button->setDisabledBackgroundColor(faded);
        button->setLayerCornerRadius(12.5);
        button->setTitleBaselineOffset(1);
        button->setMinimumWidth(140);
    } else {
        button->setLayerCornerRadius(0);
        button->setTitleBaselineOffset(0);
        button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                       QStringLiteral("VQX3DefaultFontSize")));
        button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        button->setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    }
    // Drawn just for a section button whose details are open, to divide it from the rows that
    // follow.
    cell->setRowSeparatorVisibility(action == VQX3XSDConfigurationItem::ActionToggleConfigsVisibility &&
                                    item->isSectionExpanded());
    const VQXLClientState state = clientState();
    switch (action) {
    case VQX3XSDConfigurationItem::ActionCheckConfigurationUpdates:
        // Here and in the cases below, the new condition is combined with the state the button
        // already has. Setting the condition alone would enable the button of a locked item.
        button->setEnabled(button->isEnabled() && checkConfigurationUpdatesButtonEnabled());
        break;
    case VQX3XSDConfigurationItem::ActionResetConfiguration:
        // A reset can be asked for at the start or once signed in, but not in the states between.
        button->setEnabled(button->isEnabled() &&
                           (state == VQXLClientState::SignedIn || state == VQXLClientState::Initial));
        break;
    case VQX3XSDConfigurationItem::ActionLogout:
        button->setEnabled(button->isEnabled() && state == VQXLClientState::SignedIn);
        break;
    case VQX3XSDConfigurationItem::ActionCheckApplicationUpdates:
        // Without an update feed the button is hidden, not greyed out; the row itself remains in
        // the table.
        button->setVisible(VQX3SettingsHosts::updates().updatesFeedAvailable());
        break;
    default:
        break;
    }
    item->listeners().setDelegate(shared_from_this());
    // This one action is also reported through the category delegate, which opens the screen for
    // the check.
    if (action == VQX3XSDConfigurationItem::ActionCheckForServices) {
        item->listeners().setCategoryItemDelegate(shared_from_this());
    }
    std::weak_ptr<VQX3XSDConfigurationItem> weak = item;
    // The button is the context object of its own connection, so the captured pointer cannot be
    // used after the button is destroyed. The item is held weakly, and a click after it has gone
    // does nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [weak, button] {
        if (auto i = weak.lock()) {
            i->buttonClicked(button);
        }
    });
    // Uses the title computed above, so a section button is read out as Show Details or Hide
    // Details, as it appears.
    button->setAccessibleName(title);
    if (!item->controlAccessibilityDescription().isEmpty()) {
        button->setObjectName(item->controlAccessibilityDescription());
    }
    return cell;
}

// Builds the row for an audio device. An output device uses the cell kind for muted devices and
// other types use the plain one; the devices updater then fills in the cell. User choices go to
// the item, which passes them to this pane and to the updater.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithAudioDeviceConfigurationItem(const ItemPtr& item) {
    auto* cell = makeCell<VQX3CellWithAudioDevice>(item->audioDeviceConfigurationType() ==
                                                           qint64(VQX3AudioDeviceType::OutputDevice)
                                                       ? VQX3MutedAudioDeviceCellIdentifier
                                                       : VQX3AudioDeviceCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->setObjectName(item->audioDeviceConfigurationType() == qint64(VQX3AudioDeviceType::OutputDevice)
                            ? VQX3AutomationMutedAudioDeviceCellIdentifier
                            : VQX3AutomationAudioDeviceCellIdentifier);
    VQX3DeviceComboBox* box = cell->customComboBox();
    // The box needs its menu before updateAudioDeviceCell() runs below.
    box->setComboBoxMenu(new VQX3CustomComboBoxMenu(box));
    box->setObjectName(VQX3AutomationConfigurationAudioDevicesComboBoxIdentifier);
    cell->setEnabled(!itemLocked(*item));
    // The item hears the user's choice of a device.
    box->setDelegate(std::static_pointer_cast<VQX3CustomComboBoxDelegate>(item));
    box->setPlaceholderString(
        VQX3LocalizedString("VQX3Common.combobox.nodevice.placeholder.select", "No device available"));
    box->setRowName(item->title());
    // The slider shares the row's title as its spoken name, since it has no label of its own here.
    cell->volumeSlider()->setAccessibleName(item->title());
    m_devicesUpdater->updateAudioDeviceCell(cell, item);
    item->listeners().setDelegate(shared_from_this());
    item->listeners().setDevicesDelegate(m_devicesUpdater);
    std::weak_ptr<VQX3XSDConfigurationItem> weak = item;
    // Connected after updateAudioDeviceCell(), so a slider position set there is not reported to
    // the item as a change by the user.
    QObject::connect(cell->volumeSlider(), &QSlider::valueChanged, cell, [weak](int value) {
        if (auto i = weak.lock()) {
            // Turns the slider's whole steps into a fraction of the full range: half of
            // SliderMaximum gives 0.5. Both numbers are cast first, because dividing the integers
            // would give 0 below the maximum.
            i->audioSliderValueChanged(float(value) / float(VQX3CellWithAudioDevice::SliderMaximum));
        }
    });
    return cell;
}

// Builds the row for the camera and, where the camera may be changed, starts a preview from the
// one shown. The updater also keeps this cell and its item for later changes to the camera.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithVideoDeviceConfigurationItem(const ItemPtr& item) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("tableView:createCellWithVideoDeviceConfigurationItem:"));
    auto* cell = makeCell<VQX3CellWithVideoDevice>(VQX3VideoDeviceCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->setObjectName(VQX3AutomationVideoDeviceCellIdentifier);
    VQX3DeviceComboBox* box = cell->customComboBox();
    box->setComboBoxMenu(new VQX3CustomComboBoxMenu(box));
    box->setObjectName(VQX3AutomationConfigurationVideoDevicesComboBoxIdentifier);
    box->setRowName(item->title());
    // One answer is used twice, for the enabled state and for the preview, so a row disabled for
    // this reason does not open the camera.
    const bool allowed = VQX3SettingsHosts::calls().allowsChangeCameraSettings();
    cell->setEnabled(!itemLocked(*item) && allowed);
    // The item hears the user's choice of a camera.
    box->setDelegate(std::static_pointer_cast<VQX3CustomComboBoxDelegate>(item));
    item->listeners().setDevicesDelegate(m_devicesUpdater);
    box->setPlaceholderString(
        VQX3LocalizedString("VQX3Common.combobox.nodevice.placeholder.select", "No device available"));
    m_devicesUpdater->updateVideoDeviceCell(cell, item);
    item->listeners().setDelegate(shared_from_this());
    m_devicesUpdater->setCameraCellView(cell);
    m_devicesUpdater->setCameraConfigurationItem(item);
    if (allowed) {
        // The capturer starts from the main thread; it opens the camera asynchronously.
        std::weak_ptr<VQX3ConfigurationDevicesUpdater> updater = m_devicesUpdater;
        // Read after updateVideoDeviceCell() has filled the box and copied into the task, which
        // therefore does not depend on the cell still existing when it runs.
        const QString camera = cell->customComboBox()->currentText();
        dispatchMain([updater, camera] {
            if (auto u = updater.lock()) {
                u->startPreviewRenderingFromCameraWithName(camera);
            }
        });
    }
    return cell;
}

// Builds the row for another phone: a label chosen from a pop-up and a number that can be edited.
// The row is disabled while the phone is in use, and a number marked invalid gets the focus once
// the row is in place.
QWidget* VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithTelecommunicatorDeviceConfigurationItem(
    const ItemPtr& item) {
    auto* cell = makeCell<VQX3CellWithTCDevice>(VQX3CellWithTCDeviceIdentifier);
    if (!cell) {
        return nullptr;
    }
    auto phone = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(item);
    // An item of a different class yields the cell as the table made it, not nullptr.
    if (!phone) {
        return cell;
    }
    VQX3CustomComboBox* box = cell->customComboBox();
    box->setPosition(0);
    box->setComboBoxMenu(new VQX3CustomComboBoxMenu(box));
    box->setDelegate(std::static_pointer_cast<VQX3CustomComboBoxDelegate>(item));
    box->setAccessibleName(phone->title());
    QList<std::shared_ptr<VQX3CustomComboBoxMenuItem>> entries;
    for (const auto& choice : phone->selectionItems()) {
        const QString title = VQX3ConfigurationUtils::titleForKey(choice->titleKey());
        auto entry = std::make_shared<VQX3CustomComboBoxMenuItem>(title, choice->value() ? QVariant(*choice->value())
                                                                                         : QVariant());
        // An entry without a value is not one of the labels, so it carries no selection mark.
        entry->setIgnoreSelectionIndicator(!choice->value());
        // Entries without a value or with a negative one are set apart by a line above them;
        // labels numbered from 0 upward follow one another without lines.
        entry->setShowTopSeparator(!choice->value() || *choice->value() < 0);
        // The entry for removing the phone is found by identity, not by title, and is shown in red
        // and centred.
        if (choice == phone->removePhoneItem()) {
            VQX3CustomComboBoxTitleStyle remove;
            remove.colorKey = QStringLiteral("VQX3PresenceRed");
            remove.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
            entry->setTitleStyle(remove);
        }
        box->addMenuItem(entry);
        entries << entry;
    }
    cell->deviceNrLabel()->setText(phone->phone().isNull() ? QString(QLatin1String("")) : phone->phone());
    cell->deviceNrLabel()->setPlaceholderText(VQX3ConfigurationItemTelecommuter::placeholderPhone());
    cell->deviceNrLabel()->setAccessibleName(phone->title());
    cell->setRowSeparatorVisibility(phone->shouldShowBottomLine());
    std::weak_ptr<VQX3ConfigurationItemTelecommuter> weak = phone;
    // The field shows what this returns, which is the number as the item holds it after
    // setPhone(). If the item changes the text while storing it, the user sees the stored form.
    // Without an item the typed text is returned as it is.
    cell->setDeviceNumberDidChangeHandler([weak](const QString& text) {
        auto p = weak.lock();
        if (!p) {
            return text;
        }
        p->setPhone(text);
        return p->phone().isNull() ? QString(QLatin1String("")) : p->phone();
    });
    const QVariant value = phone->value();
    // The value is used as a position in the list. A missing value becomes -1, which as an
    // unsigned number is larger than any list, so one comparison rejects missing, negative and too
    // large positions. With 5 entries, 2 selects the third, while 7 or -1 falls back to the first.
    const qulonglong index = value.isValid() && !value.isNull() ? qulonglong(value.toLongLong()) : qulonglong(-1);
    // A label that is not among the choices shows the first one.
    box->setSelectedItemWithoutNotifyingDelegate(index < qulonglong(entries.size()) ? entries[int(index)]
                                                 : entries.isEmpty()                ? nullptr
                                                                                    : entries.first());
    // A phone in use cannot be edited, and the tooltip explains why the row is disabled.
    if (phone->isActivated()) {
        cell->setEnabled(false);
        cell->setToolTip(VQX3LocalizedString("VQXConfigurationTC.tooltip.selectedDevice",
                                             "Cannot change device info while selected in Other Phone mode"));
    } else {
        cell->setEnabled(true);
    }
    if (phone->isInvalid()) {
        // The cell may be destroyed before the deferred task runs; the QPointer is then null and
        // the focus is left alone.
        QPointer<QLineEdit> field = cell->deviceNrLabel();
        // Deferred because the cell has not been returned to the table yet, and a widget outside a
        // shown window cannot take the keyboard focus.
        dispatchMain([weak, field] {
            if (auto p = weak.lock()) {
                // Cleared as soon as it has been acted on, so a later build of the row does not
                // take the focus from the user again.
                p->setInvalid(false);
            }
            if (field) {
                // The insertion point at the end of the number, nothing selected: the
                // user corrects it rather than typing it again.
                field->setFocus(Qt::OtherFocusReason);
                field->deselect();
                field->setCursorPosition(int(field->text().size()));
            }
        });
    }
    return cell;
}

// Builds the details of one certificate: subject, issuer and the two dates of its validity.
// Missing parts are replaced by fixed text, so the row is complete even for an item without a
// certificate.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithCertificateConfigurationItem(const ItemPtr& item) {
    auto* cell = makeCell<VQX3CellWithCertificate>(VQX3CertificateCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->setObjectName(VQX3AutomationCertificateCellIdentifier);
    // An absent certificate becomes a null QSslCertificate: its issuer lists are empty and its
    // dates invalid, which leads to the fallback texts below.
    const QSslCertificate certificate = item->certificateInfo().value_or(QSslCertificate());
    const QString subject = VQX3XMLSettingsProvider::subjectName(certificate);
    const auto date = [](const QDateTime& when) {
        // Uses the user's locale for the month, as in "2031 Jan 05 14:30" followed by the time
        // zone. An invalid date is shown as a dash.
        return when.isValid() ? QLocale().toString(when, QStringLiteral("yyyy MMM dd HH:mm t")) : QStringLiteral("-");
    };
    // The issuer line shows the certificate's own issuer, not the subject's organisation.
    QString issuer = certificate.issuerInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    // Falls back from the issuer's common name to its organisation and finally to the word for
    // unknown. Several values of one attribute are joined by commas.
    if (issuer.isEmpty()) {
        issuer = certificate.issuerInfo(QSslCertificate::Organization).join(QStringLiteral(", "));
    }
    if (issuer.isEmpty()) {
        issuer = VQX3LocalizedString("VQX3ConfigurationUtils.unknown", "unknown");
    }
    // The label receives the text formatted by captionedText(), while a screen reader gets it in
    // its plain form.
    const auto set = [](QLabel* label, const QString& text) {
        label->setText(VQX3CellWithCertificate::captionedText(text));
        label->setAccessibleName(text);
    };
    set(cell->subjectTextField(),
        cocoaFormat(VQX3LocalizedString("VQX3ConfigurationSubjectNameWithAttribute", "Subject name: %@"),
                    certificateInfoSujbectSubstringWithRegExpPattern(subject, QStringLiteral("CN=([^/]*)"))));
    set(cell->issuerTextField(),
        cocoaFormat(VQX3LocalizedString("VQX3ConfigurationIssuerNameWithAttribute", "Issuer name: %@"), issuer));
    cell->validityLabelTextField()->setText(VQX3LocalizedString("VQX3ConfigurationUtils.validity", "Validity"));
    set(cell->startDateTextField(),
        cocoaFormat(VQX3LocalizedString("VQX3ConfigurationNotValidBeforeWithAttribute", "Not Valid Before: %@"),
                    date(certificate.effectiveDate())));
    set(cell->endDateTextField(),
        cocoaFormat(VQX3LocalizedString("VQX3ConfigurationNotValidAfterWithAttribute", "Not Valid After: %@"),
                    date(certificate.expiryDate())));
    return cell;
}

// Builds a row with an entry field and a button, both of which report to this pane directly and
// not through the item. The row that continues the check for services is also remembered and
// prefilled.
QWidget* VQX3ConfigurationRightSettingDataSource::createTextFieldAndButtonCell(const ItemPtr& item) {
    auto* cell = makeCell<VQX3CellWithTextFieldAndButton>(VQX3CellWithTextFieldAndButtonIdentifier);
    if (!cell) {
        return nullptr;
    }
    // Without a key for the button title, an empty title is passed.
    cell->configure(item->title(), item->buttonTitleKey().isEmpty()
                                       ? QString()
                                       : VQX3ConfigurationUtils::titleForKey(item->buttonTitleKey()));
    cell->setDelegate(shared_from_this());
    if (item->onClickActionType() == VQX3XSDConfigurationItem::ActionContinueCheckForServices) {
        // The pane needs this cell again after it is built, for instance through
        // checkForServiceCell(); the QPointer drops it when it is destroyed.
        m_checkForServiceCell = cell;
        QString address = VQXLUserDefaultsUtil::configurationEmailAddress();
        // The address saved for configuration comes first and the user's contact address second.
        // If both are empty, the field starts blank.
        if (address.isEmpty()) {
            address = VQX3SettingsHosts::contacts().userEmailAddress();
        }
        cell->setTextFieldValue(address);
    }
    return cell;
}

// Builds the row for choosing the client identity and connects its four actions. Removing or
// changing the identity takes effect after the user confirms; the details window and the file
// chooser open at once.
QWidget* VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithClientIdentityCertificateConfigurationItem(
    const ItemPtr&) {
    auto* cell = new VQX3CellWithClientIdentityCertificate;
    // Has to be set before the refresh in the next line, which is given no cell and works on this
    // member.
    m_cellWithClientIdentityCertificate = cell;
    refreshCellWithClientIdentityCertificate();
    // The handlers are kept by the cell and by open dialogs, so they hold the pane weakly and lock
    // it again at the moment they run.
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    const QString removeMessage = VQX3LocalizedString("VQX3ClientCertificateRemoveConfirmationAlertText",
                                                      "Do you want to remove current identity certificate?");
    const QStringList removeButtons{
        VQX3LocalizedString("VQX3ClientCertificateRemoveConfirmationAlertRemoveButtonText", "Remove"),
        VQX3LocalizedString("VQX3ClientCertificateRemoveConfirmationAlertCancelButtonTex", "Cancel")};
    cell->setRemoveHandler([weak, removeMessage, removeButtons] {
        if (auto self = weak.lock()) {
            self->showAlert(removeMessage, removeButtons, [weak](int index) {
                // Index 0 is the first entry of removeButtons, Remove. Cancel leaves the identity
                // and the cell as they are.
                if (auto s = weak.lock(); s && index == 0) {
                    s->setSelectedClientIdentity({});
                }
            });
        }
    });
    cell->setDetailsHandler([weak] {
        // Without a selected identity there are no certificate bytes to show, so the click has no
        // effect.
        if (auto self = weak.lock(); self && !self->m_selectedClientIdentity.isEmpty()) {
            VQX3CertificateDetailsWindowController::showCertificateDetails(
                self->m_selectedClientIdentity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray());
        }
    });
    cell->setSelectionChangeHandler([weak, removeMessage, removeButtons](const QVariantMap& entry) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // An empty entry means that the user picked no identity, so the question and the buttons
        // are those of a removal.
        const bool choose = !entry.isEmpty();
        self->showAlert(
            choose ? VQX3LocalizedString("VQX3ClientCertificateSelectConfirmationAlertText",
                                         "Do you want to select new identity certificate?")
                   : removeMessage,
            choose ? QStringList{VQX3LocalizedString("VQX3ClientCertificateSelectConfirmationAlertSelectButtonText",
                                                     "Select"),
                                 VQX3LocalizedString("VQX3ClientCertificateSelectConfirmationAlertCancelButtonText",
                                                     "Cancel")}
                   : removeButtons,
            [weak, entry](int index) {
                if (auto s = weak.lock()) {
                    if (index == 0) {
                        s->setSelectedClientIdentity(entry);
                    } else {
                        // When the user cancels, the cell already shows the new choice while the
                        // stored identity is still the old one. The refresh brings the cell back
                        // in line with it.
                        s->refreshCellWithClientIdentityCertificate();
                    }
                }
            });
    });
    cell->setSelectFromFileHandler([weak] {
        VQX3SettingsHosts::chooseCertificateFile([weak](const QString& path) {
            // An empty path, as when no file was chosen, is ignored. The first import goes without
            // a password.
            if (auto self = weak.lock(); self && !path.isEmpty()) {
                self->importClientCertificateFromFile(path, std::nullopt);
            }
        });
    });
    return cell;
}

// Builds the sign-in row of a service. The steps are the connection state and completion handler,
// the lock, the texts, the known account data, the accessible names and, at the end, the editing
// connections. Returns nullptr when the credentials are disabled.
QWidget*
VQX3ConfigurationRightSettingDataSource::tableViewCreateCellWithCredentialsConfigurationItem(const ItemPtr& item) {
    if (credentialsDisabled(*item)) {
        return nullptr;
    }
    auto* cell = makeCell<VQX3CellWithCredentials>(VQX3CredentialsCellIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->setObjectName(item->credentials().credentialsType() == VQX3XSDConfigurationCredentialsType::OAuth
                            ? VQX3AutomationCellWithOAuthCredentialsIdentifier
                            : VQX3AutomationCellWithCredentialsIdentifier);
    configureCredentialsCell(*cell, item);
    // Comes after configureCredentialsCell(), so the lock is applied on top of the state set
    // there.
    cell->setEnabled(!itemLocked(*item));
    item->listeners().setDelegate(shared_from_this());
    cell->setDelegate(item);
    cell->labelTextField()->setText(item->title());
    cell->passwordLabelTextField()->setText(VQX3LocalizedString("VQX3ConfigurationUtils.passwordTitleKey", "Password"));
    // Prefill.
    const auto c = client();
    const auto mediator = c ? c->credentialMediator() : nullptr;
    if (serviceNameForConfigurationItem(*item) == QLatin1String("VornuOAuthService")) {
        const QString name = VQX3SettingsHosts::contacts().userDisplayName();
        // This service signs in through its own page, so the field just tells the user who is
        // signing in: the display name or, without one, the e-mail address. No password is filled
        // in.
        cell->loginTextField()->setText(name.isEmpty() ? VQX3SettingsHosts::contacts().userEmailAddress() : name);
    } else if (item->credentials().credentialsType() == VQX3XSDConfigurationCredentialsType::Pruk ||
               isConfigurationItemConfiguredWithPrukAndConnected(*item)) {
        // The account comes from the credential cache and not from the item's configuration;
        // without a client or a cache the field is emptied. The password field is left alone.
        const auto cache = mediator ? mediator->credentialCacheForService(QStringLiteral("VornuPrukService")) : nullptr;
        cell->loginTextField()->setText(cache ? cache->account() : QString());
    } else {
        // Login and password are tested separately, so a service with just one of them stored as a
        // string has that one filled in.
        if (std::dynamic_pointer_cast<VQXLXSDConfigItemString>(item->vqxlConfig())) {
            cell->loginTextField()->setText(item->vqxlConfig()->value().toString());
        }
        if (std::dynamic_pointer_cast<VQXLXSDConfigItemString>(item->credentials().vqxlPasswordConfig())) {
            cell->passwordTextField()->setText(item->credentials().vqxlPasswordConfig()->value().toString());
        }
    }
    // Accessibility.
    if (!item->labelAccessibilityDescription().isEmpty()) {
        cell->loginLabelTextField()->setObjectName(item->labelAccessibilityDescription());
    }
    if (!item->credentials().passwordLabelAccessibilityDescription().isEmpty()) {
        cell->passwordLabelTextField()->setObjectName(item->credentials().passwordLabelAccessibilityDescription());
    }
    cell->loginLabelTextField()->setAccessibleName(cell->loginLabelTextField()->text());
    // The title is put in front of the field's label, since several sign-in rows can be on one
    // screen and their labels alone would sound the same.
    cell->loginTextField()->setAccessibleName(item->title() + QLatin1Char(' ') + cell->loginLabelTextField()->text());
    cell->passwordLabelTextField()->setAccessibleName(cell->passwordLabelTextField()->text());
    cell->passwordTextField()->setAccessibleName(item->title() + QLatin1Char(' ') +
                                                 cell->passwordLabelTextField()->text());
    cell->connectButton()->setAccessibleName(cell->connectButton()->buttonTitle());
    // Typing goes to the item, which marks the credentials changed and tells the pane.
    for (QLineEdit* field : {cell->loginTextField(), cell->passwordTextField()}) {
        connectEditing(field, item);
    }
    return cell;
}

// Works out what the cell's connect button will do and gives it to the cell with the state. The
// handler is built in layers: first the mediator's answer to the pending challenge, then
// optionally the portal's recovery around it, then for OAuth a request to authenticate that runs
// the earlier layers on success. The order is fixed by this nesting.
void VQX3ConfigurationRightSettingDataSource::configureCredentialsCell(VQX3CellWithCredentials& cell,
                                                                       const ItemPtr& item, bool answerPortalFailure) {
    const auto challenge = challengeForConfigurationItem(*item);
    const auto c = client();
    const auto mediator = c ? c->credentialMediator() : nullptr;
    VQX3CellWithCredentials::CompletionHandler handler;
    // If the challenge, the mediator or the cache is missing, the handler stays empty, and the
    // cell is configured without an answer.
    if (challenge && mediator && challenge->credentialCache()) {
        const auto handlers = mediator->credentialChallengeCompletionHandlers();
        // Looked up by service name; an unknown service yields an empty function, which the
        // condition treats as false. The lambda keeps its own copy, so it does not depend on the
        // mediator's table later.
        if (const auto found = handlers.value(challenge->credentialCache()->service())) {
            handler = [found](int result, const QString& user, const QString& password) {
                found(result, user, password);
            };
        }
    }
    const auto portal =
        mediator ? mediator->credentialCacheForService(QStringLiteral("VornuUnifiedPortalService")) : nullptr;
    // The portal's extra step is added when the caller asks for it and the row belongs to the
    // portal's own service.
    if (answerPortalFailure && portal && portal->service() == serviceNameForConfigurationItem(*item)) {
        std::weak_ptr<VQXLCredentialCache> weakPortal = portal;
        // The earlier handler is moved into the capture before the new one is assigned, so the new
        // handler wraps the old and does not call itself. It may be empty and is tested before the
        // call.
        handler = [weakPortal, pending = std::move(handler)](int result, const QString& user, const QString& password) {
            // The error is read when the user answers, not when the row is built, so an error that
            // has since changed does not trigger the recovery.
            if (VQX3SettingsHosts::portal().unifiedPortalLastErrorCode() == 7) {
                if (const auto cache = weakPortal.lock()) {
                    // Account and password are replaced in a copy of the cache's full contents, so
                    // its other entries survive the update.
                    QVariantMap dump = cache->dump();
                    dump.insert(VQXLCredentialCacheDumpAccountKey, user);
                    dump.insert(VQXLCredentialCacheDumpPasswordKey, QVariant::fromValue(VQXLPasswordString(password)));
                    cache->updateFromDump(dump);
                    // Saved before the download is requested below, so that the portal can find
                    // the new credentials.
                    cache->save();
                }
                VQX3SettingsHosts::portal().retrieveUnifiedPortalResources();
            }
            if (pending) {
                pending(result, user, password);
            }
        };
    }
    // OAuth needs an earlier handler to report to; without one no authentication is started.
    if (item->credentials().credentialsType() == VQX3XSDConfigurationCredentialsType::OAuth && handler) {
        std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
        QPointer<VQX3CellWithCredentials> guard = &cell;
        // Captures the previous handler by copy before the assignment takes place. The login and
        // password passed by the cell are unused, because the authentication supplies its own.
        handler = [weak, guard, challenge, handler](int, const QString&, const QString&) {
            // A test that the pane still exists; no member of it is needed here.
            if (!weak.lock()) {
                return;
            }
            VQX3SettingsHosts::application().requestOAuthAuthentication(
                challenge, [guard, handler](int result, const QString& user, const QString& password) {
                    // A result other than 0 ends the attempt: the challenge stays unanswered and
                    // just the connecting popup is taken down. The cell may have been destroyed
                    // during the authentication, hence the guard.
                    if (result != 0) {
                        if (guard) {
                            guard->displayConnectingPopup(false);
                        }
                        return;
                    }
                    handler(0, user, password);
                });
        };
    }
    // Without a challenge or its cache the answer is false, so the cell insists on a password.
    const bool allowEmpty =
        challenge && challenge->credentialCache() && challenge->credentialCache()->isEmptyPasswordAllowed();
    cell.configureWithState(credentialsStateForConfigurationItem(*item), item->credentials().credentialsType(),
                            allowEmpty, std::move(handler));
}
