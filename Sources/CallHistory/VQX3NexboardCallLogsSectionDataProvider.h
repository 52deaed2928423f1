#pragma once

#include "Sources/MainWindow/VQX3NexboardCallContextMenuWindow.h"

#include "VQX3CallHistorySession.h"
#include "VQX3CallLogItem.h"
#include "VQX3CallLogRowView.h"
#include "VQX3NexboardSectionDataProvider.h"

#include "Sources/Core/VQX3VideoType.h"

#include <QPointer>

#include <functional>
#include <memory>

class ObserverToken;
class QBoxLayout;
class QLabel;
class VQX3CallLogsManager;
class VQX3HoverButton;
class VQX3Popover;
class VQX3RoundImageView;
class VQX3CallLogMeetingJoin;
struct VQX3VerdakDialRequest;

inline const QString VQX3AutomationLightCallLogRowViewIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewIdentifier");
inline const QString VQX3AutomationLightCallLogRowViewCallTypeIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewCallTypeIdentifier");
inline const QString VQX3AutomationLightCallLogRowViewAvatarIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewAvatarIdentifier");
inline const QString VQX3AutomationLightCallLogRowViewPresenceIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewPresenceIdentifier");
inline const QString VQX3AutomationLightCallLogRowViewDateIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewDateIdentifier");
inline const QString VQX3AutomationNexboardCallLogsRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardCallLogsRedialButtonIdentifier");
inline const QString VQX3AutomationLightCallLogRowViewDisplayNameIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewDisplayNameIdentifier");
inline const QString VQX3AutomationLightCallLogRowViewDurationIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewDurationIdentifier");
inline const QString VQX3AutomationLightCallLogRowViewMoreInfoIdentifier =
    QStringLiteral("VQX3AutomationLightCallLogRowViewMoreInfoIdentifier");

// A compact history row: on the dashboard name, time, call-type icon and call button; in
// its history form the row lights under the pointer, where the call and more-info buttons
// show, and otherwise shows the call's duration.
class VQX3LightCallLogRowView : public QWidget, public VQX3AlternateCallMethodMenuWindowDelegate {
    Q_OBJECT
public:
    inline static const QString RowIdentifier = QStringLiteral("VQX3LightCallLogRowViewIdentifier");
    // The calling mode the row's tooltip reads is its delegate's.
    explicit VQX3LightCallLogRowView(std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent = nullptr);
    ~VQX3LightCallLogRowView() override;

    void configureForNXBWithCallLogItem(const VQX3CallLogItemPtr& item, qsizetype row, bool hideSeparator,
                                        VQX3CallLogViewDelegate* delegate);
    void configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, qsizetype row,
                                            VQX3CallLogViewDelegate* delegate);
    bool hoverEnabled() const { return m_hoverEnabled; }
    bool isHovered() const { return m_hovered; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QLabel* durationLabel() const { return m_duration; }
    VQX3HoverButton* moreInfoButton() const { return m_moreInfo; }
    QLabel* nameLabelView() const { return m_name; }
    QLabel* dateLabel() const { return m_date; }
    VQX3HoverButton* redialButton() const { return m_redial; }
    VQX3RoundImageView* avatarImageView() const { return m_avatar; }
    VQX3RoundImageView* presenceImageView() const { return m_presence; }
    VQX3HoverButton* callTypeImageView() const { return m_callType; }
    const VQX3CallLogItemPtr& callLogItem() const { return m_item; }
    const std::shared_ptr<VQX3Contact>& contact() const { return m_contact; }
    void updateRedialButton();

    // The call button's tooltip: the desk-phone text while desk-phone mode has no desk
    // phone, else the hint to the right click while video can be used.
    bool redialTooltipCondition() const;
    QString redialTooltipMessage() const;
    // The right click on the call button: a popover offering a video call, while video
    // can be used.
    void rightClickCallMenu();
    VQX3NexboardCallContextMenuWindow* alternateCallMethodMenuWindow() const;
    // The popover's button: a video call back.
    void nexboardCallContextMenuWindowDidRequestCalling(VQX3NexboardCallContextMenuWindow* window) override;
    // Tests answer the preferred video type; an empty function restores the call engine's.
    static void setPreferredVideoTypeProvider(std::function<VQX3VideoType()> provider);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void configureWithCallLogItem(const VQX3CallLogItemPtr& item, qsizetype row, VQX3CallLogViewDelegate* delegate);
    void toggleHover();
    void showContact(const std::shared_ptr<VQX3Contact>& contact);
    void showNoContact();
    void showText(QLabel* label, const QString& text);
    static void showNormalImage(VQX3HoverButton* button, const QImage& image);
    std::unique_ptr<ObserverToken> m_avatarObserver;

    std::pair<bool, bool> sharedControlState() const;

    const std::shared_ptr<VQX3CallHistorySession> m_session;
    VQX3CallLogItemPtr m_item;
    qsizetype m_row = 0;
    VQX3CallLogViewDelegate* m_delegate = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_date = nullptr;
    VQX3HoverButton* m_callType = nullptr;
    // What the call-type icon shown was drawn for (its name and the appearance): a row
    // given the same again keeps it rather than drawing the same picture anew.
    QString m_callTypeDrawnFor;
    QLabel* m_duration = nullptr;
    VQX3HoverButton* m_moreInfo = nullptr;
    QWidget* m_separator = nullptr;
    QColor m_textColor;
    bool m_hoverEnabled = false;
    bool m_selected = false;
    bool m_hovered = false;
    VQX3HoverButton* m_redial = nullptr;
    VQX3RoundImageView* m_avatar = nullptr;
    VQX3RoundImageView* m_presence = nullptr;
    std::shared_ptr<VQX3Contact> m_contact;
    QPointer<VQX3NexboardCallContextMenuWindow> m_alternateCallMethodMenuWindow;
    std::unique_ptr<ObserverToken> m_presenceObserver;
    std::unique_ptr<ObserverToken> m_videoCallingObserver;
};

