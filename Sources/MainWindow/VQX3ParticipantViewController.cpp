#include "VQX3ParticipantViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QPainter>
#include <QVBoxLayout>

#include <QActionGroup>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

VQX3ParticipantViewController::~VQX3ParticipantViewController() {
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
}

namespace {
// Hands the events of one watched object to a function; lives as the object's child.
class EventForwarder : public QObject {
public:
    EventForwarder(QObject* watched, std::function<void(QEvent*)> handler)
        : QObject(watched), m_handler(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_handler(event);
        return false;
    }

private:
    std::function<void(QEvent*)> m_handler;
};

std::shared_ptr<VQX3ContactsManager> participantContactsManager() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3ContactsManager>() : nullptr;
}
} // namespace

void VQX3ParticipantViewController::configureWithContact(const std::shared_ptr<VQX3StagedContactModel>& entry,
                                                         VQX3ParticipantViewControllerDelegate* delegate,
                                                         QWidget* parent) {
    m_contactModel = entry;
    m_delegate = delegate;
    m_selected = false;
    m_view = new VQX3ParticipantView(parent);
    setupUI();
}

void VQX3ParticipantViewController::setupUI() {
    const std::shared_ptr<VQX3StagedContactModel>& entry = m_contactModel;
    m_view->setDelegate(weak_from_this());
    m_view->setObjectName(VQX3AutomationStagingAreaParticipantItemIDIdentifier);
    m_view->setAccessibleName(entry->displayName());
    m_view->setBackgroundRole(QPalette::AlternateBase); // each entry reads as a chip
    m_view->setAutoFillBackground(true);
    // Reached by a click or the Tab key, which select it.
    m_view->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(4, 2, 2, 2);
    const bool contact = entry->contact() != nullptr;
    const QString plain = displayText();
    m_avatarImage = avatarImage();
    m_avatarWithOverlayImage = VQX3NSImageExtension::addOverlayToRoundImage(m_avatarImage);
    m_avatarImageView = new QLabel(m_view);
    m_avatarImageView->setObjectName(VQX3AutomationStagingAreaCollectionViewItemAvatarIdentifier);
    m_avatarImageView->setFixedSize(AvatarDisplaySize, AvatarDisplaySize);
    showAvatar();
    layout->addWidget(m_avatarImageView);
    buildTexts(layout, entry, plain, contact);
    buildCloseButton(layout, plain, contact);
    buildMenu();
}

void VQX3ParticipantViewController::buildCloseButton(QHBoxLayout* layout, const QString& plain, bool contact) {
    m_closeButton = new VQX3PlainButton(m_view);
    m_closeButton->setObjectName(contact ? VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier +
                                               QStringLiteral(" > %1").arg(plain)
                                         : VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier);
    const QString removeName =
        VQX3LocalizedString("VQX3StagingArea.RemoveParticipant", "Remove %@").replace(QStringLiteral("%@"), plain);
    m_closeButton->setAccessibleName(removeName);
    m_closeButton->underlyingButton()->setAccessibleName(removeName);
    m_closeButton->setFixedWidth(24);
    m_closeButton->setNormalImage(VQX3MainWindowImages::imageNamed(QStringLiteral("cs_close_selected_normal")));
    const QImage hovered = VQX3MainWindowImages::imageNamed(QStringLiteral("cs_close_selected_hover"));
    m_closeButton->setHoverImage(hovered);
    m_closeButton->setAlternativeImage(hovered);
    // Invisible and disabled until the item is selected.
    auto* fade = new QGraphicsOpacityEffect(m_closeButton);
    fade->setOpacity(0.0);
    m_closeButton->setGraphicsEffect(fade);
    m_closeButton->setEnabled(false);
    layout->addWidget(m_closeButton);
    const std::weak_ptr<VQX3ParticipantViewController> weak = weak_from_this();
    m_closeButton->setAction([weak](VQX3PlainButton*) {
        auto strong = weak.lock();
        if (strong && strong->m_delegate) {
            strong->m_delegate->removeParticipant(strong->m_contactModel);
        }
    });
    new EventForwarder(m_view, [weak](QEvent* event) {
        auto strong = weak.lock();
        if (!strong) {
            return;
        }
        // A press selects once the widgets under it have had it, so that a press on
        // the hidden close button of an unselected item only selects it; the keyboard
        // selects as it arrives.
        const bool keyboard =
            event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
        if (event->type() == QEvent::MouseButtonPress || keyboard) {
            strong->setSelected(true);
        }
    });
}

