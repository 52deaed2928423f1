#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/CallFeatures/VQX3CallFeatureItemViewDelegate.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationFeatureRowSpinnerIdentifier =
    QStringLiteral("VQX3AutomationFeatureRowSpinnerIdentifier");
inline const QString VQX3AutomationFeatureRowStateIdentifier =
    QStringLiteral("VQX3AutomationFeatureRowStateIdentifier");
inline const QString VQX3AutomationFeatureRowTitleIdentifier =
    QStringLiteral("VQX3AutomationFeatureRowTitleIdentifier");
inline const QString VQX3AutomationFeatureRowAudioCallButtonIdentifier =
    QStringLiteral("VQX3AutomationFeatureRowAudioCallButtonIdentifier");
inline const QString VQX3AutomationFeatureRowEditButtonIdentifier =
    QStringLiteral("VQX3AutomationFeatureRowEditButtonIdentifier");
inline const QString VQX3AutomationFeatureRowPickupButtonIdentifier =
    QStringLiteral("VQX3AutomationFeatureRowPickupButtonIdentifier");
inline const QString VQX3AutomationFeatureRowVideoCallButtonIdentifier =
    QStringLiteral("VQX3AutomationFeatureRowVideoCallButtonIdentifier");
inline const QString VQX3AutomationFeatureRowIdentifier = QStringLiteral("VQX3AutomationFeatureRowIdentifier");

class QLabel;
class VQX3CallFeaturesSession;
class QStackedWidget;
class VQX3CallFeatureItem;
class VQX3HoverButton;
class VQX3TextLabel;

// One row of a feature section: the item's state image, its title and, at the right,
// either the state text (with a spinner while an update runs), the call and edit
// buttons (while the pointer is over the row) or the pickup button. It carries out
// what the user does with the item and reports failures with in-window alerts.
// The row is a hover view: its hover-begin and hover-end actions run hoverBegan and
// hoverEnded.
class VQX3CallFeatureItemViewController : public VQX3HoverView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeatureItemViewController");
    inline static constexpr int RowHeight = 30;

    // The row calls the item's number through the session's call sessions.
    VQX3CallFeatureItemViewController(std::shared_ptr<VQX3CallFeaturesSession> session,
                                      std::shared_ptr<VQX3CallFeatureItem> item, QWidget* parent = nullptr);
    ~VQX3CallFeatureItemViewController() override;

    std::shared_ptr<VQX3CallFeatureItem> featureItem() const { return m_featureItem; }
    // A fresh model of the same row (the server's list changed); ignored while an
    // update of this row runs, so the running update keeps its row and its result.
    void setFeatureItem(std::shared_ptr<VQX3CallFeatureItem> item);
    bool statusChangeInProgress() const { return m_statusChangeInProgress; }
    bool updateInProgress() const { return m_updateInProgress; }
    bool hover() const { return m_hover; }

    // The item's delegate calls.
    void updateFeatureState();
    void updateCallPickUpFeature(const std::shared_ptr<KXFeatureStatusParameters>& status);

    // Clicks as the section passes them on.
    void featureItemSingleClickAction();
    void featureItemDoubleClickAction();

    void startAudioCall();
    void startVideoCall();
    void editFeature();
    void pickupCall();
    void hoverBegan();
    void hoverEnded();

    // The edit sheet's OK.
    void updateFeatureItemWithTitle(const QString& title, const QString& numberString);

    // The sheet open over the panel for this row, if any.
    QWidget* sheetViewController() const { return m_sheetViewController; }
    QString titleText() const;
    QString stateText() const;
    VQX3HoverButton* audioCallButton() const { return m_audioCallButton; }
    VQX3HoverButton* videoCallButton() const { return m_videoCallButton; }
    VQX3HoverButton* editFeatureButton() const { return m_editFeatureButton; }
    VQX3HoverButton* callPickupButton() const { return m_callPickupButton; }
    QWidget* stateProgressView() const { return m_stateProgressView; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Calls the item's number (video or audio), busy indicators and autodials with their
    // feature type.
    void startCall(bool video);
    class Relay;
    void bindItem();
    void setupTitleTextField();
    void setupEditButton();
    void updateCallButtons();
    void showRightContent();
    void changeHuntGroupStatusIfNeeded();
    void changeHuntGroupFailedWithMessage(const QString& message);
    void showFeatureUpdateInProgress();
    void showFeatureUpdateFinished();
    void pickupCallWithExtension(const QString& extension);
    void unparkCallWithExtension(const QString& extension);
    // The refusal's alert, whose first button runs the request again.
    void offerRetry(const QString& message, std::function<void()> retry);
    void showExtensionRequest();
    void setTitleColorKey(const QString& key);

    const std::shared_ptr<VQX3CallFeaturesSession> m_session;
    std::shared_ptr<VQX3CallFeatureItem> m_featureItem;
    std::shared_ptr<Relay> m_relay;
    bool m_statusChangeInProgress = false;
    bool m_updateInProgress = false;
    bool m_hover = false;
    QLabel* m_statusImageView = nullptr;
    VQX3TextLabel* m_titleTextField = nullptr;
    QStackedWidget* m_rightContentView = nullptr;
    QWidget* m_stateTitleView = nullptr;
    VQX3TextLabel* m_stateTitleTextField = nullptr;
    QWidget* m_stateProgressView = nullptr;
    QWidget* m_callActionsView = nullptr;
    VQX3HoverButton* m_audioCallButton = nullptr;
    VQX3HoverButton* m_videoCallButton = nullptr;
    VQX3HoverButton* m_editFeatureButton = nullptr;
    QWidget* m_callPickupView = nullptr;
    VQX3HoverButton* m_callPickupButton = nullptr;
    QWidget* m_emptyView = nullptr;
    QPointer<QWidget> m_sheetViewController;
    ObserverToken m_connectionToken;
};
