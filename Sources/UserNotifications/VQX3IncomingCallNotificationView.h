#pragma once

#include "VQX3AbstractNotificationView.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include <memory>
#include <QString>

inline const QString VQX3AutomationIncomingCallDeskPhoneIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallDeskPhoneIdentifier");
inline const QString VQX3AutomationIncomingCallNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallNotificationViewIdentifier");
inline const QString VQX3AutomationIncomingCallTitleBandIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallTitleBandIdentifier");
inline const QString VQX3AutomationIncomingCallAvatarIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallAvatarIdentifier");
inline const QString VQX3AutomationIncomingCallTitleIconIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallTitleIconIdentifier");
inline const QString VQX3AutomationIncomingCallAnswerButtonIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallAnswerButtonIdentifier");
inline const QString VQX3AutomationIncomingCallIgnoreButtonIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallIgnoreButtonIdentifier");
inline const QString VQX3AutomationIncomingCallNameIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallNameIdentifier");
inline const QString VQX3AutomationIncomingCallNumberIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallNumberIdentifier");
inline const QString VQX3AutomationIncomingCallTitleIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallTitleIdentifier");
inline const QString VQX3AutomationIncomingCallVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationIncomingCallVideoButtonIdentifier");

class QLabel;
class QPushButton;
class VQX3Contact;

class VQX3RoundImageView;

// The panel of a ringing call in the list window: title, caller with the avatar and
// the name of the caller's contact once it is found, forwarding line, bridged-line
// owner, desk-phone or other-phone badge and the answer, video and ignore buttons.
class VQX3IncomingCallNotificationView : public VQX3AbstractNotificationView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3IncomingCallNotificationView");
    // The title line's height, and its height for two lines: the row grows by the
    // difference once.
    static constexpr int TitleHeight = 20;
    static constexpr int TwoLineTitleHeight = 27;
    static constexpr int AvatarSize = 40;
    // With a second line the name sits this far above the avatar's centre.
    static constexpr int AdditionalInfoNameOffset = 7;
    // The title's centre beside a bridged line's owner's name, from the band's centre.
    static constexpr int LineOwnerTitleCentreOffset = -21;
    static constexpr int TitleBandMargin = 4;
    static constexpr int TitleBandSpacing = 4;

    explicit VQX3IncomingCallNotificationView(QWidget* parent = nullptr);

    void configureWithDataSource(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                 VQX3IncomingCallNotificationControlDelegate* delegate, quint64 notificationId);
    void setSharedControlImageViewHidden(bool hidden);
    void updateLineAppearanceTitle();
    // The buttons of a call answered with audio only (type 0) or with audio or video
    // (type 1); another type changes nothing.
    void configureNotificationWithType(int type, bool shouldDisplayAdditionalInfo, bool isBLACall);
    // The name sits above the avatar's centre, leaving room for the second line, when
    // there is one; else it is centred on the avatar.
    void alignTextFields(bool shouldDisplayAdditionalInfo);
    // How far the name's centre sits above the avatar's: 7 with the second line, else 0.
    int nameCenterOffset() const { return m_nameCenterOffset; }
    // The title's horizontal centre from the band's: 0, or -21 beside a line owner's name.
    int titleCentreOffset() const { return m_titleCentreOffset; }

    quint64 notificationId() const { return m_notificationId; }
    qint64 callId() const { return m_callId; }
    VQX3LineLimitedLabel* titleLabel() const { return m_title; }
    // The band behind the title: its tooltip tells who forwarded the call.
    QWidget* titleContainerView() const { return m_titleBand; }
    VQX3LineLimitedLabel* displayNameTextField() const { return m_name; }
    QLabel* additionalInfoTextField() const { return m_number; }
    QLabel* sharedControlImageView() const { return m_deskPhone; }
    QPushButton* videoButton() const { return m_video; }
    VQX3RoundImageView* avatarImageView() const { return m_avatar; }
    // The icon beside the title: the forwarding kind or the bridged line.
    QLabel* lineAppearanceTitleImageView() const { return m_titleIcon; }
    // The badge's picture: "tc-mode-badge-outline" in other-phone mode, else the
    // desk phone's.
    QString sharedControlImageName() const { return m_badgeImageName; }
    int titleHeight() const { return m_titleHeight; }
    // Whether the band shows a bridged line's owner.
    bool showsLineOwner() const { return m_showsLineOwner; }
    QPushButton* answerButton() const { return m_answer; }
    QPushButton* ignoreButton() const { return m_ignore; }

    // The title of a forwarded call for a cause (0 forwarded, 1 busy, 2 unavailable):
    // "Call for" and, on the next line, the forwarder; empty for any other cause.
    static QString forwardingTitle(qint64 cause, const QString& forwarder);
    // The band's tooltip: "Call forwarded from Ann", "Call transferred from Ann (Busy)",
    // "Call redirected from Ann (Unavailable)"; empty for any other cause.
    static QString forwardingTooltip(qint64 cause, const QString& forwarder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeWidgets();
    void arrangeWidgets();
    void connectButtons();
    void showCaller(VQX3IncomingCallNotificationViewDataSource* dataSource, quint64 notificationId);
    void showPhoneBadge(VQX3IncomingCallNotificationControlDelegate* delegate);
    void showForwarding(VQX3IncomingCallNotificationViewDataSource* dataSource, quint64 notificationId);
    // A card that comes to show a new call gives Answer the keyboard focus.
    void scheduleKeyboardFocus();
    void takeKeyboardFocus();

    VQX3IncomingCallNotificationViewDataSource* m_dataSource = nullptr;
    VQX3IncomingCallNotificationControlDelegate* m_controlDelegate = nullptr;
    quint64 m_notificationId = 0;
    qint64 m_callId = 0;
    qint64 m_focusedCallId = 0;
    // Changes with every configuration, so that a late answer for an earlier one
    // is recognised.
    std::shared_ptr<int> m_configuration = std::make_shared<int>(0);
    void lineOwnerAnswered(const QString& owner);
    void contactResolved(const std::shared_ptr<VQX3Contact>& contact, const QString& number);
    void showContactAvatar();
    void updateAcceptButton();
    void raiseTitleOnce();
    void updateTitleCentre();
    VQX3LineLimitedLabel* lineLimitedLabel(const QString& objectName, const QString& colorKey);
    void setTitleColour(const QString& key);
    void setBandColour(const QString& key);
    QWidget* m_titleBand;
    VQX3LineLimitedLabel* m_title;
    VQX3LineLimitedLabel* m_name;
    QLabel* m_number;
    QLabel* m_deskPhone;
    VQX3RoundImageView* m_avatar;
    QLabel* m_titleIcon;
    QString m_badgeImageName;
    std::shared_ptr<VQX3Contact> m_contact;
    std::unique_ptr<ObserverToken> m_avatarObserver;
    int m_nameCenterOffset = 0;
    int m_titleCentreOffset = 0;
    bool m_additionalInfo = false;
    QPushButton* m_answer;
    QPushButton* m_video;
    QPushButton* m_ignore;
    int m_titleHeight = TitleHeight;
    bool m_showsLineOwner = false;
    bool m_configuring = false;
};
