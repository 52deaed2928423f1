#pragma once

#include "Sources/MainWindow/VQX3StagedContactModel.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Windows/VQX3ParticipantView.h"

#include <QLabel>
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include <QPointer>
#include <QPushButton>

#include <memory>

class QHBoxLayout;

inline const QString VQX3AutomationStagingAreaCollectionViewItemAvatarIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemAvatarIdentifier");
inline const QString VQX3AutomationStagingAreaCollectionViewItemTypeIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemTypeIdentifier");
inline const QString VQX3AutomationStagingAreaParticipantCallMenuIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaParticipantCallMenuIdentifier");
inline const QString VQX3AutomationStagingAreaParticipantItemIDIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaParticipantItemIDIdentifier");
inline const QString VQX3AutomationStagingAreaParticipantMenuIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaParticipantMenuIdentifier");
inline const QString VQX3AutomationStagingAreaParticipantMenuRemoveIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaParticipantMenuRemoveIdentifier");
inline const QString VQX3AutomationStagingAreaParticipantMessageMenuIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaParticipantMessageMenuIdentifier");
inline const QString VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier");
inline const QString VQX3AutomationStagingAreaCollectionViewItemNameIdentifier =
    QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemNameIdentifier");

class VQX3ContactsManager;

class VQX3ParticipantViewControllerDelegate {
public:
    virtual ~VQX3ParticipantViewControllerDelegate() = default;
    virtual void removeParticipant(const std::shared_ptr<VQX3StagedContactModel>& entry) = 0;
    // The user picked another number of the entry's contact.
    virtual void updateParticipant(const std::shared_ptr<VQX3StagedContactModel>& entry) = 0;
};

// One staged entry in the staging area: a round avatar, the name, the kind of the
// number a call dials and a close button, and a right-click menu in which the user
// picks the number a call dials or the messaging address a conversation uses, or
// removes the entry from the set-up.
class VQX3ParticipantViewController : public VQX3ParticipantViewDelegate,
                                      public std::enable_shared_from_this<VQX3ParticipantViewController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ParticipantViewController");

    // The contacts manager orders the names and the type names of the entries' numbers.
    explicit VQX3ParticipantViewController(std::weak_ptr<VQX3ContactsManager> contacts)
        : m_contacts(std::move(contacts)) {}
    ~VQX3ParticipantViewController() override;
    // Builds the item's view under the parent for the entry.
    void configureWithContact(const std::shared_ptr<VQX3StagedContactModel>& entry,
                              VQX3ParticipantViewControllerDelegate* delegate, QWidget* parent);
    std::shared_ptr<VQX3StagedContactModel> contactModel() const { return m_contactModel; }
    VQX3ParticipantView* view() const { return m_view; }
    // The right-click menu: its model, rebuilt at every configuration, and its window,
    // made on the first request.
    std::shared_ptr<VQX3MenuNode> menuModel() const { return m_menuModel; }
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }
    // The close button, and the inner button of it that takes the click.
    VQX3PlainButton* closePlainButton() const { return m_closeButton; }
    QPushButton* closeButton() const;
    QLabel* typeTextField() const { return m_typeTextField; }
    QLabel* avatarImageView() const { return m_avatarImageView; }
    // The label under the name: the kind of the staged number ("Other" for a bare number).
    QString typeName() const;
    // The label of one of the contact's addresses, as the contact editor would offer it.
    QString validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const;
    // The contact's call (0), mail (1) or valid messaging (2) endpoints; none otherwise.
    QList<VQX3ContactEndpoint> endpointsForEndpointType(unsigned endpointType) const;
    // Only the selected item offers its close button; the picture takes the selection
    // overlay. Selecting one item of the strip deselects the others.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QImage avatarWithOverlayImage() const { return m_avatarWithOverlayImage; }
    QLabel* nameTextField() const { return m_nameTextField; }
    // The contact's picture, or the bundle's "default-avatar-n", cut to a circle.
    QImage avatarImage() const;
    // The contact's name in the contacts manager's sort and display order; a bare
    // number shows itself.
    QString displayText() const;
    static constexpr int AvatarSize = 56;
    static constexpr int AvatarDisplaySize = 28;
    // Wider names end in an ellipsis.
    static constexpr int NameMaximumWidth = 120;
    static constexpr int CloseButtonFadeMilliseconds = 150;

    void menuRequestedAtLocation(const QPointF& location) override;

private:
    // The submenu of the contact's messaging addresses.
    QList<std::shared_ptr<VQX3MenuNode>> messageRows(const VQX3ContactPtr& contact,
                                                     const std::weak_ptr<VQX3ParticipantViewController>& weak);
    // The close button (shown once selected) and the item's selection by mouse and keyboard.
    void buildCloseButton(QHBoxLayout* layout, const QString& plain, bool contact);
    // The name and type lines beside the picture.
    void buildTexts(QHBoxLayout* layout, const std::shared_ptr<VQX3StagedContactModel>& entry, const QString& plain,
                    bool contact);
    void buildMenu();
    void setupUI();
    void showAvatar();
    const std::weak_ptr<VQX3ContactsManager> m_contacts;
    std::shared_ptr<VQX3StagedContactModel> m_contactModel;
    VQX3ParticipantViewControllerDelegate* m_delegate = nullptr;
    QPointer<VQX3ParticipantView> m_view;
    std::shared_ptr<VQX3MenuNode> m_menuModel;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
    QPointer<VQX3PlainButton> m_closeButton;
    QPointer<QLabel> m_typeTextField;
    QPointer<QLabel> m_avatarImageView;
    QPointer<QLabel> m_nameTextField;
    QImage m_avatarImage;
    QImage m_avatarWithOverlayImage;
    bool m_selected = false;
};
