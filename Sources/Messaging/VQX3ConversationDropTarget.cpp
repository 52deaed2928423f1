/*
 * Turns a drag over a conversation's pane into a question about adding participants or into one
 * attached file. The data's format decides the path: contacts go through contactsDragEnter and
 * dropContacts, local files through dragEnter and drop. Entering leaves its findings in
 * m_contactDrag, m_dropAllowed and m_draggedFiles, which leaving and dropping then rely on. The
 * conversation, the view and the attaching itself come from m_host, and the questions are asked
 * through m_alerts.
 */
#include "VQX3ConversationDropTarget.h"

#include "VQX3ConversationViewController.h"

#include "VQX3MessagingParticipant.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QUrl>

#include <algorithm>

namespace {
constexpr int OverlayFadeMilliseconds = 200;
// The display form of the names in the questions of a drop.
constexpr int DropDisplayCase = 1;

// A tint with a dashed border over the whole pane and a line in its middle; the pointer
// passes through it to the pane below.
class DropOverlay : public QWidget {
public:
    DropOverlay(QWidget* parent, const QString& identifier, const QString& text) : QWidget(parent) {
        setObjectName(identifier);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(text);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        // Keeps the text from being read as markup, which a label would otherwise detect by
        // itself.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        label->setPalette(palette);
        layout->addWidget(label);
        // Opacity 0 and the hidden state agree with m_shown being false, so the first fade(true)
        // is not taken for a repeat and rises from nothing.
        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(0.0);
        setGraphicsEffect(m_opacity);
        hide();
    }

    // Fades in, or out and then hides.
    void fade(bool in) {
        // A repeated call in the same direction returns here and leaves a running fade
        // undisturbed.
        if (m_shown == in) {
            return;
        }
        m_shown = in;
        // A finished animation deletes itself, which empties m_fade. One that is still running has
        // to go first: two would write the same opacity, and an earlier fade out would hide the
        // overlay at its end.
        if (m_fade) {
            m_fade->stop();
            delete m_fade.data();
        }
        if (in) {
            // Taken from the parent at each showing, so that a pane resized in the meantime is
            // covered in full; raise() then puts the overlay above its siblings.
            setGeometry(parentWidget()->rect());
            show();
            raise();
        }
        auto* fade = new QPropertyAnimation(m_opacity, "opacity", this);
        m_fade = fade;
        fade->setDuration(OverlayFadeMilliseconds);
        // Starts from the present opacity to avoid a jump. A fade out that begins 100 ms into the
        // 200 ms fade in runs from about 0.5 down to 0, not from 1.
        fade->setStartValue(m_opacity->opacity());
        fade->setEndValue(in ? 1.0 : 0.0);
        if (!in) {
            connect(fade, &QPropertyAnimation::finished, this, &QWidget::hide);
        }
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor tint = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
        // The pen copies the colour before its alpha is lowered, so the border keeps its full
        // strength while the fill gets 12 percent.
        const QPen pen(tint, 2, Qt::DashLine);
        tint.setAlphaF(0.12);
        painter.fillRect(rect(), tint);
        painter.setPen(pen);
        // The extra pixel on the right and bottom evens out the margins, because an outlined
        // rectangle is drawn one pixel wider and higher than its size. At a width of 100 the sides
        // run along pixels 4 and 95, each four away from the outermost pixel.
        painter.drawRect(rect().adjusted(4, 4, -5, -5));
    }

private:
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPointer<QPropertyAnimation> m_fade;
    bool m_shown = false;
};

// The cast is unchecked: only overlays made by buildOverlays may be passed. Null is ignored, so
// drags work without overlays too.
void fadeOverlay(QWidget* overlay, bool in) {
    if (auto* drop = static_cast<DropOverlay*>(overlay)) {
        drop->fade(in);
    }
}
} // namespace

