#include "VQX3VideoComponentView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NumericHelpers.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Video/VQX3PIPBadgeButton.h"
#include "Sources/Video/VQX3TileLayoutView.h"
#include "Sources/Video/VQX3VideoButtons.h"
#include "Sources/Video/VQX3VideoComponentDelegate.h"
#include "Sources/Video/VQX3VideoComponentOverlayView.h"
#include "Sources/Video/VQX3VideoFrameView.h"
#include "Sources/Video/VQX3VideoRenderingView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVariantAnimation>

#include <cmath>
#include <tuple>

namespace {

const char* const ShownProperty = "vqx3Shown";

VQX3VideoComponentView::SharingMenuOpener& sharingMenuOpener() {
    static SharedSlot<VQX3VideoComponentView::SharingMenuOpener> opener;
    return *opener;
}

QColor themeColor(const QString& key, double alpha = 1.0) {
    QColor color = VQX3ColorExtension::colorForKeyPath(key);
    color.setAlphaF(alpha);
    return color;
}

QWidget* createView(QWidget* parent, const QString& name, const QColor& background = QColor()) {
    auto* view = new QWidget(parent);
    view->setObjectName(name);
    if (background.isValid()) {
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, background);
        view->setPalette(palette);
    }
    return view;
}

QLabel* createTextField(QWidget* parent, const QString& name, const QString& colorKey) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                  QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(colorKey));
    label->setPalette(palette);
    return label;
}

QLabel* createImageView(QWidget* parent, const QString& name, const QString& image = QString()) {
    auto* view = new QLabel(parent);
    view->setObjectName(name);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setAlignment(Qt::AlignCenter);
    if (!image.isEmpty()) {
        view->setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(image)));
    }
    return view;
}

// The outline of a corner the self-view may land in while it is dragged.
class SlotView : public QWidget {
public:
    SlotView(QWidget* parent, const QString& name) : QWidget(parent) {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    int borderWidth = 0;
    double cornerRadius = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(themeColor(QStringLiteral("VQX3MidBlue"), 0.4));
        QPen pen(themeColor(QStringLiteral("VQX3MidBlue")));
        pen.setWidth(borderWidth);
        painter.setPen(borderWidth > 0 ? pen : QPen(Qt::NoPen));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
    }
};

QImage avatarImage(const QImage& image) {
    if (image.isNull()) {
        return image;
    }
    // Scaled to cover 100 x 100, then cut centred to the square.
    const QSize cover =
        VQX3AspectFillSize(image.width(), image.height(), 100, 100).toSize().expandedTo(QSize(100, 100));
    const QImage square = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return square.copy((square.width() - 100) / 2, (square.height() - 100) / 2, 100, 100);
}

QString muteButtonTooltip(bool on) {
    return on ? VQX3LocalizedString("VQX3ConferenceRosterToolbarView.unmuteAudioButton.tooltip", "Unmute call")
              : VQX3LocalizedString("VQX3ConferenceRosterToolbarView.muteAudioButton.tooltip", "Mute call");
}

} // namespace

VQX3VideoComponentView::VQX3VideoComponentView(std::shared_ptr<VQX3MainWindowSession> session,
                                               VQX3VideoComponentDelegate* delegate, QObject* delegateGuard,
                                               QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_delegateGuard(delegateGuard), m_userSession(std::move(session)) {
    Q_ASSERT(m_userSession);
    setObjectName(VQX3AutomationVideoComponentViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3VideoComponent.accessibleName", "Video"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, themeColor(QStringLiteral("VQX3NavyBlack")));
    setPalette(palette);
    setMinimumSize(MinimumSize);
    setMouseTracking(true);

    setupRemoteVideoRenderingViewWithCellWidthToHeightRatio(VQX3VideoGeometry::DefaultRatio);
    buildOverlays();
    buildSelfView();
    buildBars();
    m_buttonsOverlayViewContainer = createView(this, VQX3AutomationVideoComponentButtonsOverlayContainerIdentifier);
    m_buttonsOverlayViewContainer->setAttribute(Qt::WA_NoSystemBackground);
    refreshMuteButtonState();
    refreshBlockCameraButtonState();
    updateCallState();
    m_brandingView = createView(this, VQX3AutomationVideoComponentBrandingViewIdentifier);
    m_brandingView->setAttribute(Qt::WA_TransparentForMouseEvents);
    restackSubviews();
    qApp->installEventFilter(this);
    relayout();
}

VQX3VideoComponentView::~VQX3VideoComponentView() {
    qApp->removeEventFilter(this);
    if (m_hideBottomBarTimer) {
        m_hideBottomBarTimer->stopTimer();
    }
    if (m_collaborationMenuWindow) {
        m_collaborationMenuWindow->close();
        m_collaborationMenuWindow->deleteLater();
    }
}

std::shared_ptr<VQX3CallSession> VQX3VideoComponentView::session() const {
    return m_delegate && m_delegateGuard ? m_delegate->callSession() : nullptr;
}

// MARK: - Tiles

void VQX3VideoComponentView::setupRemoteVideoRenderingViewWithCellWidthToHeightRatio(double ratio) {
    m_tileView = new VQX3TileLayoutView(ratio, this);
    m_tileView->lower();
    m_tileView->contentHolderView()->installEventFilter(this);
    m_tileView->show();
}

void VQX3VideoComponentView::addVideoChannelWithID(qint32 channelId) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("addVideoChannelWithID:"),
                   objectName());
    if (m_tiles.contains(channelId)) {
        VQX3Log::error("[%@] Attempt to add channelID: %d that already exists. Removing video for existing channel.. { "
                       "Called from: %@ }",
                       ClassName, channelId, objectName());
        removeVideoChannelWithID(channelId);
    }
    VQX3Log::info("[%@] Creating video rendering view for channel id: %@. { Called from: %@ }", ClassName,
                  QString::number(channelId), objectName());
    auto* rendering = new VQX3VideoRenderingView();
    rendering->setObjectName(VQX3AutomationVideoRenderingViewIdentifier + QString::number(channelId));
    auto* tile = new VQX3VideoFrameView();
    tile->setObjectName(VQX3AutomationVideoTileIdentifier + QString::number(channelId));
    tile->setHighlightingMarker(VQX3ToolkitImages::imageNamed(QStringLiteral("mss-confvideo-active-speaker")));
    tile->setContentView(rendering);
    tile->setShowsTitle(!m_hidesBanners);
    tile->setWidthToHeightRatio(m_tileView->cellWidthToHeightRatio());
    m_tiles.insert(channelId, tile);
    m_tileView->addView(tile);
    connect(rendering, &VQX3VideoRenderingView::widthToHeightRatioChanged, this, [this](double ratio, double old) {
        if (std::abs(ratio - old) >= 0.00001) {
            updateVideoComponentAspectRatioWithRatio(ratio);
        }
    });
    // The initial report, which has no old value (read as 0).
    if (std::abs(rendering->widthToHeightRatio()) >= 0.00001) {
        updateVideoComponentAspectRatioWithRatio(rendering->widthToHeightRatio());
    }
}

