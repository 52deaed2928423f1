#pragma once

#include <QList>
#include <QString>

#include <memory>

class KXCallCreationInfo;
class KXLineAppearance;
class VQX3CallSessionManager;
class VQX3LineAppearanceGroup;

// The bridged line appearances of the user's call service, grouped by line owner: the
// group new calls go out on, the free line of a group, and the call-creation data of a
// call made as the line's owner. The call session manager derives from it.
class VQX3CallLineAppearances {
public:
    static constexpr qint64 NoFreeLineId = 9223372036854775807LL;

    QList<std::shared_ptr<VQX3LineAppearanceGroup>> bridgedLineAppearanceGroups() const;
    std::shared_ptr<VQX3LineAppearanceGroup> activeLineAppearanceGroup() const;
    void setActiveLineAppearanceGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group);
    std::shared_ptr<VQX3LineAppearanceGroup> lineAppearanceGroupWithOwner(const QString& owner) const;
    // Kept in the local preferences ("callAsBLAExtension", "autoRevertToDefaultLineAppearance").
    bool autoRevertToDefaultLineAppearance() const;
    void setAutoRevertToDefaultLineAppearance(bool value);
    qint64 nextAvailableLineIDForLineOwner(const QString& owner) const;
    std::shared_ptr<KXLineAppearance>
    freeLineAppearanceInGroup(const std::shared_ptr<VQX3LineAppearanceGroup>& group) const;
    std::shared_ptr<KXCallCreationInfo>
    callCreationInfoWithLineAppearanceDataAndBaseCallInfo(const std::shared_ptr<KXCallCreationInfo>& base);
    // The number part of an owner address, for the line-appearance comparisons.
    static QString normalizedOwnerNumber(const QString& address);
    // The call features came or went: the active group is announced again.
    void callFeatureManagerDidChangeServiceAvailabilityNotification();

protected:
    VQX3CallLineAppearances() = default;
    ~VQX3CallLineAppearances() = default;

private:
    const VQX3CallSessionManager& manager() const;
};