// Both overlays are children of the view, which deletes them with itself. They start hidden and
// appear only through fadeOverlay.
void VQX3ConversationDropTarget::buildOverlays(QWidget* view) {
    m_contactDropOverlay = new DropOverlay(
        view, ContactDropOverlayIdentifier,
        VQX3LocalizedString("VQX3QIBDropContactsOverlay", "Drop to add the contacts to this conversation"));
    m_fileDropOverlay = new DropOverlay(view, FileDropOverlayIdentifier,
                                        VQX3LocalizedString("VQX3QIBDropFileOverlay", "Drop to attach the file"));
}

// Matters for an overlay that is already visible when the pane changes; one shown later takes its
// parent's whole rectangle in fade().
void VQX3ConversationDropTarget::layoutOverlays(const QRect& area) {
    for (QWidget* overlay : {m_contactDropOverlay.data(), m_fileDropOverlay.data()}) {
        if (overlay) {
            overlay->setGeometry(area);
        }
    }
}

void VQX3ConversationDropTarget::setFileDropOverlayShown(bool shown) { fadeOverlay(m_fileDropOverlay, shown); }

// Tests only that the format is present, not which program supplied it; that is why ownDrag is
// passed along separately.
bool VQX3ConversationDropTarget::isContactDrag(const QMimeData* data) {
    return data && data->hasFormat(VQX3DraggedContactsPasteboardType);
}

// The answer is also stored in m_contactDrag, which sends the later dragLeave or drop down the
// contact path. A refusal fades the overlay out if it was showing. Without a contacts manager the
// drag may still be accepted, but dropContacts then finds nobody and returns false.
bool VQX3ConversationDropTarget::contactsDragEnter(bool ownDrag) {
    const auto conversation = m_host.dropTargetConversation();
    const auto contacts = conversation ? conversation->contactsManager() : nullptr;
    // A contact group is not added as a whole; a drag from another program names
    // nobody this program knows.
    const bool group = contacts && contacts->draggingState() == VQX3ContactsDraggingState::ContactGroup;
    const bool allowed = ownDrag && !group && conversation && conversation->canAddParticipants();
    m_contactDrag = allowed;
    fadeOverlay(m_contactDropOverlay, allowed);
    return allowed;
}

void VQX3ConversationDropTarget::contactsDragLeave() {
    m_contactDrag = false;
    fadeOverlay(m_contactDropOverlay, false);
}

// Sorts the dragged contacts into those that can be added and those that cannot, then asks. True
// means that a question was put, not that anybody was added. Suppose A has a new address, B
// already takes part and C shares A's address: A is addable, B is rejected, C is passed over, and
// the question names A and B.
bool VQX3ConversationDropTarget::dropContacts() {
    // Done first so that every return below leaves neither the overlay nor the flag behind.
    contactsDragLeave();
    const auto conversation = m_host.dropTargetConversation();
    const auto contacts = conversation ? conversation->contactsManager() : nullptr;
    const auto dragged = contacts ? contacts->draggedContacts() : QList<std::shared_ptr<VQX3Contact>>();
    if (!conversation || dragged.isEmpty()) {
        return false;
    }
    // The manager cannot be null here, since without it the dragged list would have been empty.
    const unsigned order = contacts->contactDisplayOrder();
    QStringList addresses;
    QList<std::shared_ptr<VQX3Contact>> addable;
    QStringList names;
    QStringList rejected;
    for (const auto& contact : dragged) {
        if (!contact) {
            continue;
        }
        const QString address = contact->defaultMessagingAddress();
        if (address.isEmpty() || conversation->containsActiveParticipantEqualToContact(contact)) {
            rejected.append(contact->contactDisplayForCase(DropDisplayCase, order));
        } else if (!addresses.contains(address)) {
            // The three lists grow together, so the same index means the same contact in each;
            // addParticipantsAddress receives the first two as a pair.
            addresses.append(address);
            addable.append(contact);
            names.append(contact->contactDisplayForCase(DropDisplayCase, order));
        }
    }
    // A single rejected contact is enough for the cautioning question, even when others can be
    // added.
    if (!rejected.isEmpty()) {
        showAlerWithParticipantsAddresses(addresses, addable, names, rejected, conversation);
        return true;
    }
    // Reached only when every dragged entry was null, because any other contact ends up in one of
    // the lists or shares an address already there.
    if (addresses.isEmpty()) {
        return false;
    }
    showAlerWithParticipants(addresses, addable, names, conversation);
    return true;
}

