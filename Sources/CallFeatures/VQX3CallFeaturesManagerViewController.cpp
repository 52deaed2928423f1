/*
 * Builds the feature panel and keeps its sections in step with what the session offers. The
 * constructor and updateCallFeatures take the same path: sectionPresent decides from the call
 * sessions or the feature manager whether a section belongs, and makeSection creates it. Three
 * notifications drive later changes: a new feature list re-syncs the sections, a manager arriving
 * shows and re-syncs them, and a manager leaving swaps in the no-network message. The panel does
 * not move or close itself; its two buttons post notifications and leave that to the observers.
 */
#include "VQX3CallFeaturesManagerViewController.h"

#include "VQX3BLADisclosureViewController.h"
#include "VQX3CallFeatureCollectionDisclosureViewController.h"
#include "VQX3CallFeatureDisclosureViewController.h"
#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesSession.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
void setTitleBarButtonImages(VQX3HoverButton* button, const QString& image) {
    // The suffixes pick the state: "features-manager-close" loads "features-manager-close-n" for
    // normal and "features-manager-close-h" for hover.
    button->setNormalImage(VQX3ToolkitImages::imageNamed(image + QStringLiteral("-n")));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(image + QStringLiteral("-h")));
}

// Sections of the panel, top to bottom.
using Section = VQX3FeaturePanelSection;
// The order here must agree with the enum's rising values: the constructor stacks sections by this
// array, while updateCallFeatures finds a late section's place by comparing the values with <.
constexpr Section SectionOrder[] = {Section::Features, Section::BridgedLines, Section::Autodials, Section::BusyLines,
                                    Section::HuntGroups};

Section sectionOf(const VQX3DisclosureViewController& controller) {
    return static_cast<Section>(controller.featureType());
}

// A title-bar button: its picture, and its words for the accessibility tree.
VQX3ToggleButton* titleBarButton(const QString& title, const QString& name, const QString& image, QWidget* parent) {
    // The button shows only a picture, so the title goes into both the accessible name and the
    // tool tip; setAttached has to change both when the button's meaning changes.
    auto* button = new VQX3ToggleButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setToolTip(title);
    button->setFixedSize(16, 16);
    setTitleBarButtonImages(button, image);
    return button;
}
} // namespace