void VQX3VideoComponentView::removeVideoChannelWithID(qint32 channelId) {
    VQX3VideoFrameView* tile = m_tiles.value(channelId);
    VQX3Log::info("[%@] Removing video channel with id: %@ view: %@. { Called from: %@ }", ClassName,
                  QString::number(channelId), tile ? tile->objectName() : QStringLiteral("(null)"), objectName());
    qint64 row = -1;
    qint64 column = -1;
    m_tileView->enumerateAllViewsUsingBlock([&](QWidget* view, qint64 r, qint64 c, bool* stop) {
        if (view == tile) {
            row = r;
            column = c;
            *stop = true;
        }
    });
    const bool found = row != -1 && column != -1;
    if (tile && !found) {
        VQX3Log::error("[%@] Unexpected state during removal. channelID to remove: %d, view to remove: %@, view to "
                       "remove is found in tile view: %d. { Called from: %@ }",
                       ClassName, channelId, tile->objectName(), int(found), objectName());
        return;
    }
    if (found) {
        if (tile->contentView()) {
            disconnect(tile->contentView(), nullptr, this, nullptr);
        }
        m_tileView->removeViewAtRow(row, column);
        m_tiles.remove(channelId);
    }
}

VQX3VideoFrameView* VQX3VideoComponentView::remoteVideoFrameViewForChannelID(qint32 channelId) const {
    return m_tiles.value(channelId);
}

VQX3VideoRenderingView* VQX3VideoComponentView::remoteVideoViewForChannelID(qint32 channelId) const {
    VQX3VideoFrameView* tile = m_tiles.value(channelId);
    return tile ? tile->contentView() : nullptr;
}

std::shared_ptr<KXVideoSink> VQX3VideoComponentView::remoteVideoSinkForChannelID(qint32 channelId) const {
    VQX3VideoRenderingView* view = remoteVideoViewForChannelID(channelId);
    return view ? view->renderer() : nullptr;
}

QList<qint32> VQX3VideoComponentView::videoChannelIDs() const {
    QList<qint32> ids;
    for (QWidget* view : m_tileView->allViews()) {
        for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
            if (it.value() == view) {
                ids << it.key();
            }
        }
    }
    return ids;
}

void VQX3VideoComponentView::setHidesParticipantNameBanners(bool hides) {
    m_hidesBanners = hides;
    for (VQX3VideoFrameView* tile : std::as_const(m_tiles)) {
        tile->setShowsTitle(!hides);
    }
}

void VQX3VideoComponentView::setActiveTalkerChannelIDs(const QList<qint32>& channelIds) {
    // The very list already stored changes nothing; a new one with the same ids does.
    if (channelIds.isSharedWith(m_activeTalkerChannelIDs) && !channelIds.isEmpty()) {
        return;
    }
    for (qint32 id : std::as_const(m_activeTalkerChannelIDs)) {
        if (VQX3VideoFrameView* tile = m_tiles.value(id)) {
            tile->setHighlighted(false);
        }
    }
    m_activeTalkerChannelIDs = channelIds;
    for (qint32 id : channelIds) {
        if (VQX3VideoFrameView* tile = m_tiles.value(id)) {
            tile->setHighlighted(true);
        }
    }
}

void VQX3VideoComponentView::updateVideoComponentAspectRatioWithRatio(double ratio) {
    if (m_tileView->rowCount() != 1 || m_tileView->columnCount() != 1) {
        return;
    }
    if (m_delegate && m_delegateGuard && !m_delegate->videoComponentViewShouldUpdateVideoViewAspectRatio(this, ratio)) {
        return;
    }
    const QList<QWidget*> tiles = m_tileView->allViews();
    VQX3TileLayoutView* old = m_tileView;
    // The tiles move to the new grid before the old one goes.
    for (QWidget* tile : tiles) {
        tile->setParent(this);
    }
    setupRemoteVideoRenderingViewWithCellWidthToHeightRatio(ratio);
    for (QWidget* tile : tiles) {
        if (auto* frame = qobject_cast<VQX3VideoFrameView*>(tile)) {
            frame->setWidthToHeightRatio(ratio);
        }
    }
    m_tileView->setViews(tiles, false);
    old->hide();
    old->deleteLater();
    relayout();
    if (m_delegate && m_delegateGuard) {
        m_delegate->videoComponentViewDidChangeVideoViewAspectRatio(this, ratio);
    }
}

// MARK: - Mode and hosting

void VQX3VideoComponentView::setVideoComponentMode(VQX3VideoGeometry::ComponentMode mode) {
    using Mode = VQX3VideoGeometry::ComponentMode;
    if (mode == m_mode) {
        return;
    }
    if (mode == Mode::Roster) {
        setMinimumSize(0, 0);
    } else {
        setMinimumSize(MinimumSize);
    }
    if (mode == Mode::Detached) {
        showMuteButtonContainer();
    } else {
        hideBottomBar();
        hideMuteButtonContainer();
    }
    m_mode = mode;
    relayout();
}

void VQX3VideoComponentView::setButtonsOverlayView(VQX3VideoComponentOverlayView* overlay) {
    if (m_overlay && m_overlay != overlay && m_overlay->parentWidget() == m_buttonsOverlayViewContainer) {
        m_overlay->hide();
        m_overlay->setParent(nullptr);
    }
    m_overlay = overlay;
    if (overlay) {
        overlay->setParent(m_buttonsOverlayViewContainer);
        overlay->setGeometry(m_buttonsOverlayViewContainer->rect());
        overlay->show();
    }
    relayout();
}

// MARK: - Self-view

