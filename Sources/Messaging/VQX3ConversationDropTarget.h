#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMimeData;
class QRect;
class QWidget;
class VQX3AlertHandler;
class VQX3Contact;
class VQX3ConversationView;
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

    // What the drop target is given of the conversation pane it sits on.
    class Host {
    public:
        virtual ~Host() = default;
        virtual std::shared_ptr<VQX3MessagingConversation> dropTargetConversation() const = 0;
        // Whether the conversation takes files.
        virtual bool dropTargetRichContentAllowed() const = 0;
        // The pane's view, with its attachment warning.
        virtual VQX3ConversationView* dropTargetView() const = 0;
        virtual bool dropTargetDraftHasAttachment() const = 0;
        // Asks whether the draft's attachment is to be replaced; replace runs on yes.
        virtual void dropTargetConfirmReplacement(std::function<void()> replace) = 0;
        virtual bool dropTargetAttachCopyOfFile(const QString& path) = 0;
    };

    // The questions are shown with the given alert presenter.
    VQX3ConversationDropTarget(Host& host, VQX3AlertHandler& alerts) : m_host(host), m_alerts(alerts) {}

    // The overlays over the pane's view, and their place when it resizes.
    void buildOverlays(QWidget* view);
    void layoutOverlays(const QRect& area);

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
    void setFileDropOverlayShown(bool shown);
    static bool isContactDrag(const QMimeData* data);
    bool contactsDragEnter(bool ownDrag);
    void contactsDragLeave();
    bool dropContacts();

    Host& m_host;
    VQX3AlertHandler& m_alerts;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QStringList m_draggedFiles;
    QPointer<QWidget> m_contactDropOverlay;
    QPointer<QWidget> m_fileDropOverlay;
    bool m_contactDrag = false;
    bool m_dropAllowed = false;
};
