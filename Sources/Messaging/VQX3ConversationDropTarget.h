#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;
class QRect;
class QWidget;
class VQX3Contact;
class VQX3ConversationViewController;
class VQX3MessagingConversation;

// The drop of files or contacts on the conversation pane. Contacts count only from this
// program's own drags (ownDrag) and only while the conversation takes participants;
// while they are over the pane an overlay says what a drop does, and their drop asks
// whether to add them, naming those who cannot be added. Files: one file is attached to
// the draft (asking first when the draft has one), several or a refused one are named
// in the pane's warning. The questions of the add-participants panel go through here too.
class VQX3ConversationDropTarget {
public:
    inline static const QString ContactDropOverlayIdentifier =
        QStringLiteral("VQX3AutomationQIBContactDropOverlayIdentifier");
    inline static const QString FileDropOverlayIdentifier =
        QStringLiteral("VQX3AutomationQIBFileDropOverlayIdentifier");

    explicit VQX3ConversationDropTarget(VQX3ConversationViewController& pane) : m_pane(pane) {}

    // Whether the drag is taken; the drop answers whether it was.
    bool dragEnter(const QMimeData* data, bool ownDrag = false);
    void dragLeave();
    bool drop(const QMimeData* data, bool ownDrag = false);
    QWidget* contactDropOverlay() const { return m_contactDropOverlay; }
    QWidget* fileDropOverlay() const { return m_fileDropOverlay; }
    // The paths the drag over the pane would attach.
    QStringList draggedFiles() const { return m_draggedFiles; }
    // Asks whether to add the contacts (their display names joined) and adds them by the
    // addresses on "Add".
    void showAlerWithParticipants(const QStringList& addresses, const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                  const QStringList& displayNames,
                                  const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Names those who cannot be added and, when others can, asks to add them anyway.
    void showAlerWithParticipantsAddresses(const QStringList& addresses,
                                           const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                           const QStringList& displayNames,
                                           const QStringList& cannotBeAddedParticipantsNames,
                                           const std::shared_ptr<VQX3MessagingConversation>& conversation);

    // Whether the data holds a file of this machine.
    static bool holdsLocalFiles(const QMimeData* data);

private:
    friend class VQX3ConversationViewController;
    // The overlays over the pane's view, and their place when it resizes.
    void buildOverlays(QWidget* view);
    void layoutOverlays(const QRect& area);
    void setFileDropOverlayShown(bool shown);
    static bool isContactDrag(const QMimeData* data);
    bool contactsDragEnter(bool ownDrag);
    void contactsDragLeave();
    bool dropContacts();

    VQX3ConversationViewController& m_pane;
    QStringList m_draggedFiles;
    QPointer<QWidget> m_contactDropOverlay;
    QPointer<QWidget> m_fileDropOverlay;
    bool m_contactDrag = false;
    bool m_dropAllowed = false;
};
