#include "VQX3VerdakLayoutsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Video/VQX3LayoutsPanel.h"
#include "Sources/Video/VQX3VerdakLayoutsTableContainerView.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

namespace {

QLabel* panelLabel(QWidget* parent, const QString& name, const QString& text, int size, const QString& color) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QString());
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(size));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(color));
    label->setPalette(palette);
    return label;
}

// The two layout choices: the picture above the title, a thin frame around both.
VQX3ToggleButton* layoutChoice(QWidget* parent, const QString& identifier, const QString& title) {
    auto* button = new VQX3ToggleButton(std::make_shared<VQX3ImageTextButtonCell>(), parent);
    button->setObjectName(identifier);
    button->setButtonTitle(title);
    QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QString());
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(13));
    button->setFont(font);
    button->setTitleBaselineOffset(5);
    button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    button->setAlternateBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    button->setAlternateHoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    button->setLayerCornerRadius(5);
    button->setFixedSize(VQX3VerdakLayoutsViewController::ButtonsWidth, VQX3VerdakLayoutsViewController::ButtonsHeight);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QImage withTopMargin(const QImage& image) {
    return VQX3NSImageExtension::imageWithTopMargin(image, VQX3VerdakLayoutsViewController::ImageTopMargin);
}

} // namespace

VQX3VerdakLayoutsViewController::VQX3VerdakLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession,
                                                                 QWidget* parent)
    : QWidget(parent), m_callSession(std::move(callSession)) {
    setObjectName(VQX3AutomationVerdakLayoutsViewControllerIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3VerdakLayoutsViewVideoLayoutLabel", "Video Layout"));
    VQX3LayoutsPanel::applyPanelLook(this, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(19, 18, 19, 21);
    column->setSpacing(10);
    buildHeader(column);
    buildLayoutChoices(column);
    buildMyVideoChoices(column);
    buildLayoutsTable();
    connectControls();
    observeConference();
    updateButtonStates();
    updateMyVideoPopupMenu();
}

void VQX3VerdakLayoutsViewController::buildHeader(QVBoxLayout* column) {
    auto* header = new QHBoxLayout();
    header->addWidget(panelLabel(this, VQX3AutomationVerdakLayoutsViewVideoLayoutLabelIdentifier,
                                 VQX3LocalizedString("VQX3VerdakLayoutsViewVideoLayoutLabel", "Video Layout"), 15,
                                 QStringLiteral("VQX3White")));
    m_close = new VQX3HoverButton(this);
    m_close->setObjectName(VQX3AutomationVerdakLayoutsViewCloseButtonIdentifier);
    m_close->setButtonTitle(QString());
    m_close->setAccessibleName(VQX3LocalizedString("VQX3VerdakLayoutsView.close", "Close"));
    m_close->setNormalImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_close_button_off")));
    m_close->setHoverImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_close_button_hover")));
    m_close->setFixedSize(10, 10);
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);
}

void VQX3VerdakLayoutsViewController::buildLayoutChoices(QVBoxLayout* column) {
    auto* choices = new QHBoxLayout();
    choices->setSpacing(0);
    m_automatic = layoutChoice(this, VQX3AutomationConferenceRosterAutomaticVerdakLayoutsButtonIdentifier,
                               VQX3LocalizedString("VQX3VerdakLayoutsViewAutomaticButtonTitle", "Automatic"));
    m_fixed = layoutChoice(this, VQX3AutomationConferenceRosterFixedVerdakLayoutsButtonIdentifier,
                           VQX3LocalizedString("VQX3VerdakLayoutsViewFixedButtonTitle", "Fixed..."));
    const QImage automaticOff =
        withTopMargin(VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_automatic_button_off")));
    const QImage automaticHover = withTopMargin(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_automatic_button_hover")));
    m_automatic->setNormalImage(automaticOff);
    m_automatic->setHoverImage(automaticHover);
    m_automatic->setAlternateNormalImage(automaticHover);
    m_automatic->setAlternateHoverImage(automaticHover);
    choices->addWidget(m_automatic);
    choices->addWidget(m_fixed);
    column->addLayout(choices);
}

void VQX3VerdakLayoutsViewController::buildMyVideoChoices(QVBoxLayout* column) {
    column->addWidget(panelLabel(this, VQX3AutomationVerdakLayoutsViewMyVideoLabelIdentifier,
                                 VQX3LocalizedString("VQX3VerdakLayoutsViewMyVideoLabel", "My Video"), 15,
                                 QStringLiteral("VQX3White")));
    m_myVideo = new QComboBox(this);
    m_myVideo->setObjectName(VQX3AutomationVerdakLayoutsViewMyVideoPopupIdentifier);
    m_myVideo->setAccessibleName(VQX3LocalizedString("VQX3VerdakLayoutsViewMyVideoLabel", "My Video"));
    m_myVideo->addItem(VQX3LocalizedString("VQX3VerdakLayoutsViewMixedMenuItem", "Mixed into the layout"));
    m_myVideo->addItem(VQX3LocalizedString("VQX3VerdakLayoutsViewSeparateMenuItem", "Separate self view"));
    m_myVideo->addItem(
        VQX3LocalizedString("VQX3VerdakLayoutsViewMixedAndSeparateMenuItem", "Mixed in + separate self view"));
    m_myVideo->addItem(VQX3LocalizedString("VQX3VerdakLayoutsViewHiddenMenuItem", "Hidden (not recommended)"));
    column->addWidget(m_myVideo);
    auto* description = panelLabel(
        this, VQX3AutomationVerdakLayoutsViewDescriptionLabelIdentifier,
        VQX3LocalizedString("VQX3VerdakLayoutsViewDescriptionLabel",
                            "Choose a 'Mixed' option to see your own video as others see you in the meeting"),
        13, QStringLiteral("VQX3MidGray"));
    description->setAlignment(Qt::AlignCenter);
    description->setFixedWidth(218);
    // As high as its text laid out in its width, and 24 more.
    description->setFixedHeight(description->heightForWidth(218) + 24);
    column->addWidget(description, 0, Qt::AlignHCenter);
    m_nameBanners =
        VQX3LayoutsPanel::checkToggle(this, VQX3AutomationVerdakLayoutsViewShowNameBannersButtonIdentifier,
                                      VQX3LocalizedString("VQX3ShowNameBannersButtonTitle", "Show name banners"));
    m_nameBanners->setState(true);
    column->addWidget(m_nameBanners);
}

void VQX3VerdakLayoutsViewController::buildLayoutsTable() {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    m_table = new VQX3VerdakLayoutsTableViewController(conference ? int(conference->videoLayout()) : 0);
    m_table->setDelegate(this);
    m_tablePopover = new VQX3Popover();
    m_tablePopover->setObjectName(VQX3AutomationVerdakLayoutsTablePopoverIdentifier);
    m_tablePopover->setClosesWhenResignsKey(false);
    m_tablePopover->setClosesWhenOtherWindowsAcceptKey(true);
    m_tablePopover->setArrowHeight(8.0);
    m_tablePopover->setArrowWidth(0.0);
    m_tablePopover->setPreferredArrowPosition(1.0);
    m_tablePopover->setSubViewController(m_table->tableContainerView());
    if (m_callSession) {
        m_table->updateVideoLayoutsWithSupportedLayouts(m_callSession->moderation().conferenceSupportedVideoLayouts());
    }
}

void VQX3VerdakLayoutsViewController::connectControls() {
    connect(m_automatic, &QAbstractButton::clicked, this,
            &VQX3VerdakLayoutsViewController::automaticLayoutButtonClicked);
    connect(m_fixed, &QAbstractButton::clicked, this, &VQX3VerdakLayoutsViewController::fixedLayoutButtonClicked);
    connect(m_close, &QAbstractButton::clicked, this, &VQX3VerdakLayoutsViewController::closeButtonClicked);
    connect(m_nameBanners, &QAbstractButton::clicked, this,
            &VQX3VerdakLayoutsViewController::showNamesBannerButtonClicked);
    connect(m_myVideo, &QComboBox::activated, this, [this](int item) {
        switch (item) {
        case Mixed:
            mixedSelfViewSelected();
            break;
        case Separate:
            separateSelfViewSelected();
            break;
        case MixedAndSeparate:
            mixedAndSeparateSelfViewSelected();
            break;
        default:
            hiddenSelfViewSelected();
            break;
        }
    });
}

void VQX3VerdakLayoutsViewController::observeConference() {
    if (m_callSession) {
        auto& center = NotificationCenter::defaultCenter();
        const QVariant call = QVariant::fromValue(m_callSession->callId());
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceDidUpdateCapabilitiesNotification,
            [this](const Notification&) {
                updateMyVideoPopupMenu();
                updateButtonStates();
            },
            this, call));
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceDidChangeVideoLayoutNotification, [this](const Notification&) { updateButtonStates(); },
            this));
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceDidChangeVideoSelfSeeStatusNotification,
            [this](const Notification&) { updateMyVideoPopupMenu(); }, this));
        m_tokens.push_back(center.addObserver(
            VQX3CallCameraPreviewVisibilityDidChangeNotification,
            [this](const Notification&) { updateMyVideoPopupMenu(); }, this, call));
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceDidChangeDisplayParticipantNameOnVideoNotification,
            [this](const Notification& n) {
                m_nameBanners->setEnabled(m_callSession->moderation().isUpdateDisplayVideoParticipantNameAllowed());
                m_nameBanners->setState(n.object.toBool());
            },
            this));
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceDidChangeSupportedVideoLayoutsNotification,
            [this](const Notification&) {
                VQX3Log::info("[%@] Supported video layouts changed. Updating layouts table view. { Called from: %@ }",
                              ClassName, ClassName);
                m_table->updateVideoLayoutsWithSupportedLayouts(
                    m_callSession->moderation().conferenceSupportedVideoLayouts());
            },
            this));
    }
}

