#include "VQX3ContentSharingSendingToolbarWindow.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/SharingUI/VQX3RemoteControlGrantListViewController.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Platform/Foundation/Localization.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString toolbarColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(QColor::HexArgb); }

// A floating panel under the anchor, closed when it loses focus.
void showBelow(QWidget* panel, QWidget* anchor) {
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    panel->move(below.x() - panel->width() / 2, below.y() + 4);
    panel->show();
}
} // namespace

VQX3ContentSharingSendingToolbarWindow::VQX3ContentSharingSendingToolbarWindow(
    std::shared_ptr<VQX3Collaboration> collaboration, QWidget* parent)
    : QWidget(parent), m_collaboration(std::move(collaboration)) {
    setObjectName(VQX3AutomationContentSharingToolbarIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.title", "Sharing toolbar"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(VQX3SharingGeometry::ToolbarWidth,
                 VQX3SharingGeometry::ToolbarStripHeight + VQX3SharingGeometry::RemoteControlBarHeight);
    // The strip and the bar under it are placed by hand (layoutStrip), so that they can
    // slide out of the window.
    m_strip = new QWidget(this);
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setFixedHeight(VQX3SharingGeometry::ToolbarStripHeight);
    m_strip->setStyleSheet(
        QStringLiteral("QWidget { background: %1; border-radius: 6px; } QToolButton { color: %2; "
                       "border: none; padding: 2px; } QToolButton:checked { color: %3; } "
                       "QToolButton:disabled { color: %4; }")
            .arg(toolbarColour(QStringLiteral("VQX3NavyBlack")), toolbarColour(QStringLiteral("VQX3White")),
                 toolbarColour(QStringLiteral("VQX3MidOrange")), toolbarColour(QStringLiteral("VQX3MidGray"))));
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(2);
    m_pen = addButton(VQX3AutomationContentSharingDrawingButtonIdentifier,
                      VQX3LocalizedString("VQX3ContentSharingToolbar.pen", "Pen"), true);
    m_pointer = addButton(VQX3AutomationContentSharingMarkerButtonIdentifier,
                          VQX3LocalizedString("VQX3ContentSharingToolbar.pointer", "Pointer"), true);
    m_color = addButton(VQX3AutomationContentSharingColorPaletteButtonIdentifier,
                        VQX3LocalizedString("VQX3ContentSharingToolbar.color", "Pen colour"), false);
    m_changeScreen = addButton(VQX3AutomationContentSharingChangeScreenButtonIdentifier,
                               VQX3LocalizedString("VQX3ContentSharingToolbar.changeScreen", "Change screen"), false);
    m_remoteControl = addButton(VQX3AutomationContentSharingPointerButtonIdentifier,
                                VQX3LocalizedString("VQX3ContentSharingToolbar.grantControl", "Give control"), false);
    m_pause = addButton(VQX3AutomationContentSharingPauseButtonIdentifier,
                        VQX3LocalizedString("VQX3ContentSharingToolbar.pause", "Pause"), true);
    m_stop = addButton(VQX3AutomationContentSharingStopSharingButtonIdentifier,
                       VQX3LocalizedString("VQX3ContentSharingToolbar.stop", "Stop"), false);
    // Seven controls in 295 points: each shows a symbol; its title is its tooltip and
    // what a screen reader reads.
    const QList<std::pair<QToolButton*, QString>> glyphs{
        {m_pen, QStringLiteral("✎")},          {m_pointer, QStringLiteral("➤")},       {m_color, QStringLiteral("●")},
        {m_changeScreen, QStringLiteral("⧉")}, {m_remoteControl, QStringLiteral("⇄")}, {m_pause, QStringLiteral("❚❚")},
        {m_stop, QStringLiteral("■")}};
    for (const auto& [button, glyph] : glyphs) {
        button->setText(glyph);
        button->setMinimumWidth(36);
    }
    for (QToolButton* button : {m_pen, m_pointer, m_color, m_changeScreen, m_remoteControl, m_pause, m_stop}) {
        row->addWidget(button);
    }
    m_remoteControlBar = new QWidget(this);
    m_remoteControlBar->setAttribute(Qt::WA_StyledBackground);
    m_remoteControlBar->setFixedHeight(VQX3SharingGeometry::RemoteControlBarHeight);
    m_remoteControlBar->setStyleSheet(
        QStringLiteral("background: %1; color: %2;")
            .arg(toolbarColour(QStringLiteral("VQX3PresenceRed")), toolbarColour(QStringLiteral("VQX3White"))));
    auto* bar = new QHBoxLayout(m_remoteControlBar);
    bar->setContentsMargins(6, 0, 2, 0);
    m_remoteControlLabel = new QLabel(m_remoteControlBar);
    m_remoteControlLabel->setObjectName(VQX3AutomationRemoteControlPresenterLabelIdentifier);
    bar->addWidget(m_remoteControlLabel, 1);
    m_endRemoteControl =
        new QPushButton(VQX3LocalizedString("VQX3RemoteControl.takeBack", "Take back control"), m_remoteControlBar);
    m_endRemoteControl->setObjectName(VQX3AutomationRemoteControlPresenterCloseButtonIdentifier);
    m_endRemoteControl->setAccessibleName(m_endRemoteControl->text());
    m_endRemoteControl->setFlat(true);
    bar->addWidget(m_endRemoteControl);
    m_remoteControlBar->setVisible(false);
    layoutStrip();

    connect(m_pen, &QToolButton::toggled, this, &VQX3ContentSharingSendingToolbarWindow::penToggled);
    connect(m_pointer, &QToolButton::toggled, this, &VQX3ContentSharingSendingToolbarWindow::pointerToggled);
    connect(m_color, &QToolButton::clicked, this, &VQX3ContentSharingSendingToolbarWindow::showColorPicker);
    connect(m_changeScreen, &QToolButton::clicked, this, &VQX3ContentSharingSendingToolbarWindow::showChangeScreenMenu);
    connect(m_remoteControl, &QToolButton::clicked, this, &VQX3ContentSharingSendingToolbarWindow::showGrantList);
    connect(m_stop, &QToolButton::clicked, this, &VQX3ContentSharingSendingToolbarWindow::stopRequested);
    connect(m_endRemoteControl, &QPushButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindow::endRemoteControlRequested);
    // The button keeps its look until the sharing reports the pause or the resume: a
    // failed pause must not show a paused screen that is still being sent.
    connect(m_pause, &QToolButton::clicked, this, [this] {
        const bool wasPaused = !m_pause->isChecked();
        m_pause->setChecked(wasPaused);
        if (wasPaused) {
            emit resumeRequested();
        } else {
            emit pauseRequested();
        }
    });
}