// Asks before adding when nobody was rejected. The callback holds the conversation of the drop, so
// the answer applies to that one even if the pane shows another by then. Index 0 is Add because it
// comes first in the button list.
void VQX3ConversationDropTarget::showAlerWithParticipants(
    const QStringList& addresses, const QList<std::shared_ptr<VQX3Contact>>& contacts, const QStringList& displayNames,
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    const QString title =
        cocoaFormat(VQX3LocalizedString("VQX3AddParticipantsDescription", "Add %@ to this conversation?"),
                    displayNames.join(QStringLiteral(", ")));
    m_alerts.showAlertWithTitle(title, QString(),
                                QStringList{VQX3LocalizedString("VQX3AddParticipantTitleButton", "Add"),
                                            VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
                                VQX3ConversationWindowIdentifier, QString(),
                                [conversation, addresses, contacts](qint64 index) {
                                    if (index == 0) {
                                        conversation->addParticipantsAddress(addresses, contacts);
                                    }
                                });
}

// Names the contacts that cannot be added and, if others can, offers to add those anyway. With A
// rejected and B addable the text reads "A cannot be added. Add B to the conversation anyway?";
// with A alone it stops after the first sentence.
void VQX3ConversationDropTarget::showAlerWithParticipantsAddresses(
    const QStringList& addresses, const QList<std::shared_ptr<VQX3Contact>>& contacts, const QStringList& displayNames,
    const QStringList& cannotBeAddedParticipantsNames, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    QString message = cocoaFormat(VQX3LocalizedString("VQX3QIBParticipantCannotBeAddedTitle", "%@ cannot be added. "),
                                  cannotBeAddedParticipantsNames.join(QStringLiteral(", ")));
    QStringList buttons{VQX3LocalizedString("VQX3Common.cancel", "Cancel")};
    const bool someAddable = !cannotBeAddedParticipantsNames.isEmpty() && !displayNames.isEmpty();
    if (someAddable) {
        message += cocoaFormat(
            VQX3LocalizedString("VQX3QIBAddParticipantsAnywayAlertTitle", "Add %@ to the conversation anyway?"),
            displayNames.join(QStringLiteral(", ")));
        // Put in front so that Add has index 0, as in showAlerWithParticipants, and Cancel moves
        // to 1.
        buttons.prepend(VQX3LocalizedString("VQX3AddParticipantTitleButton", "Add"));
    }
    VQX3Log::info(QStringLiteral("[%@] %lu dropped contacts cannot be added"),
                  VQX3ConversationViewController::ClassName, qulonglong(cannotBeAddedParticipantsNames.size()));
    m_alerts.showAlertWithMessage(message, VQX3AlertImageType::Caution, buttons, VQX3ConversationWindowIdentifier,
                                  [conversation, addresses, contacts, someAddable](qint64 index) {
                                      // With nobody to add the only button is Cancel, whatever its index.
                                      if (someAddable && index == 0 && !addresses.isEmpty()) {
                                          conversation->addParticipantsAddress(addresses, contacts);
                                      }
                                  });
}

bool VQX3ConversationDropTarget::holdsLocalFiles(const QMimeData* data) {
    if (!data) {
        return false;
    }
    // Kept in a variable because urls() returns a new list at each call, and both iterators must
    // belong to the same one. One local file among the addresses is enough; a drag with web links
    // alone gives false.
    const auto urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

// Contacts are tested first, so data carrying their format is never treated as files, even when
// the contacts are refused. For files it gathers the paths that drop will use and sets the
// warning.
bool VQX3ConversationDropTarget::dragEnter(const QMimeData* data, bool ownDrag) {
    if (isContactDrag(data)) {
        return contactsDragEnter(ownDrag);
    }
    if (!m_host.dropTargetConversation() || !data || !holdsLocalFiles(data)) {
        return false;
    }
    m_dropAllowed = VQX3MessagingConversation::canAttachFileFromPasteboard(data, m_host.dropTargetRichContentAllowed());
    // Leaving the pane does not clear the list, so paths from an earlier drag may still be in it.
    m_draggedFiles.clear();
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        VQX3Log::debug(QStringLiteral("[%@] pathname: %@ file size: %llu"), VQX3ConversationViewController::ClassName,
                       url.fileName(), quint64(QFileInfo(url.toLocalFile()).size()));
        if (m_dropAllowed) {
            m_draggedFiles.append(url.toLocalFile());
        }
    }
    // One permitted file hides the warning. Three permitted files show the request to send one at
    // a time; when attaching is not permitted the list stays empty and the text says that the file
    // cannot be added.
    const bool one = m_draggedFiles.size() == 1 && m_dropAllowed;
    auto* view = m_host.dropTargetView();
    view->setAttachmentWarningHidden(one);
    view->setAttachmentWarningLabelString(
        m_dropAllowed && m_draggedFiles.size() >= 2
            ? VQX3LocalizedString("VQX3SendOneAttachmentWaringTitle", "Please send one attachment\nat a time")
            : VQX3LocalizedString("VQX3FileCannotBeAddedAttachmentWaringTitle", "This file cannot be added"));
    setFileDropOverlayShown(true);
    // The drag is taken whatever the warning says; the drop then attaches or not.
    return true;
}

void VQX3ConversationDropTarget::dragLeave() {
    // Leaving brings no data to inspect, so the flag set on entering tells which overlay has to
    // go.
    if (m_contactDrag) {
        contactsDragLeave();
        return;
    }
    setFileDropOverlayShown(false);
    m_host.dropTargetView()->setAttachmentWarningHidden(true);
}

// Returns true when a file was attached or a question was put to the user, and false when nothing
// came of the drop.
bool VQX3ConversationDropTarget::drop(const QMimeData* data, bool ownDrag) {
    if (m_contactDrag || isContactDrag(data)) {
        // Contacts from elsewhere were never taken.
        if (!m_contactDrag && !contactsDragEnter(ownDrag)) {
            return false;
        }
        return dropContacts();
    }
    setFileDropOverlayShown(false);
    if (!m_host.dropTargetConversation()) {
        return false;
    }
    if (data && m_draggedFiles.isEmpty() && holdsLocalFiles(data)) {
        dragEnter(data);
    }
    // The drop ends the warning, whether a file is attached or not.
    m_host.dropTargetView()->setAttachmentWarningHidden(true);
    // Exactly one path is needed; several files, or none permitted, attach nothing.
    if (m_draggedFiles.size() != 1) {
        m_draggedFiles.clear();
        return false;
    }
    // Taken out before the list is cleared, so that the next drop starts empty whatever becomes of
    // this file.
    const QString path = m_draggedFiles.first();
    m_draggedFiles.clear();
    const auto addAttachmentFromDragAndDrop = [this](const QString& file) {
        VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3ConversationViewController::ClassName,
                       QStringLiteral("addAttachmentFromDragAndDrop"));
        return m_host.dropTargetAttachCopyOfFile(file);
    };
    if (m_host.dropTargetDraftHasAttachment()) {
        // The draft already has a file, so the user is asked and the drop counts as taken before
        // the answer. The answer may come when this object no longer exists; m_alive then fails to
        // lock and the captured this is not touched.
        m_host.dropTargetConfirmReplacement([alive = std::weak_ptr<int>(m_alive), path, addAttachmentFromDragAndDrop] {
            if (alive.lock()) {
                addAttachmentFromDragAndDrop(path);
            }
        });
        return true;
    }
    return addAttachmentFromDragAndDrop(path);
}
