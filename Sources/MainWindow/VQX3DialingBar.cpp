#include "VQX3DialingBar.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/MainWindow/VQX3DialPadView.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "Sources/Support/VQX3ToolkitImages.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// A bar button's picture: its own under the pointer and while disabled, where it has them.
class BarButtonImages : public QObject {
public:
    BarButtonImages(QPushButton* button, const QString& imageBase) : QObject(button), m_button(button) {
        const auto image = [&](const QString& form) {
            return QPixmap::fromImage(VQX3ToolkitImages::imageNamed(imageBase + form + QStringLiteral("_icon")));
        };
        const QPixmap disabled = image(QStringLiteral("_disabled"));
        for (QIcon* icon : {&m_normal, &m_hover}) {
            if (!disabled.isNull()) {
                icon->addPixmap(disabled, QIcon::Disabled);
            }
        }
        m_normal.addPixmap(image(QString()), QIcon::Normal);
        m_hover.addPixmap(image(QStringLiteral("_hover")), QIcon::Normal);
        m_hover.addPixmap(image(QStringLiteral("_hover")), QIcon::Active);
        m_normal.addPixmap(image(QStringLiteral("_hover")), QIcon::Active); // with the focus
        button->setIcon(m_normal);
        button->setIconSize(QSize(18, 18));
        button->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            m_button->setIcon(m_hover);
        } else if (event->type() == QEvent::Leave) {
            m_button->setIcon(m_normal);
        }
        return false;
    }

private:
    QPushButton* m_button;
    QIcon m_normal;
    QIcon m_hover;
};

} // namespace

QPushButton* VQX3DialingBar::makeBarButton(QWidget* parent, const QString& objectName, const QString& title,
                                           const QString& imageBase, bool withTitle) {
    auto* button = new QPushButton(withTitle ? title : QString(), parent);
    if (!imageBase.isEmpty()) {
        new BarButtonImages(button, imageBase);
    }
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setFlat(true);
    button->setAutoDefault(true); // Return presses it while it has the focus
    button->setCursor(Qt::PointingHandCursor);
    setTitleColors(button, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")),
                   VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")),
                   VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    return button;
}

void VQX3DialingBar::setTitleColors(QPushButton* button, const QColor& normal, const QColor& hover,
                                    const QColor& disabled) {
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 3px 8px; }"
                                         "QPushButton:hover { color: %2; } QPushButton:focus { color: %2; }"
                                         "QPushButton:disabled { color: %3; }")
                              .arg(normal.name(), hover.name(), disabled.name()));
}

VQX3DialingBar::VQX3DialingBar(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationDialingBarIdentifier);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Picture buttons, named in words for a screen reader.
    m_audioCallButton =
        makeBarButton(this, VQX3AutomationDialPadCallButtonIdentifier, VQX3LocalizedString("VQX3DialPad.Call", "Call"),
                      QStringLiteral("audio_call"), false);
    m_videoCallButton =
        makeBarButton(this, VQX3AutomationDialPadVideoCallButtonIdentifier,
                      VQX3LocalizedString("VQX3DialPad.VideoCall", "Video"), QStringLiteral("video_call"), false);
    m_redialCallButton =
        makeBarButton(this, VQX3AutomationDialPadRedialButtonIdentifier,
                      VQX3LocalizedString("VQX3DialPad.Redial", "Redial"), QStringLiteral("redial_call"), false);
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
    for (int type = 0; type < 12; ++type) {
        auto* slot = new QWidget(this);
        auto* fill = new QHBoxLayout(slot);
        fill->setContentsMargins(0, 0, 0, 0);
        const int index = slotForButtonType(type);
        grid->addWidget(slot, index / 3, index % 3);
        m_buttonPlaceholders.insert(type, slot);
    }
}

int VQX3DialPadGrid::slotForButtonType(int buttonType) {
    switch (buttonType) {
    case VQX3DialPadHelper::StarButtonType:
        return 9;
    case VQX3DialPadHelper::ZeroButtonType:
        return 10;
    default:
        return buttonType;
    }
}

void VQX3DialPadGrid::highlightButton(int buttonType) {
    QWidget* slot = m_buttonPlaceholders.value(buttonType);
    const auto keys = slot ? slot->findChildren<VQX3DialButton*>(Qt::FindDirectChildrenOnly) : QList<VQX3DialButton*>();
    if (!keys.isEmpty()) {
        keys.last()->setHighlighted(true);
    }
}

void VQX3DialPadGrid::removeHighlightFromButton(int buttonType) {
    QWidget* slot = m_buttonPlaceholders.value(buttonType);
    const auto keys = slot ? slot->findChildren<VQX3DialButton*>(Qt::FindDirectChildrenOnly) : QList<VQX3DialButton*>();
    if (!keys.isEmpty()) {
        keys.last()->setHighlighted(false);
    }
}

void VQX3DialPadGrid::setHiddenHorizontalTopLine(bool hidden) {
    m_topLineHidden = hidden;
    layout()->setContentsMargins(0, hidden ? 0 : 1, 0, 0);
}