void VQX3VideoComponentView::buildSelfView() {
    for (Corner corner : {Corner::TopLeft, Corner::TopRight, Corner::BottomLeft, Corner::BottomRight}) {
        auto* slot =
            new SlotView(this, VQX3AutomationVideoComponentSlotViewIdentifier + QString::number(unsigned(corner)));
        slot->hide();
        m_slots.insert(corner, slot);
    }
    // The self-view container shows the close button while the pointer is over it.
    auto* container = new VQX3HoverView(this);
    container->setObjectName(VQX3AutomationVideoComponentLocalVideoContainerIdentifier);
    container->setHoverBeginAction([this](VQX3HoverView*) { showPIPCloseButton(); });
    container->setHoverEndAction([this](VQX3HoverView*) { hidePIPCloseButton(); });
    m_localVideoContainer = container;
    m_localVideoContainer->setCursor(Qt::PointingHandCursor);
    m_localVideoView = new VQX3VideoRenderingView(m_localVideoContainer);
    m_localVideoView->setObjectName(VQX3AutomationVideoComponentLocalVideoViewIdentifier);
    m_localVideoView->setToolTip(
        VQX3LocalizedString("VQX3VideoComponentCameraPreviewTooltip", "Press and drag to move self-view"));
    m_localVideoView->setAccessibleName(VQX3LocalizedString("VQX3VideoComponent.selfView", "Self-view"));
    m_localVideoView->setLayerBorder(0.5, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    connect(m_localVideoView, &VQX3VideoRenderingView::widthToHeightRatioChanged, this, [this](double, double) {
        auto renderer = m_localVideoView->renderer();
        setupLocalVideoConstraintsWithSize(QSizeF(renderer->frameWidth(), renderer->frameHeight()));
    });

    m_blockCameraOverlay = createView(m_localVideoView, VQX3AutomationVideoComponentBlockCameraOverlayIdentifier,
                                      themeColor(QStringLiteral("VQX3NavyBlack"), 0.85));
    auto* blocked = createImageView(m_blockCameraOverlay, VQX3AutomationVideoComponentNoOutgoingVideoImageIdentifier,
                                    QStringLiteral("video_component_no_outgoing_video"));
    blocked->setScaledContents(false);
    auto* blockedLayout = new QHBoxLayout(m_blockCameraOverlay);
    blockedLayout->setContentsMargins(0, 0, 0, 0);
    blockedLayout->addWidget(blocked);

    m_pipCloseButton = VQX3VideoButtons::hoverButton(
        m_localVideoView, VQX3AutomationVideoComponentViewPipCloseIdentifier,
        {QStringLiteral("video_component_pip_close_normal"), QStringLiteral("video_component_pip_close_hover"), {}},
        VQX3LocalizedString("VQX3VideoComponent.pipCloseButton.accessibleName", "Hide self-view"));
    auto* closeFade = new QGraphicsOpacityEffect(m_pipCloseButton);
    closeFade->setOpacity(0.0);
    closeFade->setProperty("targetAlpha", 0.0);
    m_pipCloseButton->setGraphicsEffect(closeFade);
    VQX3VideoButtons::reportClicks(m_pipCloseButton, m_delegate, m_delegateGuard,
                                   &VQX3VideoComponentDelegate::closePIPButtonClicked);
    m_userBadgeImageView = createImageView(m_localVideoView, VQX3AutomationVideoComponentUserBadgeIdentifier);

    m_pipBadgeButton = new VQX3PIPBadgeButton(m_localVideoContainer);
    m_pipBadgeButton->setObjectName(VQX3AutomationVideoComponentViewPipBadgeButtonIdentifier);
    m_pipBadgeButton->setButtonTitle(VQX3LocalizedString("VQX3VideoComponentViewController.self", "SELF"));
    m_pipBadgeButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("kx_self_view_on_n")));
    m_pipBadgeButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("kx_self_view_on_h")));
    m_pipBadgeButton->setNormalTitleColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3SelfViewNormalColor")));
    m_pipBadgeButton->setHoverTitleColor(Qt::white);
    m_pipBadgeButton->setNormalBackgroundColor(themeColor(QStringLiteral("VQX3NavyBlack"), 0.85));
    m_pipBadgeButton->setHoverBackgroundColor(themeColor(QStringLiteral("VQX3NavyBlack"), 0.85));
    m_pipBadgeButton->setCustomToolTip(
        VQX3LocalizedString("VQX3VideoComponentView.pipBadgeButton.tooltip", "Press and drag to move self-view"));
    m_pipBadgeButton->setFixedSize(
        QFontMetrics(m_pipBadgeButton->font()).horizontalAdvance(m_pipBadgeButton->buttonTitle()) + 36, 24);
    auto* badgeFade = new QGraphicsOpacityEffect(m_pipBadgeButton);
    badgeFade->setOpacity(1.0);
    badgeFade->setProperty("targetAlpha", 1.0);
    m_pipBadgeButton->setGraphicsEffect(badgeFade);
    m_pipBadgeButton->hide();
    VQX3VideoButtons::reportClicks(m_pipBadgeButton, m_delegate, m_delegateGuard,
                                   &VQX3VideoComponentDelegate::openPIPButtonClicked);
}

std::shared_ptr<KXVideoSink> VQX3VideoComponentView::localVideoSink() const { return m_localVideoView->renderer(); }

QWidget* VQX3VideoComponentView::slotView(Corner corner) const { return m_slots.value(corner); }

QSizeF VQX3VideoComponentView::selfViewSize() const {
    if (!m_cameraPreviewIsOpen) {
        return m_pipBadgeButton->size();
    }
    return VQX3VideoGeometry::selfViewSize(m_mode, height(), m_localFrameSize);
}

double VQX3VideoComponentView::topEdge() const {
    if (m_overlay && m_overlay->topEdgeView() && !m_overlay->topEdgeView()->isHidden()) {
        QWidget* edge = m_overlay->topEdgeView();
        return qMax(0, edge->mapTo(this, QPoint(0, edge->height())).y());
    }
    return 0;
}

double VQX3VideoComponentView::bottomBarTop() const { return height() + m_bottomBarOffset; }

void VQX3VideoComponentView::openPIPView() {
    if (m_cameraPreviewIsOpen) {
        return;
    }
    for (QWidget* slot : std::as_const(m_slots)) {
        static_cast<SlotView*>(slot)->cornerRadius = 0;
    }
    m_pipBadgeButton->hide();
    m_localVideoView->show();
    m_pipCloseButton->updateTitleAndImage();
    m_cameraPreviewIsOpen = true;
    endCameraPreviewDrag();
}

void VQX3VideoComponentView::closePIPView() {
    if (!m_cameraPreviewIsOpen) {
        return;
    }
    for (QWidget* slot : std::as_const(m_slots)) {
        static_cast<SlotView*>(slot)->cornerRadius = 12;
    }
    m_localVideoView->hide();
    m_pipBadgeButton->show();
    m_pipBadgeButton->updateTitleAndImage();
    m_cameraPreviewIsOpen = false;
    relayout();
}