VQX3CallFeaturesManagerViewController::VQX3CallFeaturesManagerViewController(
    std::shared_ptr<VQX3CallFeaturesSession> session, void* BLADelegate, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_BLADelegate(BLADelegate) {
    // A session is required: sectionPresent and the network check below dereference it without
    // testing for null.
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationCallFeaturesManagerViewIdentifier);
    setMinimumWidth(m_viewWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The calls add to the column from top to bottom, so their order is the layout.
    // makeSectionsArea must also run before the loop below, because it creates m_stack.
    makeHeader(column);
    makeSectionsArea(column);
    makeNoNetworkView(column);
    for (Section type : SectionOrder) {
        if (sectionPresent(type)) {
            if (auto* section = makeSection(type)) {
                m_featuresViewControllers << section;
                // The last item of m_stack is a stretch, so count() - 1 is the place just before
                // it. With only the stretch the count is 1 and the first section goes to index 0,
                // the next one to index 1.
                m_stack->insertWidget(m_stack->count() - 1, section);
            }
        }
    }
    // Without a connection or a monitor, or with any status but Reachable, the panel starts with
    // the message. The sections built above stay in place, hidden, until managerDidBecomeAvailable
    // shows them.
    auto connection = m_session->connectionManager();
    auto* monitor = connection ? connection->networkMonitor() : nullptr;
    showSections(monitor && monitor->networkStatus() == VQX3NetworkStatus::Reachable);

    // Observing starts once the widgets exist, since the handlers use m_stack, the scroll view and
    // the message view.
    observeFeatures();
    connect(m_attachButton, &QAbstractButton::clicked, this, [this] { toggleAttachedStateAction(); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closeAction(); });
}

// The title with the detach and close buttons, over the separator line.
void VQX3CallFeaturesManagerViewController::makeHeader(QVBoxLayout* column) {
    auto* header = new QWidget(this);
    header->setFixedHeight(HeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    m_titleBarTitleTextField =
        new VQX3TextLabel(VQX3LocalizedString("VQX3FeaturesManagerViewTitle", "Feature Manager"), header);
    m_titleBarTitleTextField->setObjectName(VQX3AutomationFeaturesManagerTitleIdentifier);
    QFont titleFont = m_titleBarTitleTextField->font();
    titleFont.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    m_titleBarTitleTextField->setFont(titleFont);
    m_titleBarTitleTextField->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    // The stretch of 1 gives the title all spare width and so keeps the two buttons at the right
    // edge.
    row->addWidget(m_titleBarTitleTextField, 1);
    // The button starts with the detach picture and words because m_attached starts as true; a
    // different default would need a matching change here.
    m_attachButton = titleBarButton(VQX3LocalizedString("VQX3CallFeaturesManager.detach", "Detach"),
                                    VQX3AutomationFeaturesManagerAttachButtonIdentifier,
                                    QStringLiteral("features-manager-detach"), header);
    m_closeButton = titleBarButton(VQX3LocalizedString("VQX3CallFeaturesManager.close", "Close"),
                                   VQX3AutomationFeaturesManagerCloseButtonIdentifier,
                                   QStringLiteral("features-manager-close"), header);
    row->addWidget(m_attachButton);
    row->addWidget(m_closeButton);
    column->addWidget(header);
    m_titleBarSeparatorLine = new QWidget(this);
    m_titleBarSeparatorLine->setFixedHeight(1);
    // A plain widget paints nothing by itself. Filling its background with the palette's Window
    // colour is what turns this one-pixel strip into a visible line.
    m_titleBarSeparatorLine->setAutoFillBackground(true);
    QPalette line = m_titleBarSeparatorLine->palette();
    line.setColor(QPalette::Window,
                  VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
    m_titleBarSeparatorLine->setPalette(line);
    column->addWidget(m_titleBarSeparatorLine);
}

// The scrolling column the feature sections stack in.
void VQX3CallFeaturesManagerViewController::makeSectionsArea(QVBoxLayout* column) {
    m_featuresScrollView = new QScrollArea(this);
    m_featuresScrollView->setObjectName(VQX3AutomationFeaturesManagerSectionsIdentifier);
    m_featuresScrollView->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width instead of keeping its own size. With the horizontal
    // bar off, anything wider than the panel cannot be scrolled into view.
    m_featuresScrollView->setWidgetResizable(true);
    m_featuresScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_featuresScrollView->viewport()->setAutoFillBackground(false);
    auto* stackView = new QWidget;
    stackView->setAutoFillBackground(false);
    m_stack = new QVBoxLayout(stackView);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    // Takes up the height left below the sections, so they stay at the top. It has to remain the
    // last item, as both places that insert sections rely on it.
    m_stack->addStretch(1);
    // The scroll area takes ownership of the widget and turns its background filling on, so the
    // filling has to be switched off again after this call, not just before it.
    m_featuresScrollView->setWidget(stackView);
    // The panel's own background shows through the column.
    stackView->setAutoFillBackground(false);
    column->addWidget(m_featuresScrollView, 1);
}

// What shows in the sections' place while the network is unreachable.
void VQX3CallFeaturesManagerViewController::makeNoNetworkView(QVBoxLayout* column) {
    m_noNetworkConnectionView = new QWidget(this);
    m_noNetworkConnectionView->setObjectName(VQX3AutomationFeaturesManagerNoNetworkViewIdentifier);
    auto* noNetwork = new QVBoxLayout(m_noNetworkConnectionView);
    m_noNetworkConnectionMessage = new QLabel(m_noNetworkConnectionView);
    m_noNetworkConnectionMessage->setTextFormat(Qt::RichText);
    // The title on a line of its own in the theme's bold font, then the advice in its
    // regular font, both at the theme's default size.
    const QFont bold = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                      QStringLiteral("VQX3DefaultFontSize"));
    const QFont regular =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize"));
    const auto span = [](const QFont& font, const QString& text) {
        // The texts are escaped because the label renders rich text. All four values go into one
        // arg call, so a percent sign followed by a digit in a translation is not taken for a
        // placeholder. pixelSize() is -1 for a font sized in points, and 12 is used then.
        return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3\">%4</span>")
            .arg(font.family().toHtmlEscaped(), QString::number(font.pixelSize() > 0 ? font.pixelSize() : 12),
                 font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"), text.toHtmlEscaped());
    };
    m_noNetworkConnectionMessage->setText(
        span(bold, VQX3LocalizedString("VQX3NetworkUnavailableTitle", "Network Currently Unavailable")) +
        QStringLiteral("<br>") +
        span(regular, VQX3LocalizedString("VQX3NetworkUnavailableDescription",
                                          "Please check your network connection and try again.")));
    m_noNetworkConnectionMessage->setObjectName(VQX3AutomationFeaturesManagerNoNetworkMessageIdentifier);
    m_noNetworkConnectionMessage->setAlignment(Qt::AlignCenter);
    m_noNetworkConnectionMessage->setWordWrap(true);
    {
        QPalette palette = m_noNetworkConnectionMessage->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
        m_noNetworkConnectionMessage->setPalette(palette);
    }
    noNetwork->addWidget(m_noNetworkConnectionMessage);
    // Same stretch as the scroll view. A hidden widget takes no room in the layout, so whichever
    // of the two is showing fills the panel below the title bar.
    column->addWidget(m_noNetworkConnectionView, 1);
}

// The server's list of features and the manager coming and going.
void VQX3CallFeaturesManagerViewController::observeFeatures() {
    // The observers get a QPointer, which turns null when the panel is destroyed, instead of a
    // bare this.
    QPointer<VQX3CallFeaturesManagerViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    m_tokens.push_back(
        center.addObserver(VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification,
                           guardedObserver(self, &VQX3CallFeaturesManagerViewController::updateCallFeatures)));
    m_tokens.push_back(
        center.addObserver(VQX3CallFeatureManagerDidBecomeAvailableNotification,
                           guardedObserver(self, &VQX3CallFeaturesManagerViewController::managerDidBecomeAvailable)));
    m_tokens.push_back(
        center.addObserver(VQX3CallFeatureManagerDidBecomeUnavailableNotification,
                           guardedObserver(self, &VQX3CallFeaturesManagerViewController::managerDidBecomeUnavailable)));
}

bool VQX3CallFeaturesManagerViewController::sectionPresent(VQX3FeaturePanelSection type) const {
    // Bridged lines depend on the call sessions alone, so they are settled before the manager is
    // looked up. This section can be present with no feature manager at all; with no line groups
    // it is absent.
    if (type == Section::BridgedLines) {
        auto calls = m_session->callSessionManager();
        return calls && !calls->bridgedLineAppearanceGroups().isEmpty();
    }
    // The manager is looked up on each call and not kept, as it can come and go while the panel
    // lives. Without one, the remaining sections count as absent.
    auto manager = VQX3CallFeatureManager::ofSession(*m_session);
    if (!manager) {
        return false;
    }
    switch (type) {
    case Section::Features:
        return manager->isFeaturesCollectionAvailable();
    case Section::Autodials:
        return manager->callFeatureCapabilityAllowed(VQX3CallFeatureManager::Autodials);
    case Section::BusyLines:
        return manager->callFeatureCapabilityAllowed(VQX3CallFeatureManager::BusyIndicators);
    case Section::HuntGroups:
        return manager->callFeatureCapabilityAllowed(VQX3CallFeatureManager::HuntGroupBusyPosition);
    default:
        return false;
    }
}

// The new section has no parent yet. The caller must insert it into m_stack, which makes the
// column's widget its owner, and add it to m_featuresViewControllers so that later lookups find
// it. An unknown type gives null, which both callers check.
VQX3DisclosureViewController* VQX3CallFeaturesManagerViewController::makeSection(VQX3FeaturePanelSection type) {
    VQX3DisclosureViewController* section = nullptr;
    switch (type) {
    case Section::Features:
        // The key ends with one blank.
        section = new VQX3CallFeatureCollectionDisclosureViewController(
            m_session, VQX3LocalizedString("VQX3FeaturesManagerFeaturesCollectionTitle ", "Features"),
            Section::Features);
        break;
    case Section::BridgedLines:
        section = new VQX3BLADisclosureViewController(
            m_session, VQX3LocalizedString("VQX3FeaturesManagerBridgedLinesTitle", "Bridged Lines"),
            Section::BridgedLines, m_BLADelegate);
        break;
    case Section::Autodials:
        section = new VQX3CallFeatureDisclosureViewController(
            m_session, VQX3LocalizedString("VQX3FeaturesManagerAutodialsTitle", "Autodials"), Section::Autodials);
        break;
    case Section::BusyLines:
        section = new VQX3CallFeatureDisclosureViewController(
            m_session, VQX3LocalizedString("VQX3FeaturesManagerBusyIndicatorsTitle", "Busy Lines"), Section::BusyLines);
        break;
    case Section::HuntGroups:
        section = new VQX3CallFeatureDisclosureViewController(
            m_session, VQX3LocalizedString("VQX3FeaturesManagerHuntGroupBusyPositionTitle", "Hunt Groups"),
            Section::HuntGroups);
        break;
    default:
        break;
    }
    return section;
}

QList<VQX3DisclosureViewController*> VQX3CallFeaturesManagerViewController::featuresViewControllers() const {
    QList<VQX3DisclosureViewController*> sections;
    // The list holds QPointers, so a section destroyed elsewhere shows up as null and is skipped
    // here.
    for (const auto& section : m_featuresViewControllers) {
        if (section) {
            sections << section.data();
        }
    }
    return sections;
}

VQX3DisclosureViewController*
VQX3CallFeaturesManagerViewController::controllerForCallFeatureType(VQX3FeaturePanelSection type) const {
    for (auto* section : featuresViewControllers()) {
        if (sectionOf(*section) == type) {
            return section;
        }
    }
    return nullptr;
}

bool VQX3CallFeaturesManagerViewController::showsNoNetworkView() const {
    // Asks isHidden and not isVisible, because isVisible is also false whenever the panel itself
    // is off screen. This way the answer follows the last showSections call.
    return !m_noNetworkConnectionView->isHidden();
}

void VQX3CallFeaturesManagerViewController::showSections(bool show) {
    m_featuresScrollView->setVisible(show);
    m_noNetworkConnectionView->setVisible(!show);
}

// Compares each section type with what is offered now. Sections that exist and still belong are
// left untouched, so they keep their state, and a repeated call with nothing changed adds or
// removes nothing.
void VQX3CallFeaturesManagerViewController::updateCallFeatures() {
    for (Section type : SectionOrder) {
        auto* existing = controllerForCallFeatureType(type);
        const bool present = sectionPresent(type);
        if (existing && !present) {
            // Leaves the list first so lookups no longer find it. deleteLater frees the section
            // only once control is back in the event loop, so it is hidden right away.
            m_featuresViewControllers.removeAll(QPointer<VQX3DisclosureViewController>(existing));
            m_stack->removeWidget(existing);
            existing->hide();
            existing->deleteLater();
        } else if (!existing && present) {
            if (auto* section = makeSection(type)) {
                // Sections stand in the fixed order whenever they come.
                int index = 0;
                // The place is the number of shown sections with a smaller type. With Features (0)
                // and Busy Lines (3) shown, an arriving Autodials (2) counts only Features, gets
                // index 1 and lands between them.
                for (auto* other : featuresViewControllers()) {
                    if (sectionOf(*other) < type) {
                        ++index;
                    }
                }
                m_featuresViewControllers.insert(index, section);
                // The same index serves the layout, which holds the sections in list order with
                // the stretch behind them. Even the largest index, the number of sections, is
                // still before the stretch.
                m_stack->insertWidget(index, section);
            }
        }
    }
    // Bridged lines are asked about separately from the manager, so a panel that still has them
    // stays open even when the manager is gone or offers nothing.
    auto manager = VQX3CallFeatureManager::ofSession(*m_session);
    // Only a panel on screen closes itself: the close notification of a hidden
    // attached panel would open it.
    if ((!manager || !manager->isAnyCallFeatureAvailable()) && !sectionPresent(Section::BridgedLines) && isVisible()) {
        closeAction();
    }
}

// The sections were only hidden while the manager was away and may no longer match what it offers,
// so they are brought up to date as well as shown.
void VQX3CallFeaturesManagerViewController::managerDidBecomeAvailable() {
    showSections(true);
    updateCallFeatures();
}

void VQX3CallFeaturesManagerViewController::showBridgedLineAppearanceMenu() {
    // Counts every request, including those that find no section and end in the error log.
    ++m_bridgedLineMenuRequests;
    VQX3Log::debug("[%@] Expanding bridged line apperance section.. { Called from: %@ }", ClassName, ClassName);
    // The lookup may return null and qobject_cast passes null through, so the single check below
    // covers a missing section and one of another class.
    auto* lines = qobject_cast<VQX3BLADisclosureViewController*>(controllerForCallFeatureType(Section::BridgedLines));
    if (!lines) {
        VQX3Log::error(
            "[%@] Could not expand bridged line apperance section, because it is not present!. { Called from: %@ }",
            ClassName, ClassName);
        return;
    }
    if (!lines->disclosed()) {
        lines->openLineAppearancePopup();
        return;
    }
    lines->setDisclosed(false);
    // The popup waits for the section's resize to complete. The handler holds a QPointer, so it
    // does nothing if the section has been destroyed by then.
    QPointer<VQX3BLADisclosureViewController> guard(lines);
    lines->updateContentViewSizeWithCompletionHandler([guard] {
        if (guard) {
            guard->openLineAppearancePopup();
        }
    });
}

// The sections are kept, not removed, and updateCallFeatures is not called, so losing the manager
// shows the message without closing the panel.
void VQX3CallFeaturesManagerViewController::managerDidBecomeUnavailable() { showSections(false); }

// Changes only the flag and the button's look. It posts nothing and moves no window, so a caller
// that wants the panel moved has to do that itself.
void VQX3CallFeaturesManagerViewController::setAttached(bool attached) {
    m_attached = attached;
    // Attached, the button detaches; detached, it attaches again.
    setTitleBarButtonImages(m_attachButton, attached ? QStringLiteral("features-manager-detach")
                                                     : QStringLiteral("features-manager-attach"));
    const QString title = attached ? VQX3LocalizedString("VQX3CallFeaturesManager.detach", "Detach")
                                   : VQX3LocalizedString("VQX3CallFeaturesManager.attach", "Attach");
    m_attachButton->setAccessibleName(title);
    m_attachButton->setToolTip(title);
}

void VQX3CallFeaturesManagerViewController::toggleAttachedStateAction() {
    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerAttachedStateNotification);
    // Cleared after the post, so an observer that runs during it can still read the old frame.
    m_detachedViewRect = QRect();
    setAttached(!m_attached);
}

void VQX3CallFeaturesManagerViewController::closeAction() {
    // The flag picks who should act: the attached panel is closed by a toggle, the floating one by
    // a request to close its window. Nothing is hidden here.
    NotificationCenter::defaultCenter().post(m_attached ? VQX3ToggleFeaturesManagerNotification
                                                        : VQX3CloseFeaturesManagerWindowNotification);
}

// Paints the background for the whole panel. The scroll area's viewport and column do not fill
// their own, so this colour also shows behind and below the sections.
void VQX3CallFeaturesManagerViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3FeaturesManagerPanelBackgroundColor")));
}
