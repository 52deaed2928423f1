/*
 * Provides one row of a follower list: a person with a choice between Allow and Block. A selection
 * goes through itemSelected to choose, which lets one change run at a time and passes it to the
 * handler given at creation. Success locks the row under a "moved" title; failure shows an alert
 * whose retry button repeats the selection. The title and style shown depend on the locked title
 * first and on the selected index second.
 */
#include "VQX3ConfigurationItemWatcher.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Configuration/VQX3XSDConfigurationSelectionItem.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Support/VQX3CustomComboBoxDelegate.h"

std::shared_ptr<VQX3ConfigurationItemWatcher>
VQX3ConfigurationItemWatcher::itemFromWatcher(const KXPresenceWatcherPtr& watcher, ChangeHandler handler) {
    auto item = std::make_shared<VQX3ConfigurationItemWatcher>();
    item->m_watcher = watcher;
    item->m_changeHandler = std::move(handler);
    item->setTitle(watcher ? watcher->displayName() : QString());
    item->setItemType(TypePopUpButton);
    auto allow = std::make_shared<VQX3XSDConfigurationSelectionItem>();
    allow->setTitleKey(VQX3LocalizedString("VQX3Presence.title.allow", "Allow"));
    allow->setValue(1);
    auto block = std::make_shared<VQX3XSDConfigurationSelectionItem>();
    block->setTitleKey(VQX3LocalizedString("VQX3Presence.title.block", "Block"));
    block->setValue(0);
    // The order matters: selectedIndex() and the title methods take 0 as Allow and 1 as Block.
    item->setSelectionItems({allow, block});
    return item;
}

void VQX3ConfigurationItemWatcher::setupAsAllowed(bool allowed) {
    setForceLock(true);
    // A non-null locked title is also the sign that the row has been answered, which choose()
    // checks. The row's value stays unchanged, and nothing here unlocks it; a reload builds new
    // rows.
    m_lockedTitle = allowed ? VQX3LocalizedString("VQX3Presence.title.moved_allow", "Moved to Allow List")
                            : VQX3LocalizedString("VQX3Presence.title.moved_block", "Moved to Block List");
}

void VQX3ConfigurationItemWatcher::itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
    if (!item) {
        return;
    }
    const QVariant represented = item->representedObject();
    bool allow = represented.toBool();
    // The menu entry carries either a plain boolean or a selection item. For the latter the value
    // decides: 1 allows, while 0 or no value blocks.
    if (represented.canConvert<std::shared_ptr<VQX3XSDConfigurationSelectionItem>>()) {
        const auto selection = represented.value<std::shared_ptr<VQX3XSDConfigurationSelectionItem>>();
        allow = selection && selection->value().value_or(0) != 0;
    }
    choose(allow, item);
}

void VQX3ConfigurationItemWatcher::choose(bool allow, const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
    if (m_processing || !m_lockedTitle.isNull()) {
        return; // a change under way, or a row already answered
    }
    // A pending row has an invalid value, which toBool() would read as false; without the validity
    // test, choosing Block there would look like no change and be ignored.
    if (value().isValid() && value().toBool() == allow) {
        return;
    }
    if (!m_changeHandler) {
        return;
    }
    // Set before the handler runs, because the handler may answer at once, for instance when there
    // is no connection. Set afterwards, the flag would stay on and the row would refuse every
    // later choice.
    m_processing = true;
    std::weak_ptr<VQX3ConfigurationItemWatcher> weak =
        std::static_pointer_cast<VQX3ConfigurationItemWatcher>(shared_from_this());
    // The row is held weakly, since a reload may replace it before the answer comes.
    m_changeHandler(allow, [weak, allow, item](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Cleared before the alert is shown, so that its retry gets past the check in choose().
        self->m_processing = false;
        if (error) {
            self->showErrorForItem(item);
        } else {
            self->setupAsAllowed(allow);
        }
    });
}

void VQX3ConfigurationItemWatcher::showErrorForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
    std::weak_ptr<VQX3ConfigurationItemWatcher> weak =
        std::static_pointer_cast<VQX3ConfigurationItemWatcher>(shared_from_this());
    VQX3AlertService::shared().showAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3Presence.title.status_change_failed",
                            "The following status could not be changed at this time."),
        QStringList{VQX3LocalizedString("VQX3RemoteControlTryAgainButtonTitle", "TRY AGAIN"),
                    VQX3LocalizedString("VQX3ApplicationSharing.button.cancel", "CANCEL")},
        QStringLiteral("VQX3ConfigurationWindowIdentifier"), QStringLiteral("alert-error-emblem"),
        [weak, item](qint64 index) {
            // Index 0 is the first button, TRY AGAIN. The same menu entry is selected again, so
            // the retry passes all the checks of a fresh choice.
            if (index != 0) {
                return;
            }
            if (auto self = weak.lock()) {
                self->itemSelected(item);
            }
        });
}

qint64 VQX3ConfigurationItemWatcher::selectedIndex() const {
    if (!value().isValid()) {
        return -1;
    }
    // Value 1 gives index 0 (Allow), value 0 gives index 1 (Block), and a pending row gives -1
    // above, which the title methods show as pending.
    return value().toBool() ? 0 : 1;
}

VQX3ConfigurationItemWatcher::TitleStyle VQX3ConfigurationItemWatcher::titleStyle(const QString& lockedTitle,
                                                                                  qint64 index) {
    // The locked title comes before the index here and in selectedTitleForItem, so text and style
    // agree: an answered row is faded and slanted whatever its index.
    if (!lockedTitle.isNull()) {
        return {QStringLiteral("VQX3BlueGray"), 0.4, true};
    }
    if (index == 0 || index == 1) {
        return {QStringLiteral("VQX3BlueGray"), 1.0, false};
    }
    // Any other index, such as -1, is a request still open and stands out in its own colour.
    return {QStringLiteral("VQX3MidOrange"), 1.0, true};
}

std::optional<QString>
VQX3ConfigurationItemWatcher::selectedTitleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>&, qint64 index) {
    if (!m_lockedTitle.isNull()) {
        return m_lockedTitle;
    }
    if (index == 0) {
        return VQX3LocalizedString("VQX3Presence.title.allowed", "Allowed");
    }
    if (index == 1) {
        return VQX3LocalizedString("VQX3Presence.title.blocked", "Blocked");
    }
    return VQX3LocalizedString("VQX3Presence.title.pending", "Pending");
}

std::optional<VQX3CustomComboBoxTitleStyle>
VQX3ConfigurationItemWatcher::selectedTitleStyleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>&,
                                                        qint64 index) {
    const TitleStyle style = titleStyle(m_lockedTitle, index);
    return VQX3CustomComboBoxTitleStyle{style.colorKey, style.opacity, style.oblique,
                                        Qt::AlignRight | Qt::AlignVCenter};
}