void VQX3VideoComponentView::setupLocalVideoConstraintsWithSize(const QSizeF& size) {
    m_localFrameSize = size;
    if (m_cameraPreviewIsOpen) {
        relayout();
    }
}

void VQX3VideoComponentView::endCameraPreviewDrag() {
    for (QWidget* slot : std::as_const(m_slots)) {
        fade(slot, false, AlphaAnimationMilliseconds);
    }
    m_dragging = false;
    const QRectF frame = m_localVideoContainer->geometry();
    m_corner = VQX3VideoGeometry::cornerForCenter(frame.center(), QRectF(rect()).center());
    m_localVideoContainer->setCursor(Qt::PointingHandCursor);
    unsetCursor();
    relayout();
}

void VQX3VideoComponentView::chooseSlotDuringDrag() {
    const Corner corner =
        VQX3VideoGeometry::cornerForCenter(QRectF(m_localVideoContainer->geometry()).center(), QRectF(rect()).center());
    QWidget* chosen = m_slots.value(corner);
    if (chosen == m_currentSlot) {
        return;
    }
    if (m_currentSlot) {
        static_cast<SlotView*>(m_currentSlot)->borderWidth = 0;
        m_currentSlot->update();
    }
    static_cast<SlotView*>(chosen)->borderWidth = 2;
    chosen->update();
    m_currentSlot = chosen;
}

// The opacity of a view that stays in place (and reachable) while it fades.
void VQX3VideoComponentView::animateAlpha(QWidget* view, double alpha) {
    auto* effect = view ? qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()) : nullptr;
    if (!effect || qFuzzyCompare(effect->property("targetAlpha").toDouble(), alpha)) {
        return;
    }
    effect->setProperty("targetAlpha", alpha);
    if (!isVisible()) {
        effect->setOpacity(alpha);
        return;
    }
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(AlphaAnimationMilliseconds);
    animation->setEndValue(alpha);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3VideoComponentView::setAlphaAtOnce(QWidget* view, double alpha) {
    auto* effect = view ? qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect()) : nullptr;
    if (!effect) {
        return;
    }
    for (auto* running : effect->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
        running->stop();
    }
    effect->setProperty("targetAlpha", alpha);
    effect->setOpacity(alpha);
}

void VQX3VideoComponentView::tellTilesWhetherSelfViewIsHovered() {
    const bool hovered = m_localVideoContainer->hover();
    m_tileView->enumerateAllViewsUsingBlock([hovered](QWidget* view, qint64, qint64, bool*) {
        if (auto* frame = qobject_cast<VQX3VideoFrameView*>(view); frame && frame->contentView()) {
            frame->contentView()->setAuxilliaryViewIsHovered(hovered);
        }
    });
}

void VQX3VideoComponentView::showPIPBadgeButton() {
    animateAlpha(m_pipBadgeButton, 1.0);
    tellTilesWhetherSelfViewIsHovered();
}

void VQX3VideoComponentView::hidePIPBadgeButton() {
    // The badge that has the keyboard's focus stays in sight.
    if (!m_pipBadgeButton->hasFocus()) {
        animateAlpha(m_pipBadgeButton, 0.0);
    }
    tellTilesWhetherSelfViewIsHovered();
}

// MARK: - Bars

void VQX3VideoComponentView::buildBars() {
    buildTopBar();
    buildBottomBar();
    buildSideMuteButton();
    buildBarAnimations();
}

// The call's title and time, over the video.
void VQX3VideoComponentView::buildTopBar() {
    m_topBar = createView(this, VQX3AutomationVideoComponentTopBarIdentifier,
                          themeColor(QStringLiteral("VQX3NavyBlack"), 0.85));
    auto* top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    m_titleTextField =
        createTextField(m_topBar, VQX3AutomationVideoComponentTitleIdentifier, QStringLiteral("VQX3White"));
    m_timeTextField =
        createTextField(m_topBar, VQX3AutomationVideoComponentTimeIdentifier, QStringLiteral("VQX3MidOrange"));
    top->addStretch(1);
    top->addWidget(m_titleTextField);
    top->addWidget(m_timeTextField);
    top->addStretch(1);
    m_topBar->hide();
    m_topBar->setProperty(ShownProperty, false);
}

// The menu and device buttons at the ends, the call's buttons in the middle.
void VQX3VideoComponentView::buildBottomBar() {
    m_bottomBar = createView(this, VQX3AutomationVideoComponentBottomBarIdentifier,
                             themeColor(QStringLiteral("VQX3NavyBlack"), 0.85));
    m_moreButton = VQX3VideoButtons::hoverButton(
        m_bottomBar, VQX3AutomationVideoComponentMoreButtonIdentifier,
        {QStringLiteral("video_component_menu_normal"), QStringLiteral("video_component_menu_hover"),
         QStringLiteral("video_component_menu_disabled")},
        VQX3LocalizedString("VQX3ConferenceView.moreButton.tooltip", "More call controls"));
    reportClicks(&VQX3VideoComponentDelegate::showMenuButtonClicked, m_moreButton);
    m_audioVideoButton = VQX3VideoButtons::hoverButton(
        m_bottomBar, VQX3AutomationVideoComponentAudioVideoButtonIdentifier,
        {QStringLiteral("video_component_audio_video_normal"), QStringLiteral("video_component_audio_video_hover"),
         QStringLiteral("video_component_audio_video_disabled")},
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.mediaOptionButton.tooltip",
                            "Manage audio and video devices"));
    reportClicks(&VQX3VideoComponentDelegate::audioVideoButtonClicked, m_audioVideoButton);
    buildCallButtons();
}

