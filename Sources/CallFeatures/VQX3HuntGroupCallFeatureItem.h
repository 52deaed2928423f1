#pragma once

#include "VQX3CallFeatureItem.h"

#include "Platform/VornuKexcore/Services/KXFeatureStatus.h"

// The user's busy position in one hunt group: busy (the group skips the user) or
// available, toggled from the row.
class VQX3HuntGroupCallFeatureItem : public VQX3CallFeatureItem {
public:
    static std::shared_ptr<VQX3HuntGroupCallFeatureItem> create(const std::shared_ptr<KXFeatureStatusParameters>& p);
    std::shared_ptr<KXFeatureStatusParameters> underlayingFeature() const { return m_parameters; }
    QString title() const override;
    QString numberString() const override;
    qint64 featureType() const override;
    bool isTitleEditable() const override { return true; }
    bool isStateCapabilityAllowed() const override { return true; }
    QString stateTitle() const override;
    QString stateTitleColor() const override;
    QString stateImage() const override;
    QString titleForEditSheet() const override;
    std::optional<int> labelCharactersLimit() const override { return 255; }
    QString tooltipText() const override;
    bool isBusy() const;
    // A new label for the group's button (the number is not used); the item shows it
    // once the section rebuilds. The completion runs once.
    void updateFeatureItemWithTitle(const QString& title, const QString& numberString, Completion completion) override;
    // Flips the busy position; on success the item flips at once.
    void huntGroupChangeStatusOnCompletion(std::function<void(bool success)> completion) override;

protected:
    explicit VQX3HuntGroupCallFeatureItem(std::shared_ptr<KXFeatureStatusParameters> parameters);

private:
    void setStatus(KXFeatureStatus status);
    std::shared_ptr<KXFeatureStatusParameters> m_parameters;
};
