#pragma once

#include "VQX3ContactRowState.h"

#include "Sources/Toolkit/VQX3RowList.h"

#include "Platform/Foundation/Notifications.h"

#include <vector>

class VQX3AudioFeatureManager;
class VQX3VideoFeatureManager;
class VQX3ContactsTableViewBaseDataProvider;
class VQX3HoverButton;

inline const QString VQX3AutomationContactListContactButtonIdentifier =
    QStringLiteral("VQX3AutomationContactListContactButtonIdentifier");
inline const QString VQX3AutomationContactListAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationContactListAudioButtonIdentifier");
inline const QString VQX3AutomationContactListVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationContactListVideoButtonIdentifier");
inline const QString VQX3AutomationContactListImButtonIdentifier =
    QStringLiteral("VQX3AutomationContactListImButtonIdentifier");
inline const QString VQX3AutomationContactListMoreButtonIdentifier =
    QStringLiteral("VQX3AutomationContactListMoreButtonIdentifier");
inline const QString VQX3AutomationContactGroupListAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationContactGroupListAudioButtonIdentifier");
inline const QString VQX3AutomationContactGroupListVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationContactGroupListVideoButtonIdentifier");
inline const QString VQX3AutomationContactGroupListImButtonIdentifier =
    QStringLiteral("VQX3AutomationContactGroupListImButtonIdentifier");
inline const QString VQX3AutomationContactGroupListMoreButtonIdentifier =
    QStringLiteral("VQX3AutomationContactGroupListMoreButtonIdentifier");
inline const QString VQX3AutomationContactGroupListChevronButtonIdentifier =
    QStringLiteral("VQX3AutomationContactGroupListChevronButtonIdentifier");
inline const QString VQX3AutomationContactsListRowViewIdentifier =
    QStringLiteral("VQX3AutomationContactsListRowViewIdentifier");
inline const QString VQX3AutomationContactGroupListRowViewIdentifier =
    QStringLiteral("VQX3AutomationContactGroupListRowViewIdentifier");

// The quick actions of the contact row under the pointer: call, video call, instant
// message, more, and the favourite / add button. configure() takes everything from the
// row's index (the contact, the gates of this moment), so a button never keeps the
// tooltip, state or image of the row it was on before.
class VQX3ContactsListRowView : public VQX3RowHoverView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactsListRowView");
    static constexpr int ButtonWidth = 40;
    // The room the buttons take at the row's right end.
    static constexpr int ButtonsWidth = 260;

    // The call buttons follow the given audio and video gates (non-null).
    VQX3ContactsListRowView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                            std::shared_ptr<VQX3VideoFeatureManager> videoGates, QWidget* parent = nullptr);
    ~VQX3ContactsListRowView() override;

    void configure(const QModelIndex& index) override;
    const VQX3ContactRowState& state() const { return m_state; }
    VQX3HoverButton* callButton() const { return m_call; }
    VQX3HoverButton* videoCallButton() const { return m_video; }
    VQX3HoverButton* imButton() const { return m_im; }
    VQX3HoverButton* moreButton() const { return m_more; }
    VQX3HoverButton* contactButton() const { return m_contactButton; }
    // The width of the buttons of a state.
    static int widthForButtons();
    // The room the buttons shown now take at the view's right end, its margin included.
    int shownButtonsWidth() const;

private:
    VQX3HoverButton* makeButton(const QString& title, const QString& identifier);
    VQX3ContactsTableViewBaseDataProvider* provider() const;
    int row() const { return index().row(); }

    const std::shared_ptr<VQX3AudioFeatureManager> m_audioGates;
    const std::shared_ptr<VQX3VideoFeatureManager> m_videoGates;
    VQX3HoverButton* m_call = nullptr;
    VQX3HoverButton* m_video = nullptr;
    VQX3HoverButton* m_im = nullptr;
    VQX3HoverButton* m_more = nullptr;
    VQX3HoverButton* m_contactButton = nullptr;
    VQX3ContactRowState m_state;
    std::vector<ObserverToken> m_observers;
};

// The actions of the contact group row under the pointer: a voice and a video
// conference with the members, a group conversation, the group's menu (edit the
// name, add a contact, remove the group) and the chevron that opens or closes it. The members are sorted into those
// that can be messaged at each configure, so a reused view never passes another group's members.
class VQX3ContactGroupListRowView : public VQX3RowHoverView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactGroupListRowView");

    // The call buttons follow the given video gates (non-null).
    VQX3ContactGroupListRowView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                std::shared_ptr<VQX3VideoFeatureManager> videoGates, QWidget* parent = nullptr);
    ~VQX3ContactGroupListRowView() override;

    void configure(const QModelIndex& index) override;
    const VQX3ContactGroupRowState& state() const { return m_state; }
    QList<VQX3ContactPtr> validContacts() const { return m_valid; }
    QList<VQX3ContactPtr> invalidContacts() const { return m_invalid; }
    VQX3HoverButton* callButton() const { return m_call; }
    VQX3HoverButton* videoCallButton() const { return m_video; }
    VQX3HoverButton* imButton() const { return m_im; }
    VQX3HoverButton* moreButton() const { return m_more; }
    // Over the painted chevron: opens or closes the group, its tooltip saying which.
    VQX3HoverButton* chevronButton() const { return m_chevron; }

signals:
    void groupExpandRequested(const QModelIndex& index);
    void groupCallRequested(const QModelIndex& index, bool video);
    void groupConversationRequested(const QModelIndex& index, const QList<VQX3ContactPtr>& valid,
                                    const QList<VQX3ContactPtr>& invalid);
    void groupMenuRequested(const QModelIndex& index, QWidget* anchor);

private:
    VQX3HoverButton* makeButton(const QString& title, const QString& identifier);

    const std::shared_ptr<VQX3AudioFeatureManager> m_audioGates;
    const std::shared_ptr<VQX3VideoFeatureManager> m_videoGates;
    VQX3HoverButton* m_call = nullptr;
    VQX3HoverButton* m_video = nullptr;
    VQX3HoverButton* m_im = nullptr;
    VQX3HoverButton* m_more = nullptr;
    VQX3HoverButton* m_chevron = nullptr;
    VQX3ContactGroupRowState m_state;
    QList<VQX3ContactPtr> m_valid;
    QList<VQX3ContactPtr> m_invalid;
    std::vector<ObserverToken> m_observers;
};
