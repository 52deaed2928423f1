/*
 * Turns the stored list of phones into settings rows and menu entries, and writes edits back. A
 * reload runs in a fixed order: stored records fill the working list, the label choices are merged
 * from it, rows are built from both, and the active number is then matched to a row. Edits arrive
 * through the row delegate methods and touch just the working list until a save stores it and
 * reloads. Rows and working list are tied by position alone, so code that adds or removes an entry
 * must change both at the same place.
 */
#include "VQX3OtherPhonesProvider.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3AlertService.h"

#include <QVariantMap>

QString VQX3OtherPhone::description() const {
    return cocoaFormat(QStringLiteral("{ phone: %@, label: %@}"), phone, label);
}

namespace {

// Posted by the client delegate after every sign-in.
const QString ClientDidLoginNotification = QStringLiteral("VQXLClientDidLoginNotification");

// These are the keys that get stored, not the texts shown. They open the label list, so index 1
// there stands for Mobile in any language.
const QStringList& builtInLabels() {
    static const QStringList labels{QStringLiteral("Home"), QStringLiteral("Mobile"), QStringLiteral("Other")};
    return labels;
}

// A custom label has no translation and comes back unchanged, so the shown text and the stored key
// differ only for the three built-in keys.
QString displayTextForLabel(const QString& key) {
    if (key == QLatin1String("Home")) {
        return VQX3LocalizedString("VQX3KXEndpointLabelType.home", "Home");
    }
    if (key == QLatin1String("Mobile")) {
        return VQX3LocalizedString("VQX3KXEndpointLabelType.mobile", "Mobile");
    }
    if (key == QLatin1String("Other")) {
        return VQX3LocalizedString("VQX3KXEndpointLabelType.other", "Other");
    }
    return key;
}

// Only space characters are dropped, and from a copy. A number of three spaces is blank, while "12
// 34" is kept and stored with its space.
bool blankNumber(const QString& phone) { return phone.isNull() || QString(phone).remove(QLatin1Char(' ')).isEmpty(); }

} // namespace

VQX3OtherPhonesProvider::VQX3OtherPhonesProvider(VQX3CallsSession* session) : m_session(session) {}

// The first load happens here and not in the constructor, because building rows calls
// shared_from_this(), which needs a shared_ptr that already owns the object. The observers get a
// weak pointer so that their registration does not keep the provider alive.
std::shared_ptr<VQX3OtherPhonesProvider> VQX3OtherPhonesProvider::make(VQX3CallsSession& session) {
    auto provider = std::make_shared<VQX3OtherPhonesProvider>(&session);
    std::weak_ptr<VQX3OtherPhonesProvider> weak = provider;
    auto& center = NotificationCenter::defaultCenter();
    provider->m_observers.push_back(center.addObserver(
        ClientDidLoginNotification, guardedObserver(weak, &VQX3OtherPhonesProvider::reloadCurrentPhones)));
    provider->m_observers.push_back(
        center.addObserver(VQX3OtherPhoneNumberDidChangeNotification,
                           guardedObserver(weak, &VQX3OtherPhonesProvider::refreshActivatedPhone)));
    provider->m_observers.push_back(center.addObserver(VQX3OtherPhoneManagerShouldShowReminderNotification,
                                                       guardedObserver(weak, &VQX3OtherPhonesProvider::showReminder)));
    provider->reloadCurrentPhones();
    return provider;
}

// A missing link anywhere in the chain gives a null string, the same answer as when the mode is
// off. After sessionEnded() the next refresh therefore deactivates the rows.
QString VQX3OtherPhonesProvider::activeOtherPhoneNumber() const {
    auto connection = m_session ? m_session->connectionManager() : nullptr;
    auto manager = connection ? connection->otherPhoneManager() : nullptr;
    return manager ? manager->currentOtherPhoneNumber() : QString();
}

// Replaces the working list, so unsaved edits are lost. A record that lacks a key yields a null
// string for that field. The labels come second because they are gathered from the new list.
void VQX3OtherPhonesProvider::loadSharedInstances() {
    QList<VQX3OtherPhone> phones;
    for (const QVariant& entry : VQX3OtherPhoneDefaults::otherPhones()) {
        const QVariantMap record = entry.toMap();
        phones << VQX3OtherPhone{record.value(QStringLiteral("label")).toString(),
                                 record.value(QStringLiteral("phone")).toString()};
    }
    workingList() = phones;
    loadSharedLabels();
}