// End, keypad, sharing, camera and mute.
void VQX3VideoComponentView::buildCallButtons() {
    m_bottomGroup = createView(m_bottomBar, VQX3AutomationVideoComponentBottomBarGroupIdentifier);
    auto* group = new QHBoxLayout(m_bottomGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(10);
    m_endCallButton = VQX3VideoButtons::hoverButton(
        m_bottomGroup, VQX3AutomationVideoComponentEndCallButtonIdentifier,
        {QStringLiteral("video_component_hangout_normal"), QStringLiteral("video_component_hangout_hover"), {}},
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.leaveButton.tooltip", "End call"));
    reportClicks(&VQX3VideoComponentDelegate::endCallButtonClicked, m_endCallButton);
    m_dialpadButton = VQX3VideoButtons::hoverButton(
        m_bottomGroup, VQX3AutomationVideoComponentViewDialPadButtonIdentifier,
        {QStringLiteral("video_component_dialpad_normal"), QStringLiteral("video_component_dialpad_hover"), {}},
        VQX3LocalizedString("VQX3KeypadTooltip", "Keypad"));
    reportClicks(&VQX3VideoComponentDelegate::dialpadButtonClicked, m_dialpadButton);
    m_collaborationOptionsButton = VQX3VideoButtons::hoverButton(
        m_bottomGroup, VQX3AutomationConferenceRosterCollaborationOptionseButtonIdentifier,
        {QStringLiteral("ConferenceRosterToolbarCollaborationOptionsButton.normal"),
         QStringLiteral("ConferenceRosterToolbarCollaborationOptionsButton.hover"),
         {}},
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.collaborationButton.tooltip", "Start sharing"));
    connect(m_collaborationOptionsButton, &QAbstractButton::clicked, this,
            [this] { collaborationOptionsButtonClicked(m_collaborationOptionsButton); });
    m_blockCameraButton = VQX3VideoButtons::toggleButton(
        m_bottomGroup, VQX3AutomationVideoComponentViewBlockCameraButtonIdentifier,
        {QStringLiteral("video_component_block_camera_off_state_normal"),
         QStringLiteral("video_component_block_camera_off_state_hover"),
         {}},
        {QStringLiteral("video_component_block_camera_on_state_normal"),
         QStringLiteral("video_component_block_camera_on_state_hover"),
         {}},
        [](bool on) {
            return on ? VQX3LocalizedString("VQX3ConferenceRosterToolbarView.enableVideoButton.tooltip",
                                            "Unblock camera")
                      : VQX3LocalizedString("VQX3ConferenceRosterToolbarView.disableVideoButton.tooltip",
                                            "Block camera");
        });
    reportClicks(&VQX3VideoComponentDelegate::blockCameraButtonClicked, m_blockCameraButton);
    m_muteButton = VQX3VideoButtons::toggleButton(m_bottomGroup, VQX3AutomationVideoComponentViewMuteButtonIdentifier,
                                                  {QStringLiteral("video_component_mute_off_state_normal"),
                                                   QStringLiteral("video_component_mute_off_state_hover"),
                                                   QStringLiteral("video_component_mute_off_state_disabled")},
                                                  {QStringLiteral("video_component_mute_on_state_normal"),
                                                   QStringLiteral("video_component_mute_on_state_hover"),
                                                   QStringLiteral("video_component_mute_on_state_disabled")},
                                                  muteButtonTooltip);
    reportClicks(&VQX3VideoComponentDelegate::muteButtonClicked, m_muteButton);
    group->addWidget(m_endCallButton);
    group->addWidget(m_dialpadButton);
    group->addWidget(m_collaborationOptionsButton);
    group->addWidget(m_blockCameraButton);
    group->addWidget(m_muteButton);
    auto s = session();
    const auto collaboration = s ? s->sharing().collaborationState() : VQX3CallSharing::CollaborationState();
    m_collaborationOptionsButton->setVisible(collaboration.exists && collaboration.isBFCPCollaboration &&
                                             !s->sharing().receiveOnlySharingEnabled());
}

// The mute button that slides in at the side while the bottom bar is away.
void VQX3VideoComponentView::buildSideMuteButton() {
    m_muteButtonContainer = createImageView(this, VQX3AutomationVideoComponentMuteButtonContainerIdentifier,
                                            QStringLiteral("video_component_mute_background"));
    m_muteButtonContainer->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_muteButtonContainer->adjustSize();
    m_muteButton2 =
        VQX3VideoButtons::toggleButton(m_muteButtonContainer, VQX3AutomationVideoComponentViewSideMuteButtonIdentifier,
                                       {QStringLiteral("video_component_mute2_off_state_normal"),
                                        QStringLiteral("video_component_mute2_off_state_hover"),
                                        {}},
                                       {QStringLiteral("video_component_mute2_on_state_normal"),
                                        QStringLiteral("video_component_mute2_on_state_hover"),
                                        {}},
                                       muteButtonTooltip);
    m_muteButton2->move(5, (m_muteButtonContainer->height() - m_muteButton2->height()) / 2);
    reportClicks(&VQX3VideoComponentDelegate::muteButtonClicked, m_muteButton2);
    // Mode 0 at creation: the side button is in.
    m_muteOffset = m_muteTarget = -m_muteButtonContainer->width();
}

// The bottom bar and the side mute button slide in and out.
void VQX3VideoComponentView::buildBarAnimations() {
    m_bottomBarAnimation = new QVariantAnimation(this);
    m_bottomBarAnimation->setDuration(500);
    connect(m_bottomBarAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_bottomBarOffset = value.toDouble();
        relayout();
    });
    connect(m_bottomBarAnimation, &QVariantAnimation::finished, this, [this] { m_bottomBarShowingUp = false; });
    m_muteAnimation = new QVariantAnimation(this);
    m_muteAnimation->setDuration(500);
    connect(m_muteAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_muteOffset = value.toDouble();
        relayout();
    });
}

void VQX3VideoComponentView::reportClicks(VQX3VideoButtons::DelegateAction action, QAbstractButton* button) {
    VQX3VideoButtons::reportClicks(button, m_delegate, m_delegateGuard, action);
}

void VQX3VideoComponentView::animateOffset(QVariantAnimation* animation, double& value, double target) {
    animation->stop();
    if (!isVisible()) {
        value = target;
        relayout();
        return;
    }
    animation->setStartValue(value);
    animation->setEndValue(target);
    animation->start();
}

void VQX3VideoComponentView::showBottomBar() {
    if (m_bottomBarShowingUp || m_mode != VQX3VideoGeometry::ComponentMode::Detached) {
        return;
    }
    m_bottomBarShowingUp = true;
    m_bottomBarTarget = -m_bottomBar->height();
    animateOffset(m_bottomBarAnimation, m_bottomBarOffset, m_bottomBarTarget);
    if (!isVisible()) {
        m_bottomBarShowingUp = false;
    }
}

void VQX3VideoComponentView::hideBottomBar() {
    hidePIPBadgeButton();
    m_bottomBarShowingUp = false;
    m_bottomBarTarget = 0;
    animateOffset(m_bottomBarAnimation, m_bottomBarOffset, 0);
}

void VQX3VideoComponentView::showMuteButtonContainer() {
    m_muteTarget = -m_muteButtonContainer->width();
    animateOffset(m_muteAnimation, m_muteOffset, m_muteTarget);
}

void VQX3VideoComponentView::hideMuteButtonContainer() {
    m_muteTarget = 0;
    animateOffset(m_muteAnimation, m_muteOffset, 0);
}

void VQX3VideoComponentView::showTopBar() {
    m_topBarShown = true;
    fade(m_topBar, true);
}

void VQX3VideoComponentView::hideTopBar() {
    m_topBarShown = false;
    fade(m_topBar, false);
}

void VQX3VideoComponentView::setVideoTitle(const QString& title, const QString& timeString) {
    if (!title.isEmpty()) {
        m_titleTextField->setText(title);
    }
    if (!timeString.isEmpty()) {
        m_timeTextField->setText(timeString);
    }
}

void VQX3VideoComponentView::refreshMuteButtonState() {
    auto s = session();
    if (!s) {
        return;
    }
    m_muteButton->setState(s->media().isAudioMuted());
    m_muteButton->setEnabled(s->media().audioMuteAllowed());
    m_muteButton2->setState(m_muteButton->state());
    m_muteButton2->setEnabled(m_muteButton->isEnabled());
}

void VQX3VideoComponentView::refreshBlockCameraButtonState() {
    auto s = session();
    if (!s) {
        return;
    }
    if (s->callState() != KXCallState::Held) {
        m_blockCameraButton->setState(s->media().videoBlocked() || s->media().isVideoBlockedByRemote());
    }
    const bool allowed = s->media().videoBlockAllowed();
    VQX3Log::debug("[%@] Will enable camera button: %hhd", ClassName, allowed);
    m_blockCameraButton->setEnabled(allowed);
}

void VQX3VideoComponentView::showCollaborationOptionsButton() {
    m_collaborationOptionsButton->show();
    relayout();
}

void VQX3VideoComponentView::setSharingMenuOpener(SharingMenuOpener opener) { sharingMenuOpener() = std::move(opener); }

void VQX3VideoComponentView::collaborationOptionsButtonClicked(QWidget* sender) {
    if (m_collaborationMenuWindow && m_collaborationMenuWindow->isVisible()) {
        m_collaborationMenuWindow->close();
        return;
    }
    auto s = session();
    if (!s) {
        return;
    }
    if (s->sharing().canStartBFCPSharingInP2PCall() && sharingMenuOpener()) {
        showCollaborationMenuOptions(sender);
        return;
    }
    // The menu follows once the call's collaboration is there.
    s->sharing().addCollaboration();
}

void VQX3VideoComponentView::showCollaborationMenuOptions(QWidget* sender) {
    auto s = session();
    const auto& open = sharingMenuOpener();
    if (!s || !open) {
        return;
    }
    // Its arrow at the sharing button's middle along the 266-point menu, below or above it.
    QWidget* button = m_collaborationOptionsButton;
    // The button's frame is in the group that holds it.
    const double arrow = (button->x() + button->width() * 0.5) / SharingMenuWidth;
    m_collaborationMenuWindow =
        open(s->callId(), button, sender, arrow, VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
}

// MARK: - State overlays

void VQX3VideoComponentView::buildOverlays() {
    m_noIncomingVideoContainer = createView(this, VQX3AutomationVideoComponentNoIncomingVideoOverlayIdentifier,
                                            themeColor(QStringLiteral("VQX3NavyBlack")));
    // The background picture seen through the blur view (blur 30, saturation 1), which
    // blurs what it holds; it reaches past the container's edges so that they stay sharp.
    m_noIncomingVideoBlurView = new VQX3BlurView(m_noIncomingVideoContainer);
    m_noIncomingVideoBlurView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noIncomingVideoBlurView->setBlurValue(30);
    m_noIncomingVideoBlurView->setSaturationValue(1);
    m_noIncomingVideoImageView =
        createImageView(m_noIncomingVideoBlurView, VQX3AutomationVideoComponentNoIncomingVideoBackgroundIdentifier);
    m_avatarImageView = new VQX3RoundImageView(m_noIncomingVideoContainer);
    m_avatarImageView->setObjectName(VQX3AutomationVideoComponentAvatarIdentifier);
    m_avatarImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatarImageView->setFixedSize(100, 100);
    auto* avatarFade = new QGraphicsOpacityEffect(m_avatarImageView);
    avatarFade->setOpacity(0.6);
    m_avatarImageView->setGraphicsEffect(avatarFade);
    setAvatarImage(QImage());
    resolveRemoteContact();
    m_avatarImageView->setAccessibleName(VQX3LocalizedString("VQX3VideoComponent.noIncomingVideo", "No video"));
    createImageView(m_noIncomingVideoContainer, VQX3AutomationVideoComponentNoIncomingVideoImageIdentifier,
                    QStringLiteral("video_component_no_incoming_video"));

    m_activeTalkerBar = createView(this, VQX3AutomationVideoComponentActiveTalkerBarIdentifier,
                                   themeColor(QStringLiteral("VQX3NavyBlack"), 0.85));
    m_activeTalkerBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* talker = new QHBoxLayout(m_activeTalkerBar);
    talker->setContentsMargins(0, 0, 0, 0);
    talker->setSpacing(0);
    m_activeTalkerTextField = createTextField(m_activeTalkerBar, VQX3AutomationVideoComponentActiveTalkerNameIdentifier,
                                              QStringLiteral("VQX3White"));
    m_activeTalkerImageView =
        createImageView(m_activeTalkerBar, VQX3AutomationVideoComponentActiveTalkerIndicatorIdentifier,
                        QStringLiteral("conference_video_active_talker_indicator"));
    // The name's centre 2 points above the bar's middle.
    m_activeTalkerTextField->setContentsMargins(0, 0, 0, 4);
    talker->addStretch(1);
    talker->addWidget(m_activeTalkerTextField);
    talker->addWidget(m_activeTalkerImageView);
    talker->addStretch(1);
    m_activeTalkerBar->hide();

    m_holdOverlay =
        createView(this, VQX3AutomationVideoComponentHoldOverlayIdentifier, themeColor(QStringLiteral("VQX3BlueGray")));
    auto* hold = new QHBoxLayout(m_holdOverlay);
    auto* holdImage = createImageView(m_holdOverlay, VQX3AutomationVideoComponentHoldImageIdentifier,
                                      QStringLiteral("Hold_white_icon"));
    holdImage->setAccessibleName(VQX3LocalizedString("VQX3VideoComponent.onHold", "On hold"));
    hold->addWidget(holdImage);
    for (QWidget* overlay : {m_holdOverlay, m_noIncomingVideoContainer}) {
        overlay->setProperty(ShownProperty, true);
    }
}

void VQX3VideoComponentView::resolveRemoteContact() {
    auto s = session();
    auto call = s ? s->call() : nullptr;
    auto remote = call ? call->remoteParticipant() : nullptr;
    auto contacts = m_userSession->contactsManager();
    if (!remote || remote->address().isEmpty() || !contacts) {
        return;
    }
    QPointer<VQX3VideoComponentView> guard(this);
    contacts->resolveContact(remote->address(), 0,
                             [guard](const std::shared_ptr<VQX3Contact>& contact, const std::optional<Error>&) {
                                 if (guard && contact) {
                                     guard->remoteContactResolved(contact);
                                 }
                             });
}

void VQX3VideoComponentView::remoteContactResolved(const std::shared_ptr<VQX3Contact>& contact) {
    m_contact = contact;
    // The picture may arrive after the contact.
    QPointer<VQX3VideoComponentView> guard(this);
    m_avatarObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactAvatarDidChangeNotification,
        [guard](const Notification&) {
            if (guard && guard->m_contact) {
                guard->setAvatarImage(guard->m_contact->avatarImage());
            }
        },
        this, QVariant::fromValue(contact)));
    setAvatarImage(contact->avatarImage());
}