void VQX3ParticipantViewController::buildTexts(QHBoxLayout* layout,
                                               const std::shared_ptr<VQX3StagedContactModel>& entry,
                                               const QString& plain, bool contact) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    layout->addLayout(texts);
    m_nameTextField = new QLabel(m_view);
    m_nameTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette namePalette = m_nameTextField->palette();
    namePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    m_nameTextField->setPalette(namePalette);
    // A name that does not fit ends in an ellipsis, centred like the others.
    m_nameTextField->setAlignment(Qt::AlignCenter);
    m_nameTextField->setText(m_nameTextField->fontMetrics().elidedText(plain, Qt::ElideRight, NameMaximumWidth));
    m_nameTextField->setMaximumWidth(NameMaximumWidth);
    m_nameTextField->setAccessibleName(plain);
    m_typeTextField = new QLabel(typeName(), m_view);
    m_typeTextField->setObjectName(VQX3AutomationStagingAreaCollectionViewItemTypeIdentifier);
    m_typeTextField->setAlignment(Qt::AlignCenter);
    m_typeTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                            QStringLiteral("VQX3DefaultSmallFontSize")));
    QPalette typePalette = m_typeTextField->palette();
    typePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_typeTextField->setPalette(typePalette);
    m_nameTextField->setObjectName(contact ? VQX3AutomationStagingAreaCollectionViewItemNameIdentifier +
                                                 QStringLiteral(" > %1").arg(plain)
                                           : VQX3AutomationStagingAreaCollectionViewItemNameIdentifier);
    m_nameTextField->setToolTip(entry->number().isEmpty()
                                    ? VQX3LocalizedString("VQX3StagingArea.NoNumber", "No phone number")
                                    : entry->number());
    texts->addWidget(m_nameTextField);
    texts->addWidget(m_typeTextField);
}

