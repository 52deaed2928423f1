#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXAutodial;
class KXBusyIndicator;
class KXCallFeatureService;
class KXFeatureStatusParameters;
class VQX3CallFeatureItemViewDelegate;
class VQX3CallFeatureManager;

// The model of one row of the feature panel: an autodial button, a busy lamp, a hunt-
// group busy position, or one of the pickup, unpark and callback features of the own
// line. It says what the row shows (title, number, state text with its colour and
// image, tooltip) and which actions it offers, carries the actions out through the
// call-feature manager and the SDK service, and tells its row when its state changes.
// Colours and images are named by their theme key and image name.
class VQX3CallFeatureItem : public std::enable_shared_from_this<VQX3CallFeatureItem> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeatureItem");
    using Completion = std::function<void(const std::optional<Error>& error)>;

    // Each item acts through the given manager (the signed-in user's, held weakly).
    // 8 unpark, 9 automatic callback, 11 pickup, 12 extended pickup, 16 directed
    // pickup; nothing for any other type.
    static std::shared_ptr<VQX3CallFeatureItem>
    callFeatureItemWithType(const std::shared_ptr<VQX3CallFeatureManager>& manager, qint64 featureType);
    static std::shared_ptr<VQX3CallFeatureItem>
    autodialCallFeatureItem(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                            const std::shared_ptr<KXAutodial>& autodial);
    static std::shared_ptr<VQX3CallFeatureItem>
    busyIndicatorCallFeatureItem(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                 const std::shared_ptr<KXBusyIndicator>& indicator);
    static std::shared_ptr<VQX3CallFeatureItem>
    huntGroupsCallFeatureItem(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                              const std::shared_ptr<KXFeatureStatusParameters>& parameters);

    virtual ~VQX3CallFeatureItem() = default;

    virtual bool isTitleEditable() const { return false; }
    virtual bool isNumberStringEditable() const { return false; }
    virtual bool isCallCapabilityAllowed() const { return false; }
    virtual bool isCallPickUpCapabilityAllowed() const { return false; }
    virtual bool isStateCapabilityAllowed() const { return false; }
    virtual bool isAutomaticCallbackEnabled() const { return false; }
    virtual qint64 featureType() const { return m_featureType; }
    virtual QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    virtual QString numberString() const { return m_numberString; }
    void setNumberString(const QString& number) { m_numberString = number; }
    virtual QString stateTitle() const { return m_stateTitle; }
    void setStateTitle(const QString& text) { m_stateTitle = text; }
    // The theme key of the state text's colour; empty for none.
    virtual QString stateTitleColor() const { return m_stateTitleColor; }
    void setStateTitleColor(const QString& key) { m_stateTitleColor = key; }
    // The name of the status image; empty for none.
    virtual QString stateImage() const { return m_stateImage; }
    void setStateImage(const QString& name) { m_stateImage = name; }
    virtual QString titleForEditSheet() const { return m_titleForEditSheet; }
    void setTitleForEditSheet(const QString& title) { m_titleForEditSheet = title; }
    virtual std::optional<int> labelCharactersLimit() const { return m_labelCharactersLimit; }
    void setLabelCharactersLimit(std::optional<int> limit) { m_labelCharactersLimit = limit; }
    virtual QString tooltipText() const { return QString(); }

    std::shared_ptr<VQX3CallFeatureItemViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VQX3CallFeatureItemViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // The actions; the row calls each only for the items that offer it. Every
    // completion given is called exactly once, except where an item says otherwise.
    virtual void updateFeatureItemWithTitle(const QString& title, const QString& numberString, Completion completion);
    virtual void pickupCall();
    virtual void pickupCallWithExtension(const QString& extension, Completion completion);
    virtual void unparkCallAtExtension(const QString& extension, Completion completion);
    virtual void automaticCallbackAction();
    virtual void huntGroupChangeStatusOnCompletion(std::function<void(bool success)> completion);

    // The manager the item was made for (nullptr once it has gone).
    std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() const { return m_manager.lock(); }
    // Its feature service; without one, completion (if any) gets the no-service error.
    std::shared_ptr<KXCallFeatureService> callFeatureServiceOrFail(const Completion& completion) const;
    // updateFeatureState to the row.
    void tellDelegateToUpdate();

protected:
    explicit VQX3CallFeatureItem(qint64 featureType) : m_featureType(featureType) {}
    // Registers the item's notification; the token goes with the item.
    void observe(const QString& name, std::function<void(VQX3CallFeatureItem&, const Notification&)> reaction,
                 const QVariant& objectFilter = QVariant());
    void notImplemented(const QString& operation) const;
    static Error notOfferedError();

    qint64 m_featureType = 0;

private:
    static std::shared_ptr<VQX3CallFeatureItem> madeFor(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                                        std::shared_ptr<VQX3CallFeatureItem> item);
    std::weak_ptr<VQX3CallFeatureManager> m_manager;
    QString m_title;
    QString m_numberString;
    QString m_stateTitle;
    QString m_stateTitleColor;
    QString m_stateImage;
    QString m_titleForEditSheet;
    std::optional<int> m_labelCharactersLimit;
    std::weak_ptr<VQX3CallFeatureItemViewDelegate> m_delegate;
    ObserverToken m_token;
};
