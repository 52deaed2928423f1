#pragma once

#include "VQX3CallHistorySession.h"
#include "VQX3CallLogItem.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ObserverToken;
class QLabel;
class VQX3HoverButton;
class VQX3RoundImageView;

inline const QString VQX3AutomationCallLogRowViewIdentifier = QStringLiteral("VQX3AutomationCallLogRowViewIdentifier");
inline const QString VQX3AutomationCallLogRowViewAvatarIdentifier =
    QStringLiteral("VQX3AutomationCallLogRowViewAvatarIdentifier");
inline const QString VQX3AutomationCallLogRowViewPresenceIdentifier =
    QStringLiteral("VQX3AutomationCallLogRowViewPresenceIdentifier");
inline const QString VQX3AutomationCallLogsContactDisplayNameIdentifier =
    QStringLiteral("VQX3AutomationCallLogsContactDisplayNameIdentifier");
inline const QString VQX3AutomationCallLogRowViewBridgedLineOwnerIdentifier =
    QStringLiteral("VQX3AutomationCallLogRowViewBridgedLineOwnerIdentifier");
inline const QString VQX3AutomationCallLogRowViewTimeIdentifier =
    QStringLiteral("VQX3AutomationCallLogRowViewTimeIdentifier");
inline const QString VQX3AutomationCallLogRowViewDurationIdentifier =
    QStringLiteral("VQX3AutomationCallLogRowViewDurationIdentifier");
inline const QString VQX3AutomationCallLogRowViewActionStripIdentifier =
    QStringLiteral("VQX3AutomationCallLogRowViewActionStripIdentifier");
inline const QString VQX3AutomationCallLogsListAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsListAudioButtonIdentifier");
inline const QString VQX3AutomationCallLogsListVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsListVideoButtonIdentifier");
inline const QString VQX3AutomationCallLogsListImButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsListImButtonIdentifier");
inline const QString VQX3AutomationCallLogsListMoreButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsListMoreButtonIdentifier");
inline const QString VQX3AutomationCallLogsListAddFavoriteButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsListAddFavoriteButtonIdentifier");

// What a history row asks of its owner; every operation names the row index.
class VQX3CallLogViewDelegate {
public:
    virtual ~VQX3CallLogViewDelegate() = default;
    virtual void showCallLogDetails(quint64 row) = 0;
    virtual void audioCallForCallLogWithIndex(quint64 row) = 0;
    virtual void videoCallForCallLogWithIndex(quint64 row) = 0;
    // The calling mode the row's buttons and tooltips follow: desk-phone mode, whether
    // its desk phone is connected, and other-phone mode.
    virtual bool isSharedControlEnabled() const = 0;
    virtual bool isSharedControlConnectedToEndpoint() const = 0;
    virtual bool isOtherPhoneActivated() const = 0;
    // The add-to-contacts / favorite button: a row matched with a contact of the list
    // asks for the favorite, a row without one to add its number, a row with a
    // directory search result to add that contact.
    virtual void makeFavoriteCallLogWithIndex(quint64) {}
    virtual void addContactFromCallLogWithIndex(quint64) {}
    virtual void addContactFromCallLogWithContact(const std::shared_ptr<VQX3Contact>&) {}
    // The contact menus: the full menu (right click on the row), and the numbers for an
    // audio or a video call (right click on those buttons while they are enabled).
    virtual void showMoreInfoForCallLogWithContact(const std::shared_ptr<VQX3Contact>&, quint64) {}
    virtual void showAudioCallMenuForContact(const std::shared_ptr<VQX3Contact>&, quint64) {}
    virtual void showVideoCallMenuForContact(const std::shared_ptr<VQX3Contact>&, quint64) {}
    // The message button: open the last conversation with the party (or start one), and
    // on a right click the list of its conversations.
    virtual void imForCallLogWithIndex(quint64) {}
    virtual void showConversationListForContact(const std::shared_ptr<VQX3Contact>&, quint64) {}
    // The pointer was pressed on the row and moved far enough to drag it out.
    virtual void startDragForRow(quint64) {}
    // The keyboard: the row took the focus; an arrow, Home, End, Page Up or Page Down
    // key was pressed on it.
    virtual void rowDidTakeKeyFocus(quint64) {}
    virtual void moveKeyFocusFromRow(quint64, int /*key*/) {}
};

