#include "VQX3ParticipantViewController.h"

#include "Platform/Foundation/Localization.h"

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
    m_view->setObjectName(QStringLiteral("VQX3StagingAreaParticipantItemID"));
    m_view->setAccessibleName(entry->displayName());
    m_view->setBackgroundRole(QPalette::AlternateBase); // each entry reads as a chip
    m_view->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(6, 2, 2, 2);
    const QString plain = entry->displayName();
    auto* name = new QLabel(plain, m_view);
    const bool contact = entry->contact() != nullptr;
    name->setObjectName(
        contact ? QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemNameIdentifier > %1").arg(plain)
                : QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemNameIdentifier"));
    name->setToolTip(entry->number().isEmpty() ? VQX3LocalizedString("VQX3StagingArea.NoNumber", "No phone number")
                                               : entry->number());
    layout->addWidget(name);
    m_closeButton = new QPushButton(QStringLiteral("\u00D7"), m_view);
    m_closeButton->setObjectName(
        contact ? QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier > %1").arg(plain)
                : QStringLiteral("VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier"));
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
    m_menu->setObjectName(QStringLiteral("VQX3StagingAreaParticipantMenu"));
    const std::weak_ptr<VQX3ParticipantViewController> weak = weak_from_this();
    const VQX3ContactPtr contact = m_contactModel->contact();
    QAction* header = m_menu->addAction(contact ? QStringLiteral("%1 %2").arg(contact->firstName(), contact->lastName())
                                                : m_contactModel->number());
    header->setEnabled(false);
    m_menu->addSeparator();
    if (contact) {
        QMenu* call = m_menu->addMenu(VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.call", "Call"));
        call->setObjectName(QStringLiteral("VQX3StagingAreaParticipantCallMenu"));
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
        m_menu->addSeparator();
    }
    QAction* remove = m_menu->addAction(
        VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.removefromsetup", "Remove from setup"));
    remove->setObjectName(QStringLiteral("VQX3StagingAreaParticipantMenuRemove"));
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