// Merges in order: built-in keys, labels of the loaded phones, then what the list held before.
// With a phone labelled Lab and an earlier custom label Desk, the result is Home, Mobile, Other,
// Lab, Desk. The old entries go last so that custom labels no phone uses yet survive a reload.
void VQX3OtherPhonesProvider::loadSharedLabels() {
    QStringList labels = builtInLabels();
    for (const auto& phone : workingList()) {
        if (!phone.label.isEmpty() && !labels.contains(phone.label)) {
            labels << phone.label;
        }
    }
    for (const auto& label : labelList()) {
        if (!labels.contains(label)) {
            labels << label;
        }
    }
    labelList() = labels;
}

QStringList VQX3OtherPhonesProvider::otherPhonesLabels() const {
    QStringList display;
    for (const auto& key : m_labelList) {
        const QString text = displayTextForLabel(key);
        if (!display.contains(text)) {
            display << text;
        }
    }
    return display;
}

// Blank rows are dropped before the sign-in check, so they disappear even when nothing can be
// stored. On success the reload replaces the row objects, and pointers to the earlier rows no
// longer refer to what is shown.
bool VQX3OtherPhonesProvider::saveCurrentPhones() {
    auto& phones = workingList();
    phones.removeIf([](const VQX3OtherPhone& phone) { return blankNumber(phone.phone); });
    if (VQX3UserDefaultsUtil::currentUserId().isNull()) {
        // Nothing can be stored, and reloading would bring the stored list back over
        // the user's edits: they stay in the working list until a save can store them.
        VQX3Log::error("[%@] Other phones not saved: nobody is signed in", ClassName);
        VQX3AlertService::shared().showAlertWithTitle(
            QString(), VQX3LocalizedString("VQX3OtherPhonesNotSavedMessage",
                                           "Your other phones could not be saved because you are not signed in. "
                                           "They are kept until you sign in and save them again."));
        // Rebuilds the rows from the working list without loading, since the blank entries just
        // removed would otherwise leave rows and list out of step.
        setupOtherPhones();
        refreshActivatedPhone();
        return false;
    }
    QVariantList records;
    for (const VQX3OtherPhone& phone : phones) {
        records << QVariantMap{{QStringLiteral("phone"), phone.phone}, {QStringLiteral("label"), phone.label}};
    }
    VQX3OtherPhoneDefaults::saveOtherPhones(records);
    reloadCurrentPhones();
    return true;
}

bool VQX3OtherPhonesProvider::allowOtherPhones(VQX3CallsSession& session) {
    auto client = session.client();
    auto connection = session.connectionManager();
    if (!client || client->state() != VQXLClientState::SignedIn || !connection || connection->username().isEmpty()) {
        return false;
    }
    const auto& settings = session.callEngineSettings();
    if (!settings.configurationValue(QStringLiteral("sipConfiguration.sipEnabled")).toBool()) {
        return false;
    }
    // A missing or null preference counts as allowed; only a value that is present and false turns
    // other phones off.
    const QVariant mode = settings.configurationValue(QStringLiteral("userPreferences.otherPhoneMode"));
    if (mode.isValid() && !mode.isNull() && !mode.toBool()) {
        return false;
    }
    return !settings.isMirrowelEnabled();
}

void VQX3OtherPhonesProvider::reloadCurrentPhones() {
    loadSharedInstances();
    setupOtherPhones();
    refreshActivatedPhone();
}

std::shared_ptr<VQX3ConfigurationItemTelecommuter> VQX3OtherPhonesProvider::itemWithPhone(const VQX3OtherPhone& phone,
                                                                                          const QStringList& labels) {
    auto item = VQX3ConfigurationItemTelecommuter::itemWithLabel(displayTextForLabel(phone.label), phone.phone, labels);
    auto self = std::static_pointer_cast<VQX3OtherPhonesProvider>(shared_from_this());
    item->setTcDelegate(std::static_pointer_cast<VQX3ConfigurationItemTelecommuterDelegate>(self));
    return item;
}