QToolButton* VQX3ContentSharingSendingToolbarWindow::addButton(const QString& identifier, const QString& title,
                                                               bool checkable) {
    auto* button = new QToolButton(m_strip);
    button->setObjectName(identifier);
    button->setText(title);
    button->setAccessibleName(title);
    button->setToolTip(title);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void VQX3ContentSharingSendingToolbarWindow::updatePauseButtonsForPausedSharing(bool paused) {
    m_pause->setChecked(paused);
    const QString title = paused ? VQX3LocalizedString("VQX3ContentSharingToolbar.resume", "Resume")
                                 : VQX3LocalizedString("VQX3ContentSharingToolbar.pause", "Pause");
    m_pause->setText(paused ? QStringLiteral("▶") : QStringLiteral("❚❚"));
    m_pause->setToolTip(title);
    m_pause->setAccessibleName(title);
}

void VQX3ContentSharingSendingToolbarWindow::setRemoteControlBar(bool shown, const QString& controllerName) {
    m_remoteControlBar->setVisible(shown);
    m_remoteControlLabel->setText(
        VQX3LocalizedString("VQX3RemoteControlPresenterLabel", "%@ is controlling your screen")
            .replace(QStringLiteral("%@"), controllerName));
    m_endRemoteControl->setEnabled(shown);
}

void VQX3ContentSharingSendingToolbarWindow::setColor(const QColor& colour) {
    m_color->setStyleSheet(QStringLiteral("QToolButton { border-bottom: 3px solid %1; }").arg(colour.name()));
}

void VQX3ContentSharingSendingToolbarWindow::showChangeScreenMenu() {
    auto* menu = new VQX3SharingTypeSelectionViewController(m_collaboration);
    menu->setFromView(m_changeScreen);
    m_popup = menu;
    showBelow(menu, m_changeScreen);
}

void VQX3ContentSharingSendingToolbarWindow::showGrantList() {
    auto* list = new VQX3RemoteControlGrantListViewController(m_collaboration);
    connect(list, &VQX3RemoteControlGrantListViewController::granted, list, &QWidget::close);
    m_popup = list;
    showBelow(list, m_remoteControl);
}

void VQX3ContentSharingSendingToolbarWindow::showColorPicker() {
    auto* picker = new QWidget;
    picker->setObjectName(VQX3AutomationContentSharingColorPickerIdentifier);
    picker->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.color", "Pen colour"));
    auto* grid = new QGridLayout(picker);
    for (int i = 0; i < 16; ++i) {
        const QColor colour = VQX3ColorExtension::colorForKeyPath(
            QString(VQX3ColorExtension::ColorPickerKeyFormat).replace(QStringLiteral("%d"), QString::number(i + 1)));
        auto* swatch = new QPushButton(picker);
        swatch->setObjectName(VQX3AutomationContentSharingColorIdentifier + QString::number(i + 1));
        swatch->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.colorNumber", "Colour %@")
                                      .replace(QStringLiteral("%@"), QString::number(i + 1)));
        swatch->setFixedSize(22, 22);
        swatch->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colour.name()));
        connect(swatch, &QPushButton::clicked, this, [this, picker, colour] {
            setColor(colour);
            emit colorChosen(colour);
            picker->close();
        });
        grid->addWidget(swatch, i / 4, i % 4);
    }
    m_popup = picker;
    showBelow(picker, m_color);
}

