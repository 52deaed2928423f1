#include "VQX3CallLineAppearances.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXLineAppearance.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"

#include <algorithm>

namespace {
std::shared_ptr<VQX3Config> lineAppearancePreferences(const VQX3CallSessionManager& manager) {
    auto factory = manager.configFactory();
    return factory ? factory->currentConfig() : nullptr;
}
} // namespace

const VQX3CallSessionManager& VQX3CallLineAppearances::manager() const {
    return static_cast<const VQX3CallSessionManager&>(*this);
}

QString VQX3CallLineAppearances::normalizedOwnerNumber(const QString& address) {
    QString user = VQX3CallIdentity::ownerUserPart(address);
    QString digits;
    bool onlyDialable = true;
    for (const QChar c : std::as_const(user)) {
        if (c.isDigit()) {
            digits.append(c);
        } else if (c == QLatin1Char('+') || c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
                   c == QLatin1Char('-') || c == QLatin1Char('.')) {
            continue;
        } else {
            onlyDialable = false;
        }
    }
    // A number written with separators compares by its digits; any other user part
    // compares as it stands (without case).
    return onlyDialable && !digits.isEmpty() ? digits : user;
}

QList<std::shared_ptr<VQX3LineAppearanceGroup>> VQX3CallLineAppearances::bridgedLineAppearanceGroups() const {
    QList<std::shared_ptr<VQX3LineAppearanceGroup>> groups;
    const auto user = manager().user();
    auto service = user ? user->callService() : nullptr;
    if (!service) {
        return groups;
    }
    for (const auto& appearance : service->lineAppearances()) {
        if (!appearance->isBridged()) {
            continue;
        }
        const QString owner = normalizedOwnerNumber(appearance->lineOwnerAddress());
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return normalizedOwnerNumber(group->lineOwnerAddress()) == owner;
        });
        if (found == groups.end()) {
            groups.append(std::make_shared<VQX3LineAppearanceGroup>(appearance->lineOwnerAddress()));
            found = groups.end() - 1;
        }
        (*found)->addLineAppearance(appearance);
    }
    return groups;
}

std::shared_ptr<VQX3LineAppearanceGroup>
VQX3CallLineAppearances::lineAppearanceGroupWithOwner(const QString& owner) const {
    if (owner.trimmed().isEmpty()) {
        return nullptr;
    }
    const QString wanted = normalizedOwnerNumber(owner);
    for (const auto& group : bridgedLineAppearanceGroups()) {
        if (normalizedOwnerNumber(group->lineOwnerAddress()) == wanted) {
            return group;
        }
    }
    return nullptr;
}

std::shared_ptr<VQX3LineAppearanceGroup> VQX3CallLineAppearances::activeLineAppearanceGroup() const {
    auto preferences = lineAppearancePreferences(manager());
    return preferences ? lineAppearanceGroupWithOwner(preferences->calls().callAsBLAExtension()) : nullptr;
}

void VQX3CallLineAppearances::setActiveLineAppearanceGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) {
    auto preferences = lineAppearancePreferences(manager());
    if (!preferences) {
        return;
    }
    const QString current = preferences->calls().callAsBLAExtension();
    const QString owner = group ? group->lineOwnerAddress() : QString();
    // An unset choice never equals a group: clearing it again still saves and tells.
    if (!current.isEmpty() && !owner.isEmpty() && normalizedOwnerNumber(owner) == normalizedOwnerNumber(current)) {
        return;
    }
    preferences->calls().setCallAsBLAExtension(owner);
    preferences->save();
    NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification);
}

bool VQX3CallLineAppearances::autoRevertToDefaultLineAppearance() const {
    auto preferences = lineAppearancePreferences(manager());
    return preferences && preferences->calls().autoRevertToDefaultLineAppearance();
}