VQX3VerdakLayoutsViewController::~VQX3VerdakLayoutsViewController() {
    m_tokens.clear();
    m_table->setDelegate(nullptr);
    if (m_tablePopover) {
        m_tablePopover->close();
        m_tablePopover->deleteLater();
    }
}

void VQX3VerdakLayoutsViewController::viewWillAppear() {
    updateButtonStates();
    updateMyVideoPopupMenu();
}

void VQX3VerdakLayoutsViewController::updateButtonStates() {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    auto capability = conference ? conference->updateVideoLayoutCapability() : nullptr;
    const bool allowed = capability && capability->allowed();
    const int layout = conference ? int(conference->videoLayout()) : 0;
    VQX3Log::debug(
        QStringLiteral(
            "[%@] Updating Verdak layouts UI (updateVideoLayoutCapability: %@ | videoLayout: %@). { Called from: %@ }"),
        ClassName, allowed ? QStringLiteral("YES") : QStringLiteral("NO"),
        VQX3ValueToString::stringWithKXVideoLayout(layout), ClassName);
    m_automatic->setEnabled(allowed);
    m_fixed->setEnabled(allowed);
    m_automatic->setState(layout == int(KXVideoLayout::Dynamic));
    m_fixed->setState(layout != int(KXVideoLayout::Dynamic));
    m_fixed->setAccessibleName(m_fixed->buttonTitle() + QStringLiteral(" ") +
                               VQX3ValueToString::stringWithKXVideoLayout(layout));
    // The Fixed button pictures the layout in force; before any fixed one, its own set.
    using Table = VQX3VerdakLayoutsTableViewController;
    const QImage on = withTopMargin(Table::imageForVideoLayout(layout, true, false));
    m_fixed->setNormalImage(withTopMargin(Table::imageForVideoLayout(layout, false, false)));
    m_fixed->setHoverImage(withTopMargin(Table::imageForVideoLayout(layout, false, true)));
    m_fixed->setAlternateNormalImage(on);
    m_fixed->setAlternateHoverImage(on);
    m_table->setSelectedVideoLayout(layout);
    m_table->reloadData();
}

