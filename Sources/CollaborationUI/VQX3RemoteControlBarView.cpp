#include "VQX3RemoteControlBarView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Platform/Foundation/Localization.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {
QFont remoteControlBarFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                          QStringLiteral("VQX3MenuItemFontSize"));
}

QString remoteControlBarColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(); }

// A white bar label; cut at its end with an ellipsis when the bar is short of room.
class RemoteControlBarLabel : public QLabel {
public:
    explicit RemoteControlBarLabel(QWidget* parent) : QLabel(parent) {
        setFont(remoteControlBarFont());
        setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                          .arg(remoteControlBarColour(QStringLiteral("VQX3White"))));
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        // A point above the middle, as the bar's pictures are drawn.
        painter.drawText(rect().adjusted(0, 0, 0, -2), int(alignment()), shown);
    }
};

QWidget* remoteControlBarSeparator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedSize(1, 13);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(remoteControlBarColour(QStringLiteral("VQX3DarkGray"))));
    return line;
}

VQX3HoverButton* remoteControlBarButton(const QString& objectName, const QString& picture, const QString& tooltip,
                                        int width, QWidget* parent) {
    auto* button = new VQX3HoverButton(parent);
    button->setObjectName(objectName);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(picture + QStringLiteral("_normal")));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(picture + QStringLiteral("_hover")));
    button->setButtonType(VQX3HoverButton::MomentaryChange);
    button->setCustomToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(width, VQX3RemoteControlBarView::BarHeight);
    return button;
}

QLabel* remoteControlBarEnd(const QString& picture, QWidget* parent) {
    auto* end = new QLabel(parent);
    const QImage image = VQX3ToolkitImages::imageNamed(picture);
    end->setPixmap(QPixmap::fromImage(image));
    end->setFixedSize(image.width(), VQX3RemoteControlBarView::BarHeight);
    end->setScaledContents(true);
    return end;
}
} // namespace

VQX3RemoteControlBarView::VQX3RemoteControlBarView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationRemoteControlBarViewIdentifier);
    setFixedHeight(BarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(remoteControlBarEnd(QStringLiteral("remote_control_bar_left"), this));
    m_container = new QWidget(this);
    m_container->setAttribute(Qt::WA_StyledBackground);
    m_container->setStyleSheet(
        QStringLiteral("background: %1;").arg(remoteControlBarColour(QStringLiteral("VQX3PresenceRed"))));
    auto* inner = new QHBoxLayout(m_container);
    inner->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_container, 1);
    row->addWidget(remoteControlBarEnd(QStringLiteral("remote_control_bar_right"), this));
}

void VQX3RemoteControlBarView::setContentView(QWidget* view) {
    if (m_content == view) {
        return;
    }
    if (m_content) {
        m_container->layout()->removeWidget(m_content);
        m_content->hide();
    }
    m_content = view;
    if (view) {
        view->setParent(m_container);
        m_container->layout()->addWidget(view);
        view->show();
    }
    adjustSize();
}

VQX3RemoteControlParticipantView::VQX3RemoteControlParticipantView(QWidget* parent) : QWidget(parent) {
    setMaximumWidth(MaximumWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_label = new RemoteControlBarLabel(this);
    m_label->setText(VQX3LocalizedString("VQX3RemoteControlIndicatorLabel", "REMOTE CONTROL"));
    m_label->setMinimumWidth(0);
    // The label gives way first when room is short; its text's width otherwise.
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pasteButton = remoteControlBarButton(VQX3AutomationRemoteControlBarViewPasteButtonIdentifier,
                                           QStringLiteral("remote_control_bar_paste"),
                                           VQX3LocalizedString("VQX3RemoteControlParticipantViewCopyButtonTooltip",
                                                               "Send copied text to the remote computer"),
                                           PasteButtonWidth, this);
    m_closeButton = remoteControlBarButton(
        VQX3AutomationRemoteControlBarViewCloseButtonIdentifier, QStringLiteral("remote_control_bar_close"),
        VQX3LocalizedString("VQX3RemoteControlCloseButtonTooltip", "End remote control"), CloseButtonWidth, this);
    row->addWidget(m_label, 1);
    row->addSpacing(9);
    row->addWidget(remoteControlBarSeparator(this), 0, Qt::AlignVCenter);
    row->addSpacing(7);
    row->addWidget(m_pasteButton, 0, Qt::AlignVCenter);
    row->addSpacing(7);
    row->addWidget(remoteControlBarSeparator(this), 0, Qt::AlignVCenter);
    row->addSpacing(11);
    row->addWidget(m_closeButton);
}

VQX3RemoteControlObserverView::VQX3RemoteControlObserverView(QWidget* parent) : QWidget(parent) {
    setMaximumWidth(MaximumWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new RemoteControlBarLabel(this);
    m_label->setObjectName(VQX3AutomationRemoteControlBarViewRemoteControlObserverLabelIdentifier);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    row->addWidget(m_label);
}

namespace {
QString remoteControlObserverFormat() {
    return VQX3LocalizedString("VQX3ParametrizedRemoteControlParticipantPresentingLabel", "%@ has Control");
}
} // namespace

int VQX3RemoteControlObserverView::maxParticipantNameWidth() const {
    return LabelRoom - QFontMetrics(m_label->font())
                           .horizontalAdvance(QString(remoteControlObserverFormat()).remove(QStringLiteral("%@")));
}

void VQX3RemoteControlObserverView::setParticipantName(const QString& name) {
    if (name.isNull()) {
        return;
    }
    const QString shortened =
        QFontMetrics(m_label->font()).elidedText(name, Qt::ElideRight, std::max(0, maxParticipantNameWidth()));
    m_label->setText(QString(remoteControlObserverFormat()).replace(QStringLiteral("%@"), shortened));
}