// The dashboard's History section: the three newest entries of the whole history (not
// narrowed by the list's filters), with call back and rejoin.
class VQX3NexboardCallLogsSectionDataProvider : public VQX3NexboardSectionDataProvider, public VQX3CallLogViewDelegate {
public:
    // The place a call back from the dashboard's history counts as in the usage analytics.
    static constexpr qint64 NexboardHistoryCallOrigination = 2;
    inline static const QString ClassName = QStringLiteral("VQX3NexboardCallLogsSectionDataProvider");
    // Video type 0 is an audio call.
    using CallStarter = std::function<void(const QString& number, bool applyDialingRules, VQX3VideoType videoType)>;
    using MeetingJoiner = std::function<void(const VQX3VerdakDialRequest& request)>;

    // The section lists the session's current call log, asked at each update, or
    // `manager` while it lives when given (a test's own log, held weakly); its calls
    // back and its rows' desk-phone state are the session's.
    VQX3NexboardCallLogsSectionDataProvider(std::shared_ptr<VQX3CallLogsManager> manager,
                                            std::shared_ptr<VQX3CallHistorySession> session,
                                            VQX3NexboardSectionModel sectionModel,
                                            std::weak_ptr<VQX3NexboardSectionDelegate> delegate);
    ~VQX3NexboardCallLogsSectionDataProvider() override;

    void setCallStarter(CallStarter starter) { m_callStarter = std::move(starter); }
    void setMeetingJoiner(MeetingJoiner joiner) { m_meetingJoiner = std::move(joiner); }
    // The dashboard's view of the section: the callback popover opens over its window.
    void setAnchorView(QWidget* view);
    // Tests answer the desk-phone state (on, connected); an empty function restores the
    // call engine's.
    static void setSharedControlProvider(std::function<std::pair<bool, bool>()> provider);

    void updateWithSectionModel(const VQX3NexboardSectionModel& sectionModel) override;
    qsizetype sectionDataCount() const override { return m_items.size(); }
    const QList<VQX3CallLogItemPtr>& sectionDataArray() const { return m_items; }
    bool isFooterVisible() const override { return false; }
    int heightOfContentRow() const override { return 42; }
    QWidget* contentViewForRow(qsizetype row, QWidget* parent) override;
    // The section's content rows as views in `column`, brought up to the data now.
    // `views` holds the views of the last update, in row order: each is kept where it can
    // show its row's new data (a row view takes its row's entry, the placeholder its new
    // text), views are made only for rows that are new or of another kind, and `made` is
    // told of each, with its row; views left over are deleted.
    void updateContentViews(QBoxLayout* column, QList<QPointer<QWidget>>& views, QWidget* parent,
                            const std::function<void(QWidget* view, qsizetype row)>& made);

    void callFromCallLogItem(const VQX3CallLogItemPtr& item, VQX3VideoType videoType);
    void joinMeetingWithCallLogItem(const VQX3CallLogItemPtr& item, VQX3VideoType videoType);
    // The presentation-only question, the callback popover and the join alerts.
    const std::shared_ptr<VQX3CallLogMeetingJoin>& meetingJoin() const { return m_meetingJoin; }
    // The number a video call back dials: the voicemail number when the entry's number
    // is that number (compared normalised) on the call server that needs it.
    static QString numberForVideoCallBack(const QString& remoteNumber, bool mirrowel, const QString& voicemailNumber);

    // --- VQX3CallLogViewDelegate -----------------------------------------------------
    void showCallLogDetails(quint64) override {}
    void audioCallForCallLogWithIndex(quint64 row) override;
    void videoCallForCallLogWithIndex(quint64 row) override;
    bool isSharedControlEnabled() const override;
    bool isSharedControlConnectedToEndpoint() const override;
    bool isOtherPhoneActivated() const override;

private:
    std::pair<bool, bool> sharedControlState() const;
    std::shared_ptr<VQX3CallLogsManager> manager() const;
    // `view` shown for `row` with the data now, when it is of the row's kind; else null.
    QWidget* reuseContentView(QWidget* view, qsizetype row);
    void configureRowView(VQX3LightCallLogRowView& view, qsizetype row);
    QString placeholderText() const;

    const std::weak_ptr<VQX3CallLogsManager> m_givenManager;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
    QList<VQX3CallLogItemPtr> m_items;
    CallStarter m_callStarter;
    MeetingJoiner m_meetingJoiner;
    std::shared_ptr<VQX3CallLogMeetingJoin> m_meetingJoin;
    // Gone with the provider: late answers check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<ObserverToken> m_updates;
};