void VQX3VerdakLayoutsViewController::updateMyVideoPopupMenu() {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    auto capability = conference ? conference->updateVideoSelfSeeCapability() : nullptr;
    m_myVideo->setEnabled(capability && capability->allowed());
    const bool selfSee = conference && conference->videoSelfSeeActive();
    const bool preview = m_callSession && m_callSession->media().cameraPreviewVisible();
    m_myVideo->setCurrentIndex(selfSee && preview ? MixedAndSeparate : selfSee ? Mixed : preview ? Separate : Hidden);
}

void VQX3VerdakLayoutsViewController::myVideoItemSelected(int item) {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    if (!conference) {
        return;
    }
    const bool selfSee = item == Mixed || item == MixedAndSeparate;
    const bool preview = item == Separate || item == MixedAndSeparate;
    QPointer<VQX3VerdakLayoutsViewController> guard(this);
    conference->setVideoSelfSeeActive(selfSee, [guard](const std::optional<Error>& error) {
        if (!guard) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] Setting video self see failed with error: %@", ClassName, error->description());
        } else {
            VQX3Log::debug("[%@] Video self see set succesfully", ClassName);
        }
    });
    m_callSession->media().setCameraPreviewVisible(preview);
}

void VQX3VerdakLayoutsViewController::fixedLayoutButtonClicked() {
    if (m_ownPopover) {
        m_tablePopover->setEdgeMask(m_ownPopover->chosenEdge());
        m_tablePopover->setDefaultEdge(m_ownPopover->chosenEdge());
    }
    updateButtonStates();
    if (m_callSession) {
        m_table->updateVideoLayoutsWithSupportedLayouts(m_callSession->moderation().conferenceSupportedVideoLayouts());
    }
    QScreen* screen = m_ownPopover && m_ownPopover->screen() ? m_ownPopover->screen() : this->screen();
    const int limit = (screen ? screen->availableGeometry().height() : 0) - 60;
    const int wanted = VQX3VerdakLayoutsTableViewController::RowHeight * int(m_table->filteredDataModel().size());
    m_table->tableContainerView()->setTableViewHeightConstraint(qMin(limit, wanted));
    m_tablePopover->showRelativeToRect(QRectF(0, 0, width(), 0), this);
}

void VQX3VerdakLayoutsViewController::automaticLayoutButtonClicked() {
    updateButtonStates();
    setVideoLayout(int(KXVideoLayout::Dynamic));
}

void VQX3VerdakLayoutsViewController::closeButtonClicked() { closePopovers(); }

void VQX3VerdakLayoutsViewController::showNamesBannerButtonClicked() {
    if (m_callSession) {
        m_callSession->moderation().setDisplayVideoParticipantNameActive(m_nameBanners->state());
    }
}

void VQX3VerdakLayoutsViewController::videoLayoutSelected(int layout) { setVideoLayout(layout); }

void VQX3VerdakLayoutsViewController::setVideoLayout(int layout) {
    if (m_callSession) {
        m_callSession->moderation().setVideoLayout(layout);
    }
    closePopovers();
}

void VQX3VerdakLayoutsViewController::closePopovers() {
    if (m_tablePopover) {
        m_tablePopover->close();
    }
    if (m_ownPopover) {
        m_ownPopover->close();
    }
}
