#include "VQX3InstantConnectionWidgetViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3FontExtension.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

VQX3InstantConnectionWidgetViewController::VQX3InstantConnectionWidgetViewController(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("VQX3AutomationInstantConnectionWidgetIdentifier"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("VQX3AutomationInstantConnectionNameIdentifier"));
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                   QStringLiteral("VQX3DefaultMediumFontSize")));
    m_number = new QLabel(this);
    m_number->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    for (QLabel* label : {m_name, m_number}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(
                                                   QStringLiteral("VQX3InstantConnectionWidgetContactNameTextColor")));
        label->setPalette(palette);
    }
    auto* audio = new QPushButton(VQX3LocalizedString("VQX3InstantConnectionWidget.call", "Call"), this);
    audio->setObjectName(QStringLiteral("VQX3AutomationInstantConnectionCallButtonIdentifier"));
    audio->setAccessibleName(audio->text());
    auto* video = new QPushButton(VQX3LocalizedString("VQX3InstantConnectionWidget.video", "Video"), this);
    video->setObjectName(QStringLiteral("VQX3AutomationInstantConnectionVideoButtonIdentifier"));
    video->setAccessibleName(video->text());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(audio);
    buttons->addWidget(video);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(m_name);
    layout->addWidget(m_number);
    layout->addLayout(buttons);
    connect(audio, &QPushButton::clicked, this, [this] { call(false); });
    connect(video, &QPushButton::clicked, this, [this] { call(true); });
    setFixedWidth(220);
}

void VQX3InstantConnectionWidgetViewController::setContact(const std::shared_ptr<VQX3Contact>& contact) {
    m_contact = contact;
    m_name->setText(contact ? contact->displayName() : QString());
    m_number->setText(contact ? contact->phoneAddress() : QString());
}

void VQX3InstantConnectionWidgetViewController::call(bool video) {
    if (!m_contact || m_contact->phoneAddress().isEmpty()) {
        return;
    }
    auto callSessionManager = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    if (!callSessionManager) {
        return;
    }
    if (video) {
        callSessionManager->startVideoCallWithNumber(m_contact->phoneAddress());
    } else {
        callSessionManager->startCallWithNumber(m_contact->phoneAddress());
    }
}
