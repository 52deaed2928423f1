#include "VQX3ParticipantViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"

#include <QPainter>
#include <QVBoxLayout>

#include <QActionGroup>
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

void VQX3ParticipantViewController::configureWithContact(const std::shared_ptr<VQX3StagedContactModel>& entry,
                                                         VQX3ParticipantViewControllerDelegate* delegate,
                                                         QWidget* parent) {
    m_contactModel = entry;
    m_delegate = delegate;
    m_view = new VQX3ParticipantView(parent);
    m_view->setDelegate(weak_from_this());
    m_view->setObjectName(VQX3AutomationStagingAreaParticipantItemIDIdentifier);
    m_view->setAccessibleName(entry->displayName());
    m_view->setBackgroundRole(QPalette::AlternateBase); // each entry reads as a chip
    m_view->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(4, 2, 2, 2);
    const QString plain = entry->displayName();
    const bool contact = entry->contact() != nullptr;
    m_avatarImageView = new QLabel(m_view);
    m_avatarImageView->setObjectName(VQX3AutomationStagingAreaCollectionViewItemAvatarIdentifier);
    m_avatarImageView->setFixedSize(AvatarDisplaySize, AvatarDisplaySize);
    m_avatarImageView->setPixmap(QPixmap::fromImage(
        avatarImage().scaled(AvatarDisplaySize, AvatarDisplaySize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(m_avatarImageView);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    layout->addLayout(texts);
    auto* name = new QLabel(plain, m_view);
    name->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_typeTextField = new QLabel(typeName(), m_view);
    m_typeTextField->setObjectName(VQX3AutomationStagingAreaCollectionViewItemTypeIdentifier);
    m_typeTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                            QStringLiteral("VQX3DefaultSmallFontSize")));
    QPalette typePalette = m_typeTextField->palette();
    typePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_typeTextField->setPalette(typePalette);
    name->setObjectName(contact ? VQX3AutomationStagingAreaCollectionViewItemNameIdentifier +
                                      QStringLiteral(" > %1").arg(plain)
                                : VQX3AutomationStagingAreaCollectionViewItemNameIdentifier);
    name->setToolTip(entry->number().isEmpty() ? VQX3LocalizedString("VQX3StagingArea.NoNumber", "No phone number")
                                               : entry->number());
    texts->addWidget(name);
    texts->addWidget(m_typeTextField);
    m_closeButton = new QPushButton(QStringLiteral("\u00D7"), m_view);
    m_closeButton->setObjectName(contact ? VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier +
                                               QStringLiteral(" > %1").arg(plain)
                                         : VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier);
    m_closeButton->setAccessibleName(
        VQX3LocalizedString("VQX3StagingArea.RemoveParticipant", "Remove %@").replace(QStringLiteral("%@"), plain));
    m_closeButton->setFixedWidth(24);
    m_closeButton->setFlat(true);
    layout->addWidget(m_closeButton);
    const std::weak_ptr<VQX3ParticipantViewController> weak = weak_from_this();
    QObject::connect(m_closeButton, &QPushButton::clicked, m_view, [weak] {
        auto strong = weak.lock();
        if (strong && strong->m_delegate) {
            strong->m_delegate->removeParticipant(strong->m_contactModel);
        }
    });
    buildMenu();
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
            QAction* row = call->addAction(QStringLiteral("%1  %2").arg(endpoint.typeName().toUpper(), address));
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
        QMenu* message =
            m_menu->addMenu(VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.message", "Message"));
        message->setObjectName(VQX3AutomationStagingAreaParticipantMessageMenuIdentifier);
        const QList<VQX3ContactEndpoint> messaging = contact->validMessagingEndpoints();
        if (messaging.isEmpty()) {
            message
                ->addAction(VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.noaddressavailable",
                                                "No address available"))
                ->setEnabled(false);
        }
        // Only addresses that validation found usable can be picked.
        const bool validated = m_contactModel->messagingAddressValidationResult() == std::optional<bool>(true);
        auto* addresses = new QActionGroup(message);
        for (const VQX3ContactEndpoint& endpoint : messaging) {
            const QString address = endpoint.address();
            QAction* row = message->addAction(QStringLiteral("%1  %2").arg(endpoint.typeName().toUpper(), address));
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
        if (endpoint.address() == m_contactModel->number() && !endpoint.typeName().isEmpty()) {
            return endpoint.typeName();
        }
    }
    return VQX3LocalizedString("VQX3KXEndpointLabelType.work", "Work");
}

QImage VQX3ParticipantViewController::avatarImage() const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    QImage picture = contact ? contact->avatarImage() : QImage();
    if (picture.isNull()) {
        // The default avatar: the first letter of the name on the theme's blue.
        picture = QImage(AvatarSize, AvatarSize, QImage::Format_ARGB32_Premultiplied);
        picture.fill(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        QPainter painter(&picture);
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        QFont font = painter.font();
        font.setPixelSize(AvatarSize / 2);
        painter.setFont(font);
        const QString name = m_contactModel ? m_contactModel->displayName() : QString();
        painter.drawText(QRect(0, 0, AvatarSize, AvatarSize), Qt::AlignCenter,
                         contact ? name.left(1).toUpper() : QStringLiteral("#"));
    }
    return VQX3NSImageExtension::roundImage(picture, QSizeF(AvatarSize, AvatarSize));
}
