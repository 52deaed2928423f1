#include "VQX3InstantConnectionWidgetViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

QList<VQX3InstantConnectionWidgetViewController::RowKind>
VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(int endpoints) {
    QList<RowKind> rows;
    for (int i = 0; i < endpoints; ++i) {
        rows << RowKind::Endpoint;
    }
    for (int i = std::max(0, endpoints); i < MinimumRows; ++i) {
        rows << RowKind::Filler;
    }
    if (endpoints > 0) {
        rows << RowKind::Separator;
    }
    return rows;
}

VQX3InstantConnectionWidgetViewController::VQX3InstantConnectionWidgetViewController(QWidget* parent)
    : QWidget(parent) {
    setObjectName(VQX3AutomationInstantConnectionWidgetIdentifier);
    m_firstName = new QLabel(this);
    m_firstName->setObjectName(VQX3AutomationInstantConnectionNameIdentifier);
    m_lastName = new QLabel(this);
    m_lastName->setObjectName(VQX3AutomationInstantConnectionLastNameIdentifier);
    for (QLabel* label : {m_firstName, m_lastName}) {
        label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize")));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(
                                                   QStringLiteral("VQX3InstantConnectionWidgetContactNameTextColor")));
        label->setPalette(palette);
    }
    m_audio = new QPushButton(VQX3LocalizedString("VQX3InstantConnectionWidget.call", "Call"), this);
    m_audio->setObjectName(VQX3AutomationInstantConnectionCallButtonIdentifier);
    m_audio->setAccessibleName(
        VQX3LocalizedString("VQX3InstantConnectionWidgetViewController.audioConnectButton.accessibility",
                            "Engagement Bar Widget Audio Connect"));
    m_video = new QPushButton(VQX3LocalizedString("VQX3InstantConnectionWidget.video", "Video"), this);
    m_video->setObjectName(VQX3AutomationInstantConnectionVideoButtonIdentifier);
    m_video->setAccessibleName(
        VQX3LocalizedString("VQX3InstantConnectionWidgetViewController.videoConnectButton.accessibility",
                            "Engagement Bar Widget Video Connect"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_audio);
    buttons->addWidget(m_video);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(m_firstName);
    layout->addWidget(m_lastName);
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    layout->addLayout(m_list);
    layout->addLayout(buttons);
    // Both buttons call the first endpoint; without one they are off.
    connect(m_audio, &QPushButton::clicked, this, [this] { call(firstEndpointAddress(), false); });
    connect(m_video, &QPushButton::clicked, this, [this] { call(firstEndpointAddress(), true); });
    setFixedWidth(220);
    QPointer<VQX3InstantConnectionWidgetViewController> guard(this);
    VQX3AudioFeatureManager::sharedAudioFeatureManager().addObserver(
        this, guardedObserver(guard, &VQX3InstantConnectionWidgetViewController::updateAudioButtonState),
        VQX3NotificationAudioCallCanBeStarted);
    VQX3VideoFeatureManager::sharedVideoFeatureManager().addObserver(
        this, guardedObserver(guard, &VQX3InstantConnectionWidgetViewController::updateVideoButtonState),
        VQX3NotificationVideoCallCanBeStarted);
    updateAudioButtonState();
    updateVideoButtonState();
}

VQX3InstantConnectionWidgetViewController::~VQX3InstantConnectionWidgetViewController() {
    VQX3AudioFeatureManager::sharedAudioFeatureManager().removeObserver(this);
    VQX3VideoFeatureManager::sharedVideoFeatureManager().removeObserver(this);
}

void VQX3InstantConnectionWidgetViewController::setContact(const std::shared_ptr<VQX3Contact>& contact) {
    m_contact = contact;
    m_firstName->setText(contact ? contact->firstName() : QString());
    m_lastName->setText(contact ? contact->lastName() : QString());
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_endpointButtons.clear();
    const auto endpoints = contact ? contact->callEndpoints() : QList<VQX3ContactEndpoint>();
    m_rows = rowModelForEndpointCount(static_cast<int>(endpoints.size()));
    int endpoint = 0;
    for (const RowKind kind : std::as_const(m_rows)) {
        QWidget* row = nullptr;
        if (kind == RowKind::Endpoint) {
            const VQX3ContactEndpoint& entry = endpoints.at(endpoint++);
            const bool preferred = contact && entry.address() == contact->phoneAddress();
            auto* button = new QPushButton(
                QStringLiteral("%1%2  %3")
                    .arg(preferred ? QStringLiteral("\u2605 ") : QString(), entry.typeName(), entry.address()),
                this);
            button->setFlat(true);
            button->setAccessibleName(QStringLiteral("%1 %2").arg(entry.typeName(), entry.address()));
            // The row's own address is called (not the contact's preferred one).
            const QString address = entry.address();
            connect(button, &QPushButton::clicked, this, [this, address] { call(address, false); });
            m_endpointButtons << button;
            row = button;
        } else {
            row = new QWidget(this);
            row->setFixedHeight(kind == RowKind::Separator ? SeparatorHeight : 24);
        }
        m_list->addWidget(row);
        m_rowWidgets << row;
    }
    updateAudioButtonState();
    updateVideoButtonState();
}

QString VQX3InstantConnectionWidgetViewController::firstEndpointAddress() const {
    const auto endpoints = m_contact ? m_contact->callEndpoints() : QList<VQX3ContactEndpoint>();
    return endpoints.isEmpty() ? QString() : endpoints.first().address();
}

void VQX3InstantConnectionWidgetViewController::updateAudioButtonState() {
    m_audio->setEnabled(VQX3AudioFeatureManager::audioCallCanBeStarted() && !firstEndpointAddress().isEmpty());
}

void VQX3InstantConnectionWidgetViewController::updateVideoButtonState() {
    m_video->setEnabled(VQX3VideoFeatureManager::videoCallCanBeStarted() && !firstEndpointAddress().isEmpty());
}

void VQX3InstantConnectionWidgetViewController::call(const QString& address, bool video) {
    if (address.isEmpty()) {
        return; // a contact without an endpoint: nothing to call
    }
    if (m_callStarter) {
        m_callStarter(address, video);
        return;
    }
    auto callSessionManager = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    if (!callSessionManager) {
        return;
    }
    if (video) {
        callSessionManager->startVideoCallWithNumber(address);
    } else {
        callSessionManager->startCallWithNumber(address);
    }
}
