#include "VQX3StagingAreaViewController.h"

#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString numberOf(const QVariant& participant) {
    if (participant.typeId() == QMetaType::QVariantMap) {
        return participant.toMap().value(QStringLiteral("number")).toString();
    }
    return participant.toString();
}

QPushButton* makeButton(const QString& identifier, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(identifier);
    button->setAccessibleName(title);
    return button;
}

} // namespace

VQX3StagingAreaViewController::VQX3StagingAreaViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(NibName);
    setAccessibleName(VQX3LocalizedString("VQX3StagingArea.AccessibleName", "Staging area"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    m_groupNameField = new QLineEdit(this);
    m_groupNameField->setObjectName(QStringLiteral("VQX3AutomationStagingAreaGroupNameFieldIdentifier"));
    m_groupNameField->setAccessibleName(VQX3LocalizedString("VQX3StagingArea.GroupName", "Group name"));
    m_groupNameField->setPlaceholderText(m_groupNameField->accessibleName());
    column->addWidget(m_groupNameField);
    m_participantsLabel = new QLabel(this);
    m_participantsLabel->setObjectName(QStringLiteral("VQX3AutomationStagingAreaParticipantsIdentifier"));
    m_participantsLabel->setWordWrap(true);
    column->addWidget(m_participantsLabel, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_closeButton = makeButton(QStringLiteral("VQX3AutomationStagingAreaCloseButtonIdentifier"),
                               VQX3LocalizedString("VQX3StagingArea.Close", "Close"), this);
    m_audioCallButton = makeButton(QStringLiteral("VQX3AutomationStagingAreaAudioCallButtonIdentifier"),
                                   VQX3LocalizedString("VQX3StagingArea.AudioCall", "Audio Call"), this);
    m_videoCallButton = makeButton(QStringLiteral("VQX3AutomationStagingAreaVideoCallButtonIdentifier"),
                                   VQX3LocalizedString("VQX3StagingArea.VideoCall", "Video Call"), this);
    row->addWidget(m_closeButton);
    row->addWidget(m_audioCallButton);
    row->addWidget(m_videoCallButton);
    column->addLayout(row);
    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->hideStagingArea();
        }
    });
    connect(m_audioCallButton, &QPushButton::clicked, this, [this] {
        if (m_delegate && !numbers().isEmpty()) {
            m_delegate->startAudioConferenceWithNumbers(numbers());
        }
    });
    connect(m_videoCallButton, &QPushButton::clicked, this, [this] {
        if (m_delegate && !numbers().isEmpty()) {
            m_delegate->startVideoConferenceWithNumbers(numbers());
        }
    });
    refresh();
}

QStringList VQX3StagingAreaViewController::numbers() const {
    QStringList result;
    for (const QVariant& participant : m_participants) {
        const QString number = numberOf(participant);
        if (!number.isEmpty()) {
            result << number;
        }
    }
    return result;
}

void VQX3StagingAreaViewController::addParticipantsToStagingArea(const QVariantList& contacts) {
    for (const QVariant& contact : contacts) {
        if (!m_participants.contains(contact)) {
            m_participants << contact;
        }
    }
    refresh();
}

int VQX3StagingAreaViewController::addParticipantToStagingAreaFromURL(const QUrl& url) {
    if (!isURLSupported(url)) {
        return Invalid;
    }
    // Links come from any page or program: only a number that passes the dial-string
    // rule is staged.
    const QString number = VQX3FullModeMainWindowController::dialStringFromURL(url);
    if (number.isEmpty()) {
        return Invalid;
    }
    m_participants = {number};
    refresh();
    return Added;
}

void VQX3StagingAreaViewController::clearStagingArea() {
    m_participants.clear();
    refresh();
}

bool VQX3StagingAreaViewController::isURLSupported(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return !url.isEmpty() && (scheme == QLatin1String("tel") || scheme == QLatin1String("callto"));
}

void VQX3StagingAreaViewController::setupStagingAreaVisibilityForMode() {
    const unsigned state = m_delegate ? m_delegate->stagingAreaState() : 0;
    const bool group = state == 1 || state == 2;
    m_groupNameField->setVisible(state == 1);
    m_audioCallButton->setVisible(!group);
    m_videoCallButton->setVisible(!group);
}

void VQX3StagingAreaViewController::refresh() {
    QStringList names;
    for (const QVariant& participant : m_participants) {
        const QVariantMap map = participant.toMap();
        const QString name = map.value(QStringLiteral("name")).toString();
        names << (name.isEmpty() ? numberOf(participant) : name);
    }
    m_participantsLabel->setText(
        names.isEmpty() ? VQX3LocalizedString("VQX3StagingArea.Empty", "Drag contacts here or type a number")
                        : names.join(QStringLiteral(", ")));
    const bool any = !numbers().isEmpty();
    m_audioCallButton->setEnabled(any);
    m_videoCallButton->setEnabled(any);
}
