#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class KXMessage;
class QListView;
class QMenu;
class QPoint;
class QWidget;
class QRect;
class QUrl;
class VQX3MenuFlowController;
class VQX3MenuWindow;
class QVariant;
class VQX3AddedParticipantsMenuController;
class VQX3MessageAttachmentController;
class VQX3MessagingConversation;
class VQX3QIBMessagesDataProvider;
class VQX3QIBSendMessageErrorMenuController;

inline const QString VQX3AutomationQIBMessageLinksMenuIdentifier =
    QStringLiteral("VQX3AutomationQIBMessageLinksMenuIdentifier");
inline const QString VQX3AutomationQIBLeaveJoinConversationDescriptionHoverLabelIdentifier =
    QStringLiteral("VQX3AutomationQIBLeaveJoinConversationDescriptionHoverLabelIdentifier");

class VQX3HoverTextField;
class VQX3HoverTextFieldDelegate;

// The menus of the conversation pane's message rows: a failed message's error menu
// ("Try again", "Delete"), the list of those a joined row adds when several joined at
// once (the table does not scroll while it is open), a downloaded file's "Save
// attachment" and a text row's links. Clicking or activating a row opens its menu; the
// joined list also opens while the pointer rests on its row.
class VQX3ConversationRowMenus {
public:
    // What the menus are given of the conversation pane whose rows they serve.
    class Host {
    public:
        virtual ~Host() = default;
        virtual std::shared_ptr<VQX3MessagingConversation> rowMenusConversation() const = 0;
        virtual VQX3QIBMessagesDataProvider* rowMenusRows() const = 0;
        virtual QListView* rowMenusTable() const = 0;
        // The pane's view, over which the menus and questions open.
        virtual QWidget* rowMenusView() const = 0;
        virtual std::shared_ptr<VQX3MessageAttachmentController> rowMenusAttachmentForRow(int tableRow) = 0;
    };

    explicit VQX3ConversationRowMenus(Host& host) : m_host(host) {}

    // What a click on (or Return over) the row does: the error menu of a failed message,
    // the file of an attachment, the list of a joined row, the links of a text. A click
    // on a file's row acts by where it lands (a point of the table's viewport): the
    // bubble's button opens, downloads or cancels the file, its Retry and Delete buttons
    // send or remove an unsent message, the error button opens the error menu. A click
    // on a link of a text opens it. Return acts as a click on the error button of a row
    // that shows one, else on the bubble; on a text with links it lists them.
    void rowActivated(int tableRow, const QPoint& position);
    void rowActivated(int tableRow);
    void showErrorMenuForRow(int tableRow);
    void showAddedParticipantsForRow(int tableRow);
    // The joined row's hover label: the names of several who joined at once, laid over
    // the row's text while the pointer is on it. It dims under the pointer and tells the
    // row, which lists those added; when the pointer leaves it the list closes and the
    // label goes. The table places it (pointerOverJoinedText) and takes it away when it
    // scrolls or the pointer is elsewhere.
    void pointerOverJoinedText(int tableRow, const QRect& textRect);
    void pointerOffJoinedText();
    VQX3HoverTextField* participantHoverLabel() const;
    // The error menu of the row last asked for one; each failed row keeps its own while
    // its message is listed.
    std::shared_ptr<VQX3QIBSendMessageErrorMenuController> errorMenuController() const { return m_errorMenu; }
    std::shared_ptr<VQX3QIBSendMessageErrorMenuController> errorMenuControllerForRow(int tableRow) const;
    std::shared_ptr<VQX3AddedParticipantsMenuController> addedParticipantsMenuController() const {
        return m_addedParticipantsMenu;
    }
    // The menu of a right click on a downloaded file's bubble: "Save attachment", as wide
    // as the bubble, by its lower right. Nothing for a file not on this machine.
    VQX3MenuWindow* showSaveAttachmetMenuForRow(int tableRow);
    VQX3MenuWindow* saveMenuWindow() const;
    std::shared_ptr<VQX3MenuFlowController> saveMenuFlowController() const { return m_menuFlowController; }
    // The error menu of a file's row, at its error button, told whether the download failed.
    void showErrorMessageMenuForRow(int tableRow);
    // The links of a text row, each under its real target; choosing one opens it.
    QMenu* showLinksMenuForRow(int tableRow, const QPoint& globalPosition);
    // Opens a link of a scheme that may be opened: with the desktop's handler, or the
    // replacement (tests).
    void openLink(const QUrl& url) const;
    void setLinkOpener(std::function<void(const QUrl&)> opener) { m_linkOpener = std::move(opener); }
    // Off while the joined list is open.
    bool tableScrollingEnabled() const { return m_tableScrollingEnabled; }
    // Scrolling off while the joined list is open (a true flag), on again when it closes;
    // any other object is logged and ignored.
    void setScrollable(const QVariant& menuOpen);

private:
    // The row's own error menu, made on first use; the others' open menus close, since a
    // press on another row's button falls inside the same table and would not close them.
    std::shared_ptr<VQX3QIBSendMessageErrorMenuController>
    errorMenuForMessage(const std::shared_ptr<KXMessage>& message);

    Host& m_host;
    std::shared_ptr<VQX3QIBSendMessageErrorMenuController> m_errorMenu;
    std::vector<std::pair<std::weak_ptr<KXMessage>, std::shared_ptr<VQX3QIBSendMessageErrorMenuController>>>
        m_errorMenus;
    std::shared_ptr<VQX3AddedParticipantsMenuController> m_addedParticipantsMenu;
    QPointer<QMenu> m_saveMenu;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
    bool m_tableScrollingEnabled = true;
    QPointer<VQX3HoverTextField> m_participantHoverLabel;
    std::shared_ptr<VQX3HoverTextFieldDelegate> m_hoverLabelDelegate;
    // The row the hover label stands over, and whether its list was opened for it.
    int m_hoverLabelRow = -1;
    bool m_entered = false;
    std::function<void(const QUrl&)> m_linkOpener;
};