void VQX3ContentSharingSendingToolbarWindow::mousePressEvent(QMouseEvent* event) {
    if (m_movable && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = event->globalPosition().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        const QPoint now = event->globalPosition().toPoint();
        emit dragged(now - m_dragStart);
        m_dragStart = now;
    }
    QWidget::mouseMoveEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging) {
        m_dragging = false;
        emit dragFinished();
    }
    QWidget::mouseReleaseEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::layoutStrip() {
    m_strip->setGeometry(0, m_stripOffset, width(), VQX3SharingGeometry::ToolbarStripHeight);
    m_remoteControlBar->setGeometry(0, m_stripOffset + VQX3SharingGeometry::ToolbarStripHeight, width(),
                                    VQX3SharingGeometry::RemoteControlBarHeight);
}

void VQX3ContentSharingSendingToolbarWindow::setStripOffset(int offset) {
    m_stripOffset = offset;
    layoutStrip();
}

void VQX3ContentSharingSendingToolbarWindow::slideStripTo(int offset, int durationMs,
                                                          std::function<void()> completion) {
    if (m_slide) {
        m_slide->disconnect(this);
        m_slide->stop();
        m_slide->deleteLater();
    }
    auto* slide = new QPropertyAnimation(this, "stripOffset", this);
    slide->setDuration(durationMs);
    slide->setStartValue(m_stripOffset);
    slide->setEndValue(offset);
    connect(slide, &QPropertyAnimation::finished, this, [this, slide, completion = std::move(completion)] {
        slide->deleteLater();
        if (m_slide == slide) {
            m_slide = nullptr;
        }
        if (completion) {
            completion();
        }
    });
    m_slide = slide;
    slide->start();
}

void VQX3ContentSharingSendingToolbarWindow::enterEvent(QEnterEvent* event) {
    m_pointerInside = true;
    emit pointerEntered();
    QWidget::enterEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::leaveEvent(QEvent* event) {
    m_pointerInside = false;
    emit pointerExited();
    QWidget::leaveEvent(event);
}

void VQX3ContentSharingSendingToolbarWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStrip();
}
