#include "VQX3DialingBar.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton* VQX3DialingBar::makeBarButton(QWidget* parent, const QString& objectName, const QString& title) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 3px 8px; }"
                                         "QPushButton:hover { color: %2; } QPushButton:focus { color: %2; }"
                                         "QPushButton:disabled { color: %3; }")
                              .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name(),
                                   VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")).name(),
                                   VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")).name()));
    return button;
}

VQX3DialingBar::VQX3DialingBar(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationDialingBarIdentifier);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_audioCallButton =
        makeBarButton(this, VQX3AutomationDialPadCallButtonIdentifier, VQX3LocalizedString("VQX3DialPad.Call", "Call"));
    m_videoCallButton = makeBarButton(this, VQX3AutomationDialPadVideoCallButtonIdentifier,
                                      VQX3LocalizedString("VQX3DialPad.VideoCall", "Video"));
    m_redialCallButton = makeBarButton(this, VQX3AutomationDialPadRedialButtonIdentifier,
                                       VQX3LocalizedString("VQX3DialPad.Redial", "Redial"));
    for (QPushButton* button : {m_audioCallButton, m_videoCallButton, m_redialCallButton}) {
        button->setEnabled(false);
        row->addWidget(button);
    }
    connect(m_audioCallButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->audioCall();
        }
    });
    connect(m_videoCallButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->videoCall();
        }
    });
    connect(m_redialCallButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->redial();
        }
    });
}

VQX3DialPadInputView::VQX3DialPadInputView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationDialPadInputViewIdentifier);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3IceBlue")));
    setPalette(colours);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 2, 0);
}

VQX3DialPadGrid::VQX3DialPadGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationDialPadGridIdentifier);
    setAutoFillBackground(true);
    QPalette lines = palette();
    lines.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    setPalette(lines);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 1, 0, 0);
    grid->setSpacing(1);
}

void VQX3DialPadGrid::addKey(QWidget* key, int slot) {
    static_cast<QGridLayout*>(layout())->addWidget(key, slot / 3, slot % 3);
}
