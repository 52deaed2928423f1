/*
 * Builds the video view of one call, a tile area above a bar of controls, and keeps it in step
 * with the call. The session is held weakly and its id is copied, so the view neither keeps the
 * call alive nor needs it to recognise the call's notifications. Channel notifications lead to
 * reloadTiles and quality notifications to updateNetworkQuality, while the mode, swap and detach
 * setters end in refreshButtons. The constructor runs all three once, so the view starts out
 * filled.
 */
#include "VQX3VideoComponentViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3NetworkQualityIndicatorManager.h"
#include "Sources/ConferenceUI/VQX3TileLayoutView.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// A null session is accepted: the call id becomes 0, and the view comes up without tiles or a
// quality picture.
VQX3VideoComponentViewController::VQX3VideoComponentViewController(const std::shared_ptr<VQX3CallSession>& callSession)
    : m_callSession(callSession), m_callId(callSession ? callSession->callId() : 0) {
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("VQX3VideoComponentView"));
    root->setAccessibleName(VQX3LocalizedString("VQX3VideoComponent.accessibleName", "Video"));
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black")));
    root->setPalette(palette);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tiles = new VQX3TileLayoutView(VQX3TileLayoutView::DefaultCellWidthToHeightRatio, root);
    layout->addWidget(m_tiles, 1);

    // The overlay is an ordinary row of the vertical layout, so it sits below the tiles and does
    // not cover them. The tiles have stretch 1 and take the remaining height.
    auto* overlay = new QWidget(root);
    overlay->setObjectName(QStringLiteral("VQX3VideoComponentOverlay"));
    auto* bar = new QHBoxLayout(overlay);
    bar->setContentsMargins(8, 4, 8, 4);
    m_networkIndicator = new QLabel(overlay);
    m_networkIndicator->setObjectName(QStringLiteral("VQX3VideoComponentNetworkIndicator"));
    m_networkIndicator->setFixedSize(16, 16);
    bar->addWidget(m_networkIndicator);
    bar->addStretch(1);
    m_swapButton = new QPushButton(VQX3LocalizedString("VQX3VideoComponent.swap", "Swap"), overlay);
    m_swapButton->setObjectName(QStringLiteral("VQX3VideoComponentSwapButton"));
    m_swapButton->setAccessibleName(m_swapButton->text());
    m_detachButton = new QPushButton(overlay);
    m_detachButton->setObjectName(QStringLiteral("VQX3VideoComponentDetachButton"));
    bar->addWidget(m_swapButton);
    bar->addWidget(m_detachButton);
    layout->addWidget(overlay);
    setView(root);
    m_root = root;

    // The delegate is looked up at each click, so one set after construction is used, and without
    // one the click does nothing.
    connect(m_swapButton, &QPushButton::clicked, this, [this] {
        if (auto delegate = swapDelegate()) {
            delegate->swapComponents();
        }
    });
    // One button serves both directions, chosen by the state at the click. After detach() the
    // state is asked again, so the mode becomes Detached only if the view really came loose.
    connect(m_detachButton, &QPushButton::clicked, this, [this] {
        if (isDetached()) {
            attach();
        } else {
            detach();
            if (isDetached()) {
                setVideoComponentMode(Mode::Detached);
            }
        }
    });

    auto& center = NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(
        VQX3CallDidCahngeNetworkQualityNotification, [this](const Notification&) { updateNetworkQuality(); }, this,
        QVariant::fromValue(m_callId)));
    // This observer is registered without an object, so it compares the call id itself; the
    // quality observer above passes the id at registration.
    m_tokens.push_back(center.addObserver(VQX3CallDidUpdateVideoChannelsNotification, [this](const Notification& n) {
        if (n.object.value<qint64>() == m_callId) {
            reloadTiles();
        }
    }));
    reloadTiles();
    updateNetworkQuality();
    refreshButtons();
}

VQX3VideoComponentViewController::~VQX3VideoComponentViewController() {
    // The tokens go before the view, because the observers' callbacks use its widgets.
    m_tokens.clear();
    // A root inside a parent widget is deleted by that parent, so only a parentless one is deleted
    // here. The QPointer is null if the root is already gone.
    if (m_root && !m_root->parentWidget()) {
        delete m_root.data();
    }
}

void VQX3VideoComponentViewController::setVideoComponentMode(Mode mode) {
    if (m_mode == mode) {
        return;
    }
    m_mode = mode;
    refreshButtons();
}

void VQX3VideoComponentViewController::setCanSwap(bool canSwap) {
    m_canSwap = canSwap;
    refreshButtons();
}

void VQX3VideoComponentViewController::setCanDetach(bool canDetach) {
    VQX3DetachableViewController::setCanDetach(canDetach);
    refreshButtons();
}

QWidget* VQX3VideoComponentViewController::brandingView() const { return m_tiles; }

// A detached view keeps its button enabled even when canDetach() is false, so that it can still be
// attached again. An attached view with canDetach() false shows a disabled Detach.
void VQX3VideoComponentViewController::refreshButtons() {
    m_swapButton->setEnabled(m_canSwap);
    const bool detached = isDetached();
    m_detachButton->setText(detached ? VQX3LocalizedString("VQX3VideoComponent.attach", "Attach")
                                     : VQX3LocalizedString("VQX3VideoComponent.detach", "Detach"));
    m_detachButton->setAccessibleName(m_detachButton->text());
    m_detachButton->setEnabled(detached || canDetach());
}

// Builds the whole set of tiles anew, one label per channel. An ended session gives no channels,
// which empties the view.
void VQX3VideoComponentViewController::reloadTiles() {
    auto session = m_callSession.lock();
    const QList<qint32> channels = session ? session->remoteVideoChannelIDs() : QList<qint32>();
    QList<QWidget*> tiles;
    const QString name = session ? session->remoteDisplayName() : QString();
    for (qint32 channel : channels) {
        auto* tile = new QLabel(name);
        tile->setObjectName(QStringLiteral("VQX3VideoTile%1").arg(channel));
        tile->setAccessibleName(name);
        tile->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        tile->setAutoFillBackground(true);
        QPalette palette = tile->palette();
        palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        tile->setPalette(palette);
        tiles << tile;
    }
    // The old tiles must be collected before setViews, or the loop would pick up the new ones.
    // deleteLater keeps them valid while the layout view still refers to them.
    for (QWidget* old : m_tiles->allViews()) {
        old->deleteLater();
    }
    m_tiles->setViews(tiles, false);
}

void VQX3VideoComponentViewController::updateNetworkQuality() {
    auto session = m_callSession.lock();
    auto quality = session ? session->networkQualityIndicatorManager() : nullptr;
    // Quality is shown only for a live conference with a known, nonzero value. Otherwise picture,
    // tooltip and accessible name are cleared together, so none of them keeps an earlier reading.
    if (!session || !quality || !session->isConference() || quality->networkQuality() == 0) {
        m_networkIndicator->clear();
        m_networkIndicator->setToolTip(QString());
        m_networkIndicator->setAccessibleName(QString());
        return;
    }
    m_networkIndicator->setPixmap(QPixmap::fromImage(quality->imageForConnectionQuality()));
    m_networkIndicator->setToolTip(quality->tooltipMessageForConnectionQuality());
    m_networkIndicator->setAccessibleName(quality->tooltipMessageForConnectionQuality());
}
