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
#include <QStandardItemModel>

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
    button->setLayerBorder(1, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    button->setFixedSize(VQX3VerdakLayoutsViewController::ButtonsWidth, VQX3VerdakLayoutsViewController::ButtonsHeight);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QImage withTopMargin(const QImage& image) {
    return VQX3NSImageExtension::image(image, VQX3VerdakLayoutsViewController::ImageTopMargin);
}

} // namespace

VQX3VerdakLayoutsViewController::VQX3VerdakLayoutsViewController(std::shared_ptr<VQX3CallSession> callSession,
                                                                 QWidget* parent)
    : QWidget(parent), m_callSession(std::move(callSession)) {
    setObjectName(VQX3AutomationVerdakLayoutsViewControllerIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3VerdakLayoutsViewVideoLayoutLabel", "Video Layout"));
    // The panel itself is clear; its rounded navy content sits 10 points from its top and bottom.
    setAttribute(Qt::WA_TranslucentBackground);
    m_content = new QWidget(this);
    m_content->setObjectName(VQX3AutomationVerdakLayoutsContentViewIdentifier);
    VQX3LayoutsPanel::applyPanelLook(m_content, false);
    buildHeader();
    buildLayoutChoices();
    buildMyVideoChoices();
    layoutPanel();
    buildLayoutsTable();
    connectControls();
    observeConference();
    updateButtonStates();
    updateMyVideoPopupMenu();
}

void VQX3VerdakLayoutsViewController::buildHeader() {
    m_videoLayoutLabel = panelLabel(m_content, VQX3AutomationVerdakLayoutsViewVideoLayoutLabelIdentifier,
                                    VQX3LocalizedString("VQX3VerdakLayoutsViewVideoLayoutLabel", "Video Layout"), 15,
                                    QStringLiteral("VQX3White"));
    m_close = new VQX3HoverButton(m_content);
    m_close->setObjectName(VQX3AutomationVerdakLayoutsViewCloseButtonIdentifier);
    m_close->setButtonTitle(QString());
    m_close->setAccessibleName(VQX3LocalizedString("VQX3VerdakLayoutsView.close", "Close"));
    m_close->setNormalImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_close_button_off")));
    m_close->setHoverImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_close_button_hover")));
    m_close->setFixedSize(10, 10);
}

void VQX3VerdakLayoutsViewController::buildLayoutChoices() {
    m_automatic = layoutChoice(m_content, VQX3AutomationConferenceRosterAutomaticVerdakLayoutsButtonIdentifier,
                               VQX3LocalizedString("VQX3VerdakLayoutsViewAutomaticButtonTitle", "Automatic"));
    m_fixed = layoutChoice(m_content, VQX3AutomationConferenceRosterFixedVerdakLayoutsButtonIdentifier,
                           VQX3LocalizedString("VQX3VerdakLayoutsViewFixedButtonTitle", "Fixed..."));
    const QImage automaticOff =
        withTopMargin(VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_automatic_button_off")));
    const QImage automaticHover = withTopMargin(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_verdak_layouts_automatic_button_hover")));
    m_automatic->setNormalImage(automaticOff);
    m_automatic->setHoverImage(automaticHover);
    m_automatic->setAlternateNormalImage(automaticHover);
    m_automatic->setAlternateHoverImage(automaticHover);
    m_separatorLine = new QWidget(m_content);
    m_separatorLine->setObjectName(VQX3AutomationVerdakLayoutsSeparatorLineIdentifier);
    m_separatorLine->setAttribute(Qt::WA_StyledBackground);
    m_separatorLine->setStyleSheet(
        QStringLiteral("background-color: %1;")
            .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")).name(QColor::HexArgb)));
}

void VQX3VerdakLayoutsViewController::buildMyVideoChoices() {
    m_myVideoLabel = panelLabel(m_content, VQX3AutomationVerdakLayoutsViewMyVideoLabelIdentifier,
                                VQX3LocalizedString("VQX3VerdakLayoutsViewMyVideoLabel", "My Video"), 15,
                                QStringLiteral("VQX3White"));
    m_myVideo = new QComboBox(m_content);
    m_myVideo->setObjectName(VQX3AutomationVerdakLayoutsViewMyVideoPopupIdentifier);
    m_myVideo->setAccessibleName(VQX3LocalizedString("VQX3VerdakLayoutsViewMyVideoLabel", "My Video"));
    m_myVideo->addItem(VQX3LocalizedString("VQX3VerdakLayoutsViewMixedMenuItem", "Mixed into the layout"));
    m_myVideo->addItem(VQX3LocalizedString("VQX3VerdakLayoutsViewSeparateMenuItem", "Separate self view"));
    m_myVideo->addItem(
        VQX3LocalizedString("VQX3VerdakLayoutsViewMixedAndSeparateMenuItem", "Mixed in + separate self view"));
    m_myVideo->addItem(VQX3LocalizedString("VQX3VerdakLayoutsViewHiddenMenuItem", "Hidden (not recommended)"));
    m_description = panelLabel(
        m_content, VQX3AutomationVerdakLayoutsViewDescriptionLabelIdentifier,
        VQX3LocalizedString("VQX3VerdakLayoutsViewDescriptionLabel",
                            "Choose a 'Mixed' option to see your own video as others see you in the meeting"),
        13, QStringLiteral("VQX3MidGray"));
    m_description->setAlignment(Qt::AlignCenter);
    m_nameBanners =
        VQX3LayoutsPanel::checkToggle(m_content, VQX3AutomationVerdakLayoutsViewShowNameBannersButtonIdentifier,
                                      VQX3LocalizedString("VQX3ShowNameBannersButtonTitle", "Show name banners"));
    m_nameBanners->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_nameBanners->setState(true);
}

VQX3VerdakLayoutsViewController::PanelGeometry
VQX3VerdakLayoutsViewController::panelGeometry(int labelAscent, int labelHeight, int popupHeight,
                                               int descriptionTextHeight, int bannersHeight) {
    PanelGeometry g;
    // The container, 19 in and 18 from the content's top, 244 wide.
    const QPoint origin(HorizontalPadding, TopPadding);
    g.videoLayoutLabel = QRect(origin, QSize(ContainerWidth, labelHeight));
    // The two choices 11 below the label's last baseline.
    const int buttonsTop = origin.y() + labelAscent + 11;
    g.automaticButton = QRect(origin.x(), buttonsTop, ButtonsWidth, ButtonsHeight);
    g.fixedButton = QRect(origin.x() + ButtonsWidth, buttonsTop, ButtonsWidth, ButtonsHeight);
    g.line = QRect(origin.x(), g.automaticButton.bottom() + 1 + 11, ContainerWidth, 1);
    g.myVideoLabel = QRect(origin.x(), g.line.bottom() + 1 + 15, ContainerWidth, labelHeight);
    g.myVideoPopup = QRect(origin.x(), g.myVideoLabel.bottom() + 1 + 10, ContainerWidth, popupHeight);
    g.description = QRect(origin.x() + (ContainerWidth - DescriptionWidth) / 2, g.myVideoPopup.bottom() + 1 + 10,
                          DescriptionWidth, descriptionTextHeight + 24);
    // The container ends 21 above the description's bottom; the check box follows at the
    // standard spacing, and the content 21 below it.
    const int containerBottom = g.description.bottom() + 1 - 21;
    g.nameBanners = QRect(origin.x(), containerBottom + 8, ContainerWidth, bannersHeight);
    const int contentHeight = g.nameBanners.bottom() + 1 + BottomPadding;
    const int contentWidth = HorizontalPadding + ContainerWidth + HorizontalPadding;
    g.content = QRect(0, VerticalMargin, contentWidth, contentHeight);
    g.close = QRect(contentWidth - 9 - 10, 9, 10, 10);
    g.panel = QSize(contentWidth, contentHeight + 2 * VerticalMargin);
    return g;
}

void VQX3VerdakLayoutsViewController::layoutPanel() {
    const QFontMetrics label(m_videoLayoutLabel->font());
    const PanelGeometry g = panelGeometry(label.ascent(), label.height(), m_myVideo->sizeHint().height(),
                                          m_description->heightForWidth(DescriptionWidth), m_nameBanners->height());
    m_content->setGeometry(g.content);
    m_videoLayoutLabel->setGeometry(g.videoLayoutLabel);
    m_automatic->setGeometry(g.automaticButton);
    m_fixed->setGeometry(g.fixedButton);
    m_separatorLine->setGeometry(g.line);
    m_myVideoLabel->setGeometry(g.myVideoLabel);
    m_myVideo->setGeometry(g.myVideoPopup);
    m_description->setGeometry(g.description);
    m_nameBanners->setGeometry(g.nameBanners.topLeft().x(), g.nameBanners.y(), m_nameBanners->minimumWidth(),
                               g.nameBanners.height());
    m_close->setGeometry(g.close);
    m_close->raise();
    setFixedSize(g.panel);
}

void VQX3VerdakLayoutsViewController::buildLayoutsTable() {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    m_table = new VQX3VerdakLayoutsTableViewController(conference ? int(conference->videoLayout()) : 0);
    m_table->setDelegate(this);
    m_tablePopover = new VQX3Popover();
    m_tablePopover->setObjectName(VQX3AutomationVerdakLayoutsTablePopoverIdentifier);
    m_tablePopover->setPopoverBackgroundColor(QColor(Qt::transparent));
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
            VQX3ConferenceDidChangeVideoLayoutNotification,
            [this](const Notification& n) {
                if (isOwnConference(n)) {
                    updateButtonStates();
                }
            },
            this));
        m_tokens.push_back(center.addObserver(
            VQX3ConferenceDidChangeVideoSelfSeeStatusNotification,
            [this](const Notification& n) {
                if (isOwnConference(n)) {
                    updateMyVideoPopupMenu();
                }
            },
            this));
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
            [this](const Notification& n) {
                if (!isOwnConference(n)) {
                    return;
                }
                VQX3Log::info("[%@] Supported video layouts changed. Updating layouts table view. { Called from: %@ }",
                              ClassName, ClassName);
                m_table->updateVideoLayoutsWithSupportedLayouts(
                    m_callSession->moderation().conferenceSupportedVideoLayouts());
            },
            this));
    }
}

bool VQX3VerdakLayoutsViewController::isOwnConference(const Notification& notification) const {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    return conference && notification.object.value<std::shared_ptr<KXConference>>() == conference;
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
    // The pop-up stays, its items follow the capability.
    const bool allowed = capability && capability->allowed();
    if (auto* items = qobject_cast<QStandardItemModel*>(m_myVideo->model())) {
        for (int row = 0; row < items->rowCount(); ++row) {
            if (QStandardItem* item = items->item(row)) {
                item->setEnabled(allowed);
            }
        }
    }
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