void VQX3CallLineAppearances::setAutoRevertToDefaultLineAppearance(bool value) {
    auto preferences = lineAppearancePreferences(manager());
    if (!preferences || preferences->calls().autoRevertToDefaultLineAppearance() == value) {
        return;
    }
    preferences->calls().setAutoRevertToDefaultLineAppearance(value);
    preferences->save();
    NotificationCenter::defaultCenter().post(
        VQX3CallSessionManagerDidChangeAutoRevertToDefaultLineAppearanceGroupNotification);
}

qint64 VQX3CallLineAppearances::nextAvailableLineIDForLineOwner(const QString& owner) const {
    const QString number = normalizedOwnerNumber(owner);
    const auto user = manager().user();
    auto service = user ? user->callService() : nullptr;
    if (!service || number.isEmpty()) {
        return NoFreeLineId;
    }
    const auto sessions = manager().sortedCallSessions();
    for (const auto& appearance : service->lineAppearances()) {
        if (appearance->lineOwnerAddress().isEmpty() ||
            normalizedOwnerNumber(appearance->lineOwnerAddress()) != number) {
            continue;
        }
        const bool busy = std::any_of(sessions.begin(), sessions.end(), [&](const auto& session) {
            return normalizedOwnerNumber(session->identity().lineAppearanceOwnerAddress()) == number &&
                   session->identity().lineAppearanceId() == appearance->lineId();
        });
        if (!busy) {
            return appearance->lineId();
        }
    }
    return NoFreeLineId;
}

std::shared_ptr<KXLineAppearance>
VQX3CallLineAppearances::freeLineAppearanceInGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) const {
    if (!group) {
        return nullptr;
    }
    const auto sessions = manager().sortedCallSessions();
    for (const auto& appearance : group->lineAppearances()) {
        const QString number = normalizedOwnerNumber(appearance->lineOwnerAddress());
        const bool busy = std::any_of(sessions.begin(), sessions.end(), [&](const auto& session) {
            return session->identity().lineAppearanceId() == appearance->lineId() &&
                   normalizedOwnerNumber(session->identity().lineAppearanceOwnerAddress()) == number;
        });
        if (!busy) {
            return appearance;
        }
    }
    return nullptr;
}

std::shared_ptr<KXCallCreationInfo> VQX3CallLineAppearances::callCreationInfoWithLineAppearanceDataAndBaseCallInfo(
    const std::shared_ptr<KXCallCreationInfo>& base) {
    auto group = activeLineAppearanceGroup();
    if (!group || group->lineAppearances().isEmpty()) {
        return base;
    }
    VQX3Log::debug("[%@] Calling as someone else using BLA with owner address '%@'. { Called from: %@ }",
                   VQX3CallSessionManager::ClassName, group->lineOwnerAddress(), VQX3CallSessionManager::ClassName);
    auto appearance = freeLineAppearanceInGroup(group);
    if (appearance) {
        VQX3Log::debug("[%@] Using free BLA with id '%lu' for owner '%@'. { Called from: %@ }",
                       VQX3CallSessionManager::ClassName, appearance->lineId(), appearance->lineOwnerAddress(),
                       VQX3CallSessionManager::ClassName);
    } else {
        appearance = group->lineAppearances().first();
        VQX3Log::debug("[%@] No free BLA found for line owner '%@'. Using the first one with id '%lu'. Expecting error "
                       "that this line is taken.. { Called from: %@ }",
                       VQX3CallSessionManager::ClassName, appearance->lineOwnerAddress(), appearance->lineId(),
                       VQX3CallSessionManager::ClassName);
    }
    if (base) {
        base->setLineAppearanceId(appearance->lineId());
        base->setLineAppearanceOwner(appearance->lineOwnerAddress());
        return base;
    }
    return std::make_shared<KXCallCreationInfo>(appearance->lineId(), appearance->lineOwnerAddress());
}

void VQX3CallLineAppearances::callFeatureManagerDidChangeServiceAvailabilityNotification() {
    if (activeLineAppearanceGroup()) {
        NotificationCenter::defaultCenter().post(VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification);
    }
}