void VQX3ParticipantViewController::showAvatar() {
    if (!m_avatarImageView) {
        return;
    }
    const QImage& picture = m_selected ? m_avatarWithOverlayImage : m_avatarImage;
    m_avatarImageView->setPixmap(QPixmap::fromImage(
        picture.scaled(AvatarDisplaySize, AvatarDisplaySize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QPushButton* VQX3ParticipantViewController::closeButton() const {
    return m_closeButton ? m_closeButton->underlyingButton() : nullptr;
}

void VQX3ParticipantViewController::setSelected(bool selected) {
    if (!m_view) {
        return;
    }
    if (selected) {
        // One selection in the strip: the other items let go of theirs.
        if (QWidget* strip = m_view->parentWidget()) {
            for (auto* sibling : strip->findChildren<VQX3ParticipantView*>(Qt::FindDirectChildrenOnly)) {
                if (sibling == m_view) {
                    continue;
                }
                auto other = std::dynamic_pointer_cast<VQX3ParticipantViewController>(sibling->delegate().lock());
                if (other && other->m_selected) {
                    other->setSelected(false);
                }
            }
        }
    }
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    showAvatar();
    if (!m_closeButton) {
        return;
    }
    m_closeButton->setEnabled(selected);
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_closeButton->graphicsEffect())) {
        auto* animation = new QPropertyAnimation(fade, "opacity", fade);
        animation->setDuration(CloseButtonFadeMilliseconds);
        animation->setEndValue(selected ? 1.0 : 0.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void VQX3ParticipantViewController::buildMenu() {
    m_menu = new QMenu(m_view);
    m_menu->setObjectName(VQX3AutomationStagingAreaParticipantMenuIdentifier);
    const std::weak_ptr<VQX3ParticipantViewController> weak = weak_from_this();
    const VQX3ContactPtr contact = m_contactModel->contact();
    QAction* header = m_menu->addAction(contact ? QStringLiteral("%1 %2").arg(contact->firstName(), contact->lastName())
                                                : m_contactModel->number());
    header->setEnabled(false);
    m_menu->addSeparator();
    if (contact) {
        QMenu* call = m_menu->addMenu(VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.call", "Call"));
        call->setObjectName(VQX3AutomationStagingAreaParticipantCallMenuIdentifier);
        const QList<VQX3ContactEndpoint> endpoints = contact->callEndpoints();
        if (endpoints.isEmpty()) {
            call->addAction(
                    VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.nophoneavailable", "No phone available"))
                ->setEnabled(false);
        }
        auto* numbers = new QActionGroup(call);
        for (const VQX3ContactEndpoint& endpoint : endpoints) {
            const QString address = endpoint.address();
            QAction* row =
                call->addAction(QStringLiteral("%1  %2").arg(validTypeNameForEndpoint(endpoint).toUpper(), address));
            row->setCheckable(true);
            row->setChecked(address == m_contactModel->number());
            row->setData(address);
            numbers->addAction(row);
            QObject::connect(row, &QAction::triggered, m_menu, [weak, address] {
                auto strong = weak.lock();
                if (!strong) {
                    return;
                }
                strong->m_contactModel->setNumber(address);
                if (strong->m_delegate) {
                    strong->m_delegate->updateParticipant(strong->m_contactModel);
                }
            });
        }
        addMessageMenu(contact, weak);
        m_menu->addSeparator();
    }
    QAction* remove = m_menu->addAction(
        VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.removefromsetup", "Remove from setup"));
    remove->setObjectName(VQX3AutomationStagingAreaParticipantMenuRemoveIdentifier);
    QObject::connect(remove, &QAction::triggered, m_menu, [weak] {
        auto strong = weak.lock();
        if (strong && strong->m_delegate) {
            strong->m_delegate->removeParticipant(strong->m_contactModel);
        }
    });
}

void VQX3ParticipantViewController::addMessageMenu(const VQX3ContactPtr& contact,
                                                   const std::weak_ptr<VQX3ParticipantViewController>& weak) {
    QMenu* message = m_menu->addMenu(VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.message", "Message"));
    message->setObjectName(VQX3AutomationStagingAreaParticipantMessageMenuIdentifier);
    const QList<VQX3ContactEndpoint> messaging = contact->validMessagingEndpoints();
    if (messaging.isEmpty()) {
        message
            ->addAction(
                VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.noaddressavailable", "No address available"))
            ->setEnabled(false);
    }
    // Only addresses that validation found usable can be picked.
    const bool validated = m_contactModel->messagingAddressValidationResult() == std::optional<bool>(true);
    auto* addresses = new QActionGroup(message);
    for (const VQX3ContactEndpoint& endpoint : messaging) {
        const QString address = endpoint.address();
        QAction* row =
            message->addAction(QStringLiteral("%1  %2").arg(validTypeNameForEndpoint(endpoint).toUpper(), address));
        row->setCheckable(true);
        row->setChecked(address == m_contactModel->messagingAddress());
        row->setEnabled(validated);
        row->setData(address);
        addresses->addAction(row);
        QObject::connect(row, &QAction::triggered, m_menu, [weak, address] {
            auto strong = weak.lock();
            if (!strong) {
                return;
            }
            strong->m_contactModel->setMessagingAddress(address);
            if (strong->m_delegate) {
                strong->m_delegate->updateParticipant(strong->m_contactModel);
            }
        });
    }
}

void VQX3ParticipantViewController::menuRequestedAtLocation(const QPointF& location) {
    if (!m_menu || !m_view) {
        return;
    }
    m_menu->popup(m_view->window()->mapToGlobal(location.toPoint()));
}

QString VQX3ParticipantViewController::typeName() const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    if (!contact) {
        return VQX3LocalizedString("VQX3KXEndpointLabelType.other", "Other");
    }
    // The kind of the number a call dials, rather than one word for every contact.
    for (const VQX3ContactEndpoint& endpoint : contact->callEndpoints()) {
        if (endpoint.address() == m_contactModel->number()) {
            const QString name = validTypeNameForEndpoint(endpoint);
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return VQX3LocalizedString("VQX3KXEndpointLabelType.work", "Work");
}

QString VQX3ParticipantViewController::validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    const auto manager = participantContactsManager();
    if (!manager || !contact) {
        return endpoint.typeName();
    }
    return manager->validTypeNameForEndpoint(endpoint, contact->details().isExtendedContactDetailsAvailable(),
                                             endpointsForEndpointType(endpoint.endpointType()));
}

QList<VQX3ContactEndpoint> VQX3ParticipantViewController::endpointsForEndpointType(unsigned endpointType) const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    if (!contact) {
        return {};
    }
    switch (endpointType) {
    case VQX3ContactEndpoint::Phone:
        return contact->callEndpoints();
    case VQX3ContactEndpoint::Mail:
        return contact->mailEndpoints();
    case VQX3ContactEndpoint::Messaging:
        return contact->validMessagingEndpoints();
    default:
        return {};
    }
}

QImage VQX3ParticipantViewController::avatarImage() const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    QImage picture = contact ? contact->avatarImage() : QImage();
    if (picture.isNull()) {
        picture = VQX3ToolkitImages::imageNamed(QStringLiteral("default-avatar-n"));
    }
    return VQX3NSImageExtension::roundImage(picture, QSizeF(AvatarSize, AvatarSize));
}

QString VQX3ParticipantViewController::displayText() const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    if (!contact) {
        return m_contactModel ? m_contactModel->number() : QString();
    }
    // As the contact lists show it: in the contacts manager's sort and display order.
    if (const auto manager = participantContactsManager()) {
        const QString shown =
            contact->attributedDisplayStringForSortOrder(manager->contactsSortOrder(), manager->contactDisplayOrder())
                .string();
        if (!shown.isEmpty()) {
            return shown;
        }
    }
    return m_contactModel->displayName();
}
