#pragma once

#include "VQX3ContactContextMenuItemView.h"

#include <QPointer>
#include <QVariant>

class VQX3HoverButton;

// A messaging row of a contact's messaging menu (menu nodes of type 11): the address's
// type and address, with a button per service that reaches it ("VQX3MenuNodeMessagingActionsSetKey":
// 0 the messaging server, 1 the cloud service, 2 a cloud invite) shown while the row is
// highlighted; the second service's button sits left of the first. A button records
// its action as the row's selectedActionType and runs the row's handler at once.
class VQX3ContactContextQIBMenuItemView : public VQX3ContactContextMenuItemView {
    Q_OBJECT
public:
    explicit VQX3ContactContextQIBMenuItemView(std::shared_ptr<VQX3MenuNode> node);

    // The action of the button pressed last; null until one is pressed.
    QVariant selectedActionType() const { return property("selectedActionType"); }
    VQX3HoverButton* primaryConversationButton() const { return m_primaryConversationButton; }
    VQX3HoverButton* secondaryConversationButton() const { return m_secondaryConversationButton; }
    void updateStateWithHighlightedState(bool highlighted) override;

    VQX3HoverButton* buttonForMessagingAction(unsigned action);
    static QImage buttonImageForAction(unsigned action);
    static QImage buttonHoverImageForAction(unsigned action);
    void startQIBConversation();
    void startCloudConversation();
    void sendCloudInvite();

protected:
    // The buttons for the node's actions; the existing-conversation row has its own.
    virtual void setupButtons();
    void placeButtons();
    QList<unsigned> actions() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<VQX3HoverButton> m_primaryConversationButton;
    QPointer<VQX3HoverButton> m_secondaryConversationButton;

private:
    void chooseAction(unsigned action);
    bool m_built = false;
};

// An existing conversation's row (menu nodes of type 12): the conversation's name and
// one button for its service; with only one service available, the messaging server's
// picture.
class VQX3ContactContextExistingMessagingMenuItemView : public VQX3ContactContextQIBMenuItemView {
    Q_OBJECT
public:
    explicit VQX3ContactContextExistingMessagingMenuItemView(std::shared_ptr<VQX3MenuNode> node);

protected:
    void setupButtons() override;
};