// Menu and rows share the same item objects, so activating or marking a row shows in the menu too.
// New items start without an activation from here, which is why callers follow up with
// refreshActivatedPhone().
void VQX3OtherPhonesProvider::setupOtherPhones() {
    const QStringList labels = otherPhonesLabels();
    QList<std::shared_ptr<VQX3ConfigurationItemTelecommuter>> menu;
    QList<std::shared_ptr<VQX3XSDConfigurationItem>> rows;
    for (const auto& phone : workingList()) {
        auto item = itemWithPhone(phone, labels);
        item->setInvalid(!m_lastInvalidPhone.isNull() && phone.phone == m_lastInvalidPhone);
        menu << item;
        rows << item;
    }
    // The refused number outlives one rebuild only: this pass marks its entries, and the next one
    // builds them unmarked.
    m_lastInvalidPhone = QString();
    if (!menu.isEmpty()) {
        menu.last()->setShouldShowBottomLine(true);
    }
    m_menuItems = menu;
    setSubitems(rows);
}

// At most one row ends up activated, even if two entries hold the same number. With no match,
// active is null and each phone row is switched off.
void VQX3OtherPhonesProvider::refreshActivatedPhone() {
    const auto active = entryForActiveNumber(activeOtherPhoneNumber());
    for (const auto& row : subitems()) {
        if (auto item = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(row)) {
            item->setActivated(item == active);
        }
    }
    tellUpdated();
}

std::shared_ptr<VQX3ConfigurationItemTelecommuter>
VQX3OtherPhonesProvider::entryForActiveNumber(const QString& number) const {
    if (number.isNull()) {
        return nullptr;
    }
    for (const auto& row : subitems()) {
        auto item = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(row);
        // Qt treats a null and an empty string as equal, so the null check keeps an unfilled row
        // from matching an active number that is empty. An edited or removed row is dirty and
        // cannot stand for the number in use.
        if (item && !item->phone().isNull() && !item->isDirty() && item->phone() == number) {
            return item;
        }
    }
    return nullptr;
}

// The line belongs to the second-to-last row: with four rows, index 2 gets it and the others lose
// it. With a single row the target is -1 and no row has the line.
void VQX3OtherPhonesProvider::setupBottomLine() {
    const auto rows = subitems();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (auto item = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(rows.at(i))) {
            item->setShouldShowBottomLine(i == rows.size() - 2);
        }
    }
}

// Marks the present rows at once and remembers the number, so that the mark also carries over into
// the next rebuild.
void VQX3OtherPhonesProvider::markPhoneAsInvalid(const QString& phone) {
    m_lastInvalidPhone = phone;
    for (const auto& row : subitems()) {
        if (auto item = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(row)) {
            item->setInvalid(item->phone() == phone);
        }
    }
    tellUpdated();
}

// Searches the items of the last setupOtherPhones(), as adding or removing a row does not change
// the menu. A number in use that matches no entry also gives null.
std::shared_ptr<VQX3ConfigurationItemTelecommuter> VQX3OtherPhonesProvider::firstActivatedMenuItem() const {
    for (const auto& item : m_menuItems) {
        if (item->isActivated()) {
            return item;
        }
    }
    return nullptr;
}

QString VQX3OtherPhonesProvider::addItemButtonTitle() const {
    return VQX3LocalizedString("VQXConfigurationTC.title.addPhone", "Add Phone");
}

void VQX3OtherPhonesProvider::addNewItem() {
    const VQX3OtherPhone phone{DefaultLabel, QString()};
    workingList().append(phone);
    auto item = itemWithPhone(phone, otherPhonesLabels());
    item->setShouldShowBottomLine(true);
    auto rows = subitems();
    // When items can be added, the new row goes before the last one. With two phones and a
    // trailing row it lands at index 2, the same index the phone has in the working list.
    rows.insert(canAddItem() && !rows.isEmpty() ? rows.size() - 1 : rows.size(), item);
    replaceSubitems(rows);
    setupBottomLine();
    tellUpdated();
}

// Compares addresses, not numbers, because two entries may be equal. A row past the end of the
// working list has no phone behind it and gives -1.
qsizetype VQX3OtherPhonesProvider::indexOfItem(const VQX3ConfigurationItemTelecommuter& item) const {
    const auto rows = subitems();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).get() == &item) {
            return i < workingList().size() ? i : -1;
        }
    }
    return -1;
}

void VQX3OtherPhonesProvider::didChangePhoneForTCItem(VQX3ConfigurationItemTelecommuter& item, const QString& phone) {
    const qsizetype index = indexOfItem(item);
    if (index >= 0) {
        workingList()[index].phone = phone;
    }
}