void VQX3VideoComponentView::setAvatarImage(const QImage& image) {
    const QImage shown =
        image.isNull() ? VQX3ToolkitImages::imageNamed(QStringLiteral("video_component_default_avatar")) : image;
    m_avatarImageView->setImage(avatarImage(shown));
}

void VQX3VideoComponentView::updateCallState() {
    auto s = session();
    if (!s) {
        return;
    }
    if (s->callState() == KXCallState::Held) {
        showHoldOverlay();
    } else {
        hideHoldOverlay();
    }
    if (s->media().callHasOutgoingVideo()) {
        hideBlockCameraOverlay();
    } else {
        showBlockCameraOverlay();
    }
    if (s->media().callHasIncomingVideo() && !m_remoteVideoChannelInactive) {
        hideNoIncomingVideoOverlay();
    } else {
        showNoIncomingVideoOverlay();
    }
    QString badge;
    auto conference = s->conference();
    auto local = conference ? conference->localParticipant() : nullptr;
    if (s->localUserModerator()) {
        badge = QStringLiteral("conference_video_self_role_moderator");
    } else if (local && local->isLecturer()) {
        badge = QStringLiteral("conference_video_self_role_lecturer");
    }
    m_userBadgeImageView->setPixmap(badge.isEmpty() ? QPixmap()
                                                    : QPixmap::fromImage(VQX3ToolkitImages::imageNamed(badge)));
    m_userBadgeImageView->setProperty("vqx3BadgeImage", badge);
    m_userBadgeImageView->adjustSize();
    if (s->media().cameraPreviewVisible()) {
        openPIPView();
    } else {
        closePIPView();
    }
    refreshBlockCameraButtonState();
    refreshMuteButtonState();
}