// One row of the history: the party's name with the number of grouped calls, the time,
// the duration or "Missed", the call-type button, the owner of a bridged line, and the
// audio, video and details buttons. To a screen reader it is a list item that reads as
// it is seen (who, the kind of call, when, the number of calls) and holds its buttons;
// Return or Space on it opens its details, as a double click does.
class VQX3CallLogRowView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogRowView");
    inline static const QString RowIdentifier = QStringLiteral("VQX3CallLogRowViewIdentifier");

    using ImageSource = std::function<QImage(const QString& name)>;
    // The row's pictures come from the source where one is given (a list hands its rows
    // the pictures it keeps for all of them), else from the history's own pictures. The
    // contacts and the shared control the row reads are the session's.
    explicit VQX3CallLogRowView(std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent = nullptr,
                                ImageSource source = {});
    ~VQX3CallLogRowView() override;
    // Every row is this high.
    static int fixedRowHeight();
    static constexpr int StripButtonSide = 22;
    static constexpr int StripSpacing = 4;
    // The action strip's width: open 128 points with the message button, 102 without.
    static int stripWidthFor(bool open, bool imButtonShown);
    // The phone text of the call buttons' tooltips: the type and address of the
    // contact's endpoint for the number (else the number), and the right-click hint
    // when the contact has several call addresses.
    static QString phoneTooltipFor(const std::shared_ptr<VQX3Contact>& contact, const QString& remoteNumber);
    QString audioButtonTooltip() const;
    QString videoButtonTooltip() const;
    QWidget* actionStrip() const { return m_actionStrip; }
    bool isStripOpen() const;
    // Up, Down, Home, End, Page Up and Page Down: the keys that move between rows.
    static bool isRowNavigationKey(int key);

    void configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, quint64 row,
                                            VQX3CallLogViewDelegate* delegate);
    // The configuration once the remote contact is known (or not found).
    void configureForHistoryWithCallLogItem(const VQX3CallLogItemPtr& item, quint64 row,
                                            VQX3CallLogViewDelegate* delegate,
                                            const std::shared_ptr<VQX3Contact>& contact);

    // Where the row's pictures come from, by name: by default they are drawn for each
    // configuration; a list of many rows hands them pictures it drew once.
    void setImageSource(ImageSource source) { m_imageSource = std::move(source); }

    const VQX3CallLogItemPtr& callLogItem() const { return m_item; }
    quint64 row() const { return m_row; }
    QLabel* nameLabelView() const { return m_contactDisplayName; }
    VQX3RoundImageView* avatarImageView() const { return m_avatar; }
    VQX3RoundImageView* presenceImageView() const { return m_presence; }
    bool isHovered() const { return m_hovered; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The pointer over the row: orange with white texts; else white, or light grey
    // while selected, with the entry's text colour.
    void setHovered(bool hovered);
    QLabel* durationLabel() const { return m_duration; }
    QLabel* timeLabel() const { return m_callLogTime; }
    QLabel* bridgedLineOwnerLabel() const { return m_bridgedLineOwner; }
    VQX3HoverButton* audioButton() const { return m_audioButton; }
    VQX3HoverButton* videoButton() const { return m_videoButton; }
    VQX3HoverButton* imButton() const { return m_imButton; }
    VQX3HoverButton* redailButton() const { return m_redailButton; }
    VQX3HoverButton* moreInfoButton() const { return m_moreInfoButton; }
    VQX3HoverButton* addFavoriteButton() const { return m_addFavoriteButton; }
    const std::shared_ptr<VQX3Contact>& contact() const { return m_contact; }
    bool isMatchedWithContact() const { return m_matchedWithContact; }

    void updateVideoButtonState();
    void updateAudioButtonsStates();
    void setupAddOrFavoriteButton();
    // Shown while a messaging provider is enabled; enabled once the party has a
    // messaging address.
    void updateImButton();
    QString imButtonTooltip() const;
    // What a screen reader reads for the row.
    QString accessibleSummary() const;
    // The row the keyboard reaches with Tab in the list (the others are reached with the
    // arrows): it and its enabled buttons are tab stops.
    void setKeyboardCurrent(bool current);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void buildActionButtons();
    void layOutRow();
    void updateButtonFocus();
    // Gives the focus to the last action button that Tab can reach.
    void focusLastActionButton();
    void addToFavoriteClick();
    void applyLooks();
    void showPresenceOfContact(const std::shared_ptr<VQX3Contact>& contact);

    // Shows the pictures in place of the sign, when they exist.
    void setButtonImages(VQX3HoverButton* button, const QString& normal, const QString& hover);
    VQX3HoverButton* makeButton(const QString& title, const QString& automationId, const QString& accessibleName);

    QImage imageNamed(const QString& name) const;

    const std::shared_ptr<VQX3CallHistorySession> m_session;
    ImageSource m_imageSource;
    VQX3CallLogItemPtr m_item;
    quint64 m_row = 0;
    VQX3CallLogViewDelegate* m_delegate = nullptr;
    QLabel* m_contactDisplayName = nullptr;
    QLabel* m_callLogTime = nullptr;
    QLabel* m_duration = nullptr;
    QLabel* m_bridgedLineOwner = nullptr;
    VQX3HoverButton* m_redailButton = nullptr;
    VQX3HoverButton* m_audioButton = nullptr;
    VQX3HoverButton* m_videoButton = nullptr;
    VQX3HoverButton* m_imButton = nullptr;
    VQX3HoverButton* m_moreInfoButton = nullptr;
    VQX3HoverButton* m_addFavoriteButton = nullptr;
    std::shared_ptr<VQX3Contact> m_contact;
    bool m_matchedWithContact = false;
    bool m_hovered = false;
    bool m_selected = false;
    QColor m_textColor;
    VQX3RoundImageView* m_avatar = nullptr;
    VQX3RoundImageView* m_presence = nullptr;
    std::unique_ptr<ObserverToken> m_presenceObserver;
    std::unique_ptr<ObserverToken> m_avatarObserver;
    QWidget* m_actionStrip = nullptr;
    QString m_phoneTooltip;
    bool m_hasBridgedLine = false;
    std::unique_ptr<ObserverToken> m_capabilities;
    QPoint m_pressPosition;
    bool m_pressed = false;
    bool m_keyboardCurrent = false;
    bool m_backtabIn = false;
    QMetaObject::Connection m_focusWatch; // the application's focus changes
};