// The row shows the given text while the working list stores the key at that index, so index 1
// saves Mobile whatever the language. An index outside the label list changes the row alone.
void VQX3OtherPhonesProvider::didChangeLabelForTCItem(VQX3ConfigurationItemTelecommuter& item, const QString& label,
                                                      qint64 labelIndex) {
    item.setValue(labelIndex);
    item.setTitle(label);
    const qsizetype index = indexOfItem(item);
    if (index >= 0 && labelIndex >= 0 && labelIndex < labelList().size()) {
        workingList()[index].label = labelList().at(labelIndex);
    }
}

void VQX3OtherPhonesProvider::addCustomLabelForTCItem(VQX3ConfigurationItemTelecommuter& item) {
    for (const auto& row : subitems()) {
        if (row.get() == &item) {
            m_itemToAddLabel = std::static_pointer_cast<VQX3ConfigurationItemTelecommuter>(row);
        }
    }
    tellUpdated();
    // The sheet goes over the active window, undimmed, and answers through
    // updateFeatureItemWithTitle.
    const auto self = std::static_pointer_cast<VQX3OtherPhonesProvider>(shared_from_this());
    VQX3EditLabelSheet::editLabelForItem(std::static_pointer_cast<VQX3EditLabelDelegate>(self), nullptr);
}

QString VQX3OtherPhonesProvider::titleForEditSheet() const {
    return VQX3LocalizedString("VQXConfigurationTC.title.addCustomLabel", "Add Custom Label:");
}

// The entry is held weakly, so an answer for one that no longer exists is dropped, as is a title
// made only of spaces. Other titles are kept with their spaces.
void VQX3OtherPhonesProvider::updateFeatureItemWithTitle(const QString& title, const QString&) {
    auto item = m_itemToAddLabel.lock();
    if (!item || QString(title).remove(QLatin1Char(' ')).isEmpty()) {
        return;
    }
    const qint64 index = addNewLabel(title);
    didChangeLabelForTCItem(*item, otherPhonesLabels().value(index, title), index);
    tellUpdated();
}

// Shown texts are searched before keys, so typing the translated name of a built-in label reuses
// it instead of adding a twin. With just the three built-in labels, a new Desk is appended and 3
// is returned. The rows receive the longer list before the caller selects that index.
qint64 VQX3OtherPhonesProvider::addNewLabel(const QString& label) {
    const QStringList display = otherPhonesLabels();
    if (const qsizetype index = display.indexOf(label); index >= 0) {
        return index;
    }
    if (const qsizetype index = labelList().indexOf(label); index >= 0) {
        return index;
    }
    labelList().append(label);
    const QStringList labels = otherPhonesLabels();
    for (const auto& row : subitems()) {
        if (auto item = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(row)) {
            item->setupLabels(labels);
        }
    }
    return labels.size() - 1;
}

// The index must be found while the row is still listed, since indexOfItem() looks it up among the
// rows. Removing the row first would leave its phone in the working list and shift the later rows
// against it.
void VQX3OtherPhonesProvider::removeTCItem(VQX3ConfigurationItemTelecommuter& item) {
    item.setDirty(true);
    const qsizetype index = indexOfItem(item);
    if (index >= 0) {
        workingList().removeAt(index);
    }
    auto rows = subitems();
    rows.removeIf([&item](const auto& row) { return row.get() == &item; });
    replaceSubitems(rows);
    setupBottomLine();
    tellUpdated();
}

void VQX3OtherPhonesProvider::tellUpdated() {
    if (auto d = delegate()) {
        d->updatedItems();
    }
}

// Posts one notice for the first activated row and stops; without such a row nothing is posted.
void VQX3OtherPhonesProvider::showReminder() {
    for (const auto& row : subitems()) {
        auto item = std::dynamic_pointer_cast<VQX3ConfigurationItemTelecommuter>(row);
        if (!item || !item->isActivated()) {
            continue;
        }
        NotificationCenter::defaultCenter().post(
            VQX3SharedControlManagerWillShowReminderNotification, QVariant(),
            {{QStringLiteral("title"),
              VQX3LocalizedString("VQX3SharedControlReminderNotificationView.otherPhoneReminderTitle",
                                  "Other phone mode is active")},
             {QStringLiteral("itemLabel"), item->title()},
             {QStringLiteral("itemPhone"), item->phone()},
             {QStringLiteral("description"),
              VQX3LocalizedString("VQX3SharedControlReminderNotificationView.otherPhoneReminderDescription",
                                  "Do you want to switch modes?")},
             {QStringLiteral("image"), QStringLiteral("tc-mode-notification-blue")}});
        return;
    }
}