void VQX3VideoComponentView::setActiveTalkerName(const QString& name) {
    if (name.isEmpty()) {
        m_activeTalkerBar->hide();
        return;
    }
    m_activeTalkerTextField->setText(name);
    m_activeTalkerBar->setAccessibleName(name);
    m_activeTalkerBar->show();
    relayout();
}

bool VQX3VideoComponentView::isShown(const QWidget* overlay) {
    return overlay && overlay->property(ShownProperty).toBool();
}

void VQX3VideoComponentView::fade(QWidget* overlay, bool shown, int milliseconds) {
    if (!overlay) {
        return;
    }
    const bool was = overlay->property(ShownProperty).toBool();
    overlay->setProperty(ShownProperty, shown);
    if (!isVisible() || was == shown) {
        overlay->setVisible(shown);
        return;
    }
    // A short fade; the overlay is hidden once it has gone, so it takes no pointer.
    auto* effect = new QGraphicsOpacityEffect(overlay);
    effect->setOpacity(shown ? 0.0 : 1.0);
    overlay->setGraphicsEffect(effect);
    overlay->show();
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(milliseconds);
    animation->setEndValue(shown ? 1.0 : 0.0);
    QPointer<QWidget> guard(overlay);
    connect(animation, &QPropertyAnimation::finished, overlay, [guard, shown] {
        if (guard && guard->property(ShownProperty).toBool() == shown) {
            guard->setVisible(shown);
            guard->setGraphicsEffect(nullptr);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// MARK: - Layout and pointer

void VQX3VideoComponentView::restackSubviews() {
    m_tileView->lower();
    for (QWidget* view :
         {static_cast<QWidget*>(m_noIncomingVideoContainer), m_activeTalkerBar, m_topBar,
          m_slots.value(Corner::TopLeft), m_slots.value(Corner::TopRight), m_slots.value(Corner::BottomLeft),
          m_slots.value(Corner::BottomRight), static_cast<QWidget*>(m_localVideoContainer), m_holdOverlay, m_bottomBar,
          static_cast<QWidget*>(m_muteButtonContainer), m_buttonsOverlayViewContainer, m_brandingView}) {
        if (view) {
            view->raise();
        }
    }
}

void VQX3VideoComponentView::relayout() {
    if (!m_brandingView) {
        return;
    }
    const QRect full = rect();
    const double barTop = bottomBarTop();
    m_tileView->setGeometry(0, 0, width(), qMax(0, int(barTop) - ActiveTalkerBarHeight));
    m_noIncomingVideoContainer->setGeometry(full);
    m_avatarImageView->move((width() - m_avatarImageView->width()) / 2, (height() - m_avatarImageView->height()) / 2);
    m_noIncomingVideoBlurView->setGeometry(-60, -60, width() + 120, height() + 120);
    m_noIncomingVideoImageView->setGeometry(m_noIncomingVideoBlurView->rect());
    for (QObject* child : m_noIncomingVideoContainer->children()) {
        if (auto* image = qobject_cast<QLabel*>(child); image && image != m_noIncomingVideoImageView) {
            image->adjustSize();
            image->move((width() - image->width()) / 2, (height() - image->height()) / 2);
        }
    }
    QWidget* holder = m_tileView->contentHolderView();
    const int talkerTop = holder ? holder->mapTo(this, QPoint(0, holder->height())).y() : int(barTop) - 25;
    m_activeTalkerBar->setGeometry(0, qMin(talkerTop, int(barTop) - ActiveTalkerBarHeight), width(),
                                   ActiveTalkerBarHeight);
    m_topBar->setGeometry(0, 0, width(), TopBarHeight);
    m_holdOverlay->setGeometry(full);
    m_bottomBar->setGeometry(0, int(barTop), width(), BottomBarHeight);
    m_moreButton->move(10, (BottomBarHeight - m_moreButton->height()) / 2);
    m_audioVideoButton->move(width() - 10 - m_audioVideoButton->width(),
                             (BottomBarHeight - m_audioVideoButton->height()) / 2);
    m_bottomGroup->adjustSize();
    m_bottomGroup->move((width() - m_bottomGroup->width()) / 2, (BottomBarHeight - m_bottomGroup->height()) / 2);
    m_muteButtonContainer->move(width() + int(m_muteOffset), (height() - m_muteButtonContainer->height()) / 2);
    m_buttonsOverlayViewContainer->setGeometry(full);
    if (m_overlay) {
        m_overlay->setGeometry(m_buttonsOverlayViewContainer->rect());
    }
    m_brandingView->setGeometry(full);

    // The self-view and the corner outlines.
    const QSizeF self = selfViewSize();
    const double edge = topEdge();
    for (auto it = m_slots.cbegin(); it != m_slots.cend(); ++it) {
        it.value()->setGeometry(VQX3VideoGeometry::selfViewRectInCorner(it.key(), size(), self, edge, barTop).toRect());
    }
    QRectF frame = m_dragging ? QRectF(m_freePosition, self)
                              : VQX3VideoGeometry::selfViewRectInCorner(m_corner, size(), self, edge, barTop);
    m_localVideoContainer->setGeometry(frame.toRect());
    m_localVideoView->setGeometry(m_localVideoContainer->rect());
    m_pipBadgeButton->move(0, 0);
    m_blockCameraOverlay->setGeometry(m_localVideoView->rect());
    m_pipCloseButton->move(m_localVideoView->width() - 6 - m_pipCloseButton->width(), 6);
    m_userBadgeImageView->move(6, 6);
}

void VQX3VideoComponentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool VQX3VideoComponentView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        observeWindow();
    }
    return QWidget::event(event);
}

void VQX3VideoComponentView::observeWindow() {
    QWidget* now = window();
    if (now == m_observedWindow) {
        return;
    }
    m_observedWindow = now != this ? now : nullptr;
    m_observedWindowFullScreen = m_observedWindow && m_observedWindow->isFullScreen();
}

void VQX3VideoComponentView::restartHideTimer() {
    if (m_hideBottomBarTimer) {
        m_hideBottomBarTimer->stopTimer();
    }
    QPointer<VQX3VideoComponentView> guard(this);
    m_hideBottomBarTimer = VQX3Timer::scheduledTimerWithTimeInterval(HideBottomBarAfterSeconds, false, [guard] {
        if (guard) {
            guard->inactiveAction();
        }
    });
}

void VQX3VideoComponentView::pointerMoved(const QPointF& location) {
    Q_UNUSED(location);
    showBottomBar();
    showPIPBadgeButton();
    restartHideTimer();
    if (m_overlay) {
        m_overlay->pointerMoved();
    }
}

// The self-view container's hover actions: the close button fades in while the
// pointer is over the self-view.
void VQX3VideoComponentView::showPIPCloseButton() { animateAlpha(m_pipCloseButton, 1.0); }

void VQX3VideoComponentView::hidePIPCloseButton() { animateAlpha(m_pipCloseButton, 0.0); }

void VQX3VideoComponentView::pointerPressed(const QPointF& location) {
    m_pressed = true;
    m_lastDragLocation = location;
    m_lastDragLocationInContainer = location - QPointF(m_localVideoContainer->pos());
    restartHideTimer();
}

void VQX3VideoComponentView::pointerDragged(const QPointF& location) {
    if (!m_pressed) {
        return;
    }
    if (!m_dragging && QRectF(m_localVideoContainer->geometry()).contains(m_lastDragLocation)) {
        for (QWidget* slot : std::as_const(m_slots)) {
            fade(slot, true, AlphaAnimationMilliseconds);
        }
        m_dragging = true;
        m_freePosition = m_localVideoContainer->pos();
        setCursor(Qt::ClosedHandCursor);
        m_localVideoContainer->setCursor(Qt::ClosedHandCursor);
    }
    if (m_dragging) {
        m_freePosition = location - m_lastDragLocationInContainer;
        relayout();
        chooseSlotDuringDrag();
    }
}

void VQX3VideoComponentView::pointerReleased() {
    m_pressed = false;
    if (m_dragging) {
        endCameraPreviewDrag();
    }
    restartHideTimer();
}

bool VQX3VideoComponentView::eventFilter(QObject* watched, QEvent* event) {
    // Tab or Shift+Tab reaching the badge faded out while idle: it shows again at once,
    // as the pointer's movement brings it back, so the keyboard stops on it.
    if (watched == m_pipBadgeButton && event->type() == VQX3Accessibility::keyboardRevealEventType()) {
        setAlphaAtOnce(m_pipBadgeButton, 1.0);
        tellTilesWhetherSelfViewIsHovered();
        event->accept();
        return true;
    }
    if (m_tileView && watched == m_tileView->contentHolderView() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        relayout();
        return false;
    }
    const QEvent::Type type = event->type();
    // The top bar shows while the window is in full screen.
    if (type == QEvent::WindowStateChange && m_observedWindow && watched == m_observedWindow) {
        const bool full = m_observedWindow->isFullScreen();
        if (full != m_observedWindowFullScreen) {
            m_observedWindowFullScreen = full;
            if (full) {
                showTopBar();
            } else {
                hideTopBar();
            }
        }
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !(widget == this || isAncestorOf(widget))) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // An event a child ignores goes on to its parents: take it once.
    const auto stamp = std::make_tuple(int(type), mouse->timestamp(), mouse->globalPosition());
    if (stamp == m_lastPointerEvent) {
        return false;
    }
    m_lastPointerEvent = stamp;
    const QPointF location = mapFromGlobal(mouse->globalPosition());
    if (type == QEvent::MouseMove) {
        if (mouse->buttons() & Qt::LeftButton) {
            pointerDragged(location);
        } else {
            pointerMoved(location);
        }
    } else if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        pointerPressed(location);
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        pointerReleased();
    }
    return false;
}
