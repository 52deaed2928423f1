/*
 * Shows one meeting's details, follows that meeting when the meeting lists change, and lets the
 * user join it. A tracker listens for list changes and hands a replaced meeting object to
 * setMeeting, which swaps it in, subscribes to its joinable answers and queues a refresh of the
 * texts. Joining takes one of two ways: an action view when the location data has a validator, or
 * the header's call button for other joinable meetings. The location page has a tracker of its
 * own, and both pages drop tracker callbacks once they are destroyed.
 */
#include "VQX3MeetingDetailsViewController.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3MeetingButtonCell.h"
#include "VQX3MeetingItemViewController.h"
#include "VQX3MeetingParticipantsViewController.h"
#include "VQX3MeetingsViewController.h"
#include "VQX3VerdakJoinMeetingActionViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3NexboardSettingsNotifications.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Support/VQX3AttributedString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "VQX3MeetingsTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using VQX3MeetingsTheme::color;
using VQX3MeetingsTheme::setTextColor;

QFont largeFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                          QStringLiteral("VQX3DefaultLargeFontSize"));
}

// Font and colour are written into the text itself, so a value keeps the look it was built with
// until the next refresh builds it again.
VQX3AttributedString styledText(const QString& text) {
    QTextCharFormat format;
    format.setFont(largeFont());
    format.setForeground(color("VQX3BlueGray"));
    return VQX3AttributedString(text, format);
}

// The title: word-wrapped over at most two lines, the second cut at its end with "…"
// when the title needs more.
class MeetingTitleLabel : public QLabel {
public:
    using QLabel::QLabel;
    static constexpr int MaximumLines = 2;

    bool hasHeightForWidth() const override { return true; }
    // With a line spacing of 20 and no margins, a title that wraps asks for 40 pixels and a short
    // one for 20. An empty title still gets one line, because lineCount does not go below 1.
    int heightForWidth(int width) const override {
        return lineCount(width) * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
    }
    // The height here fits the label's present width and no other, which is why resizeEvent has to
    // announce a new geometry.
    QSize sizeHint() const override {
        const int width = std::max(1, this->width());
        return QSize(QLabel::sizeHint().width(), heightForWidth(width));
    }
    // A minimum width of zero lets the layout make the label narrower than its text.
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().lineSpacing()); }

protected:
    // Measuring and painting both go through shownLines, so the lines drawn are the ones the
    // height was worked out for. QLabel's own painting is left out, since it knows nothing of the
    // two-line limit.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRect area = contentsRect();
        const QStringList lines = shownLines(area.width());
        int y = area.top();
        for (const QString& line : lines) {
            painter.drawText(QRect(area.left(), y, area.width(), fontMetrics().lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fontMetrics().lineSpacing();
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // A new width can change the number of lines, so the layout must ask for the size again.
        updateGeometry();
    }

private:
    int lineCount(int width) const { return std::max<int>(1, int(shownLines(width).size())); }
    // Lays the text out line by line and stops after two. If the width fits just "Weekly planning"
    // of "Weekly planning for the whole design team", the first line is that part, and the second
    // takes all the remaining text and elides it to the width. A title that fits in one line
    // leaves the loop at the invalid second line.
    QStringList shownLines(int width) const {
        QStringList lines;
        const QString content = text();
        if (content.isEmpty() || width <= 0) {
            return lines;
        }
        QTextLayout layout(content, font());
        layout.beginLayout();
        for (int index = 0; index < MaximumLines; ++index) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // The width has to be set before textLength is read and before the next createLine: it
            // decides where this line ends and so where the next one begins.
            line.setLineWidth(width);
            if (index == MaximumLines - 1) {
                // The whole rest of the title is taken, not just this line, so that elidedText can
                // tell whether something is cut. simplified() turns line breaks and runs of spaces
                // into single spaces, which keeps the rest on one line.
                lines << fontMetrics().elidedText(content.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            } else {
                lines << content.mid(line.textStart(), line.textLength()).trimmed();
            }
        }
        layout.endLayout();
        return lines;
    }
};

QWidget* separator(QWidget* parent) {
    auto* line = new VQX3LineView(parent);
    line->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    line->setFixedHeight(1);
    return line;
}

QPushButton* navigationButton(const QString& name, const QString& title, QWidget* parent) {
    auto* button =
        new VQX3MeetingButtonCell(title, VQX3ToolkitImages::imageNamed(QStringLiteral("configuration-next")), parent);
    button->setObjectName(name);
    button->setFont(largeFont());
    setTextColor(button, "VQX3BlueGray");
    return button;
}

} // namespace

// Decides once which list the meeting belongs to and looks there for its replacement from then on.
// The manager is held weakly, so a tracker does not keep it alive. sourceOfMeeting reads
// m_manager, so that member must be declared before m_source: members are initialised in the order
// of their declaration, not of this list.
VQX3MeetingTracker::VQX3MeetingTracker(std::shared_ptr<VQX3EWSProvider> manager,
                                       const std::shared_ptr<VQX3Meeting>& meeting, Handler handler)
    : m_manager(std::move(manager)), m_meeting(meeting), m_source(sourceOfMeeting(meeting)) {
    // No observer is added when the manager or the meeting is missing or neither list claims the
    // meeting; the handler then never runs.
    if (m_source == Source::None) {
        return;
    }
    // The callback captures this, so the tracker must stay at its address for as long as the
    // subscription lives. Both pages hold it through a unique_ptr, which keeps the address fixed.
    m_token = NotificationCenter::defaultCenter().addObserver(
        VQX3MeetingsManagerDidChangeMeetings, [this, handler = std::move(handler)](const Notification&) {
            // A meeting that left its map keeps being shown as it was.
            const auto current = currentMeeting(m_meeting, m_source);
            // The comparison is by object and not by content: a change made inside the same
            // meeting object does not reach the handler.
            if (current && current != m_meeting) {
                // Stored before the handler runs, so the next notification is compared with the
                // meeting just delivered.
                m_meeting = current;
                handler(current);
            }
        });
}

// The local calendar is asked first, so a meeting that both checks accept counts as local.
VQX3MeetingTracker::Source VQX3MeetingTracker::sourceOfMeeting(const std::shared_ptr<VQX3Meeting>& meeting) const {
    const auto manager = m_manager.lock();
    if (!manager || !meeting) {
        return Source::None;
    }
    if (manager->isEKMeeting(meeting)) {
        return Source::Local;
    }
    return manager->isEWSMeeting(meeting) ? Source::Server : Source::None;
}

// Finds the meeting that now stands under the same primary key. The result is null when the
// manager is gone, the lists are not there yet or the key has left the map, and the observer takes
// null as a sign to keep what it has.
std::shared_ptr<VQX3Meeting> VQX3MeetingTracker::currentMeeting(const std::shared_ptr<VQX3Meeting>& meeting,
                                                                Source source) const {
    const auto manager = m_manager.lock();
    if (!manager || !meeting || !manager->meetings() || source == Source::None) {
        return nullptr;
    }
    const auto& lists = manager->meetings();
    const auto& map = source == Source::Local ? lists->ekMeetingsMap() : lists->ewsMeetingsMap();
    return map.value(meeting->primaryKey());
}

// Works in three stages: build the widgets, subscribe, then fill in the first values. The later
// calls use m_callButton, m_joinMeetingView and the parts without null checks, so they must stay
// below the code that creates these.
VQX3MeetingDetailsViewController::VQX3MeetingDetailsViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                                                   std::shared_ptr<VQX3Meeting> meeting,
                                                                   QWidget* parent)
    : VQX3NavigatingViewController(parent), m_meeting(std::move(meeting)), m_session(std::move(session)) {
    setObjectName(VQX3AutomationMeetingDetailsViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MeetingDetails.Title", "Meeting Details"));
    setAccessibleName(windowTitle());
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(VQX3AutomationMeetingDetailsScrollViewIdentifier);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, and with the horizontal bar off long values
    // have to wrap instead of running out to the side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    m_contentView = new QWidget;
    m_contentView->setObjectName(VQX3AutomationMeetingDetailsContentViewIdentifier);
    auto* column = new QVBoxLayout(m_contentView);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    buildHeader(column);
    m_joinMeetingView = new QWidget(m_contentView);
    m_joinMeetingView->setObjectName(VQX3AutomationMeetingDetailsJoinMeetingViewIdentifier);
    auto* joinLayout = new QVBoxLayout(m_joinMeetingView);
    joinLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_joinMeetingView);

    // addPart appends to the content column, so the order of these calls, mixed with the addWidget
    // calls, is the order on the screen.
    m_meetingAddress = addPart(VQX3AutomationMeetingDetailsMeetingAddressViewIdentifier,
                               VQX3AutomationMeetingDetailsMeetingAddressValueIdentifier,
                               VQX3LocalizedString("VQX3MeetingDetails.LocationLabel", "Location"));
    m_accessNumber = addPart(VQX3AutomationMeetingDetailsAccessNumberViewIdentifier,
                             VQX3AutomationMeetingDetailsAccessNumberValueIdentifier,
                             VQX3LocalizedString("VQX3MeetingDetails.AccessNumberlabel", "Access Number"));
    m_meetingID = addPart(VQX3AutomationMeetingDetailsMeetingIDViewIdentifier,
                          VQX3AutomationMeetingDetailsMeetingIDValueIdentifier,
                          VQX3LocalizedString("VQX3MeetingDetails.MeetingIDLabel", "Meeting ID"));
    m_moderator = addPart(VQX3AutomationMeetingDetailsModeratorViewIdentifier,
                          VQX3AutomationMeetingDetailsModeratorValueIdentifier,
                          VQX3LocalizedString("VQX3MeetingDetails.OrganizerLabel", "Organizer"));

    column->addWidget(separator(m_contentView));
    m_locationDetailsButton = navigationButton(
        VQX3AutomationMeetingDetailsLocationDetailsButtonIdentifier,
        VQX3LocalizedString("VQX3MeetingDetails.LocationDetailsButton", "Location Details"), m_contentView);
    connect(m_locationDetailsButton, &QPushButton::clicked, this,
            &VQX3MeetingDetailsViewController::showLocationDetails);
    column->addWidget(m_locationDetailsButton);
    m_buttonsMidSeparator = separator(m_contentView);
    column->addWidget(m_buttonsMidSeparator);
    m_inviteesButton =
        navigationButton(VQX3AutomationMeetingDetailsInviteesButtonIdentifier,
                         VQX3LocalizedString("VQX3MeetingDetails.InviteesButton", "Invitees"), m_contentView);
    connect(m_inviteesButton, &QPushButton::clicked, this, &VQX3MeetingDetailsViewController::showParticipantsList);
    column->addWidget(m_inviteesButton);
    m_buttonsBottomSeparator = separator(m_contentView);
    column->addWidget(m_buttonsBottomSeparator);
    m_notes = addPart(VQX3AutomationMeetingDetailsNotesViewIdentifier, VQX3AutomationMeetingDetailsNotesValueIdentifier,
                      VQX3LocalizedString("VQX3MeetingDetails.NotesLabel", "Notes"));
    // The stretch takes up spare height, so the parts stay together at the top when the content is
    // short.
    column->addStretch(1);
    // The content view was made without a parent; from here on the scroll area owns it.
    scroll->setWidget(m_contentView);

    observeCallGates();
    // The guarded pointer turns null when the page is destroyed, so a late call from the tracker
    // does nothing.
    QPointer<VQX3MeetingDetailsViewController> guard(this);
    m_tracker = std::make_unique<VQX3MeetingTracker>(m_session->meetingsManager(), m_meeting,
                                                     [guard](const std::shared_ptr<VQX3Meeting>& current) {
                                                         if (guard) {
                                                             guard->setMeeting(current);
                                                         }
                                                     });
    observeJoinable();
    setupJoinMeetingView();
    updateCallButtonVisibility();
    updateCallButton();
    // The first fill is done directly and not through refreshData, so the page has its texts as
    // soon as the constructor returns.
    applyRefresh();
}

// The meeting's picture, title and time, and the button that joins it.
void VQX3MeetingDetailsViewController::buildHeader(QBoxLayout* column) {
    auto* header = new QWidget(m_contentView);
    header->setObjectName(VQX3AutomationMeetingDetailsMeetingHeaderViewIdentifier);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* avatar = new QLabel(header);
    avatar->setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("avatar-multiuser-48-n"))));
    headerRow->addWidget(avatar, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    m_titleTextField = new MeetingTitleLabel(header);
    m_titleTextField->setObjectName(VQX3AutomationMeetingDetailsTitleTextFieldIdentifier);
    // With the Ignored policy the title's own length has no say in the header's width; it takes
    // the space it is given and wraps or elides inside it.
    m_titleTextField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titleTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                             QStringLiteral("VQX3LargeContactDetailsSize")));
    setTextColor(m_titleTextField, "VQX3BlueGray");
    m_timeValueTextField = new QLabel(header);
    m_timeValueTextField->setObjectName(VQX3AutomationMeetingDetailsTimeValueTextFieldIdentifier);
    m_timeValueTextField->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_timeValueTextField->setFont(largeFont());
    setTextColor(m_timeValueTextField, "VQX3BlueGray");
    titles->addWidget(m_titleTextField);
    titles->addWidget(m_timeValueTextField);
    // The titles alone have a stretch factor, so they take the spare width and push the call
    // button to the right edge.
    headerRow->addLayout(titles, 1);
    m_callButton = new VQX3HoverButton(header);
    m_callButton->setObjectName(VQX3AutomationMeetingDetailsCallButtonIdentifier);
    m_callButton->setFixedSize(32, 32);
    m_callButton->setFocusPolicy(Qt::StrongFocus);
    m_callButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("meetings-call-n")));
    m_callButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("meetings-call-h")));
    m_callButton->setCustomTooltipMessageBlock([] {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                   "Desk phone is not available, switch to computer mode to enable calling");
    });
    // The block captures the session and not the page. That shared pointer keeps the session alive
    // for as long as the button holds the block.
    m_callButton->setCustomTooltipConditionBlock([session = m_session] {
        return VQX3MeetingItemViewController::isDeskPhoneUnavailable(session->connectionManager());
    });
    m_callButton->setAccessibleName(VQX3LocalizedString("VQX3JoinMeetingButtonTitle", "Join Meeting"));
    connect(m_callButton, &QAbstractButton::clicked, this, &VQX3MeetingDetailsViewController::call);
    headerRow->addWidget(m_callButton, 0, Qt::AlignVCenter);
    column->addWidget(header);
}

// The call button follows the call gates and the video calling setting.
void VQX3MeetingDetailsViewController::observeCallGates() {
    // The page itself is the key of these two observers, and the destructor removes them by that
    // key and the same notification names. An observer added here in this way needs its own
    // removal there.
    m_session->audioFeatureManager().addObserver(
        this, [this](const Notification&) { updateCallButton(); }, VQX3NotificationAudioCallCanBeStarted);
    m_session->videoFeatureManager().addObserver(
        this, [this](const Notification&) { updateCallButton(); }, VQX3NotificationVideoCallCanBeStarted);
    m_videoCallingToken = NotificationCenter::defaultCenter().addObserver(
        VQX3NexboardSettingsDidChangeVideoCallingNotification, [this](const Notification&) { updateCallButton(); },
        this);
}

VQX3MeetingDetailsViewController::~VQX3MeetingDetailsViewController() {
    // These callbacks hold a plain this and would run on a destroyed page if they stayed
    // registered. The managers can still be reached here because m_session keeps the session alive
    // until the destructor body has ended.
    m_session->audioFeatureManager().removeObserver(this, VQX3NotificationAudioCallCanBeStarted);
    m_session->videoFeatureManager().removeObserver(this, VQX3NotificationVideoCallCanBeStarted);
}

// Builds a caption with its value below and adds both to the content column. The returned Part
// holds plain pointers, while the widgets belong to their Qt parents. The content view must
// already have its QVBoxLayout, as the cast near the end does not check for it.
VQX3MeetingDetailsViewController::Part
VQX3MeetingDetailsViewController::addPart(const QString& name, const QString& valueName, const QString& label) {
    Part part;
    part.view = new QWidget(m_contentView);
    part.view->setObjectName(name);
    auto* layout = new QVBoxLayout(part.view);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    part.label = new QLabel(label, part.view);
    part.label->setFont(largeFont());
    setTextColor(part.label, "VQX3MidGray");
    part.value = VQX3NSTextFieldExtensions::label(part.view);
    part.value->setObjectName(valueName);
    part.value->setFont(largeFont());
    part.value->setWordWrap(true);
    // Browser interaction makes the links in a value clickable; the extra flag also allows
    // selecting the text with the keyboard.
    part.value->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setTextColor(part.value, "VQX3BlueGray");
    part.label->setBuddy(part.value);
    part.value->setAccessibleName(label);
    layout->addWidget(part.label);
    layout->addWidget(part.value);
    static_cast<QVBoxLayout*>(m_contentView->layout())->addWidget(part.view);
    return part;
}

// Null is ignored, so the page goes on showing its last meeting. m_meeting has to be set before
// observeJoinable, which subscribes to the location data of whatever m_meeting points to.
void VQX3MeetingDetailsViewController::setMeeting(const std::shared_ptr<VQX3Meeting>& meeting) {
    if (!meeting) {
        return;
    }
    VQX3Log::debug("[%@] meeting %@", ClassName, meeting->primaryKey());
    m_meeting = meeting;
    observeJoinable();
    setupJoinMeetingView();
    updateCallButtonVisibility();
    refreshData();
}

void VQX3MeetingDetailsViewController::observeJoinable() {
    if (!m_meeting || !m_meeting->locationData()) {
        return;
    }
    // Only the current meeting's answers count; an earlier meeting's observer stays
    // with that meeting and is ignored.
    QPointer<VQX3MeetingDetailsViewController> guard(this);
    // Held weakly because the location data stores this observer: a shared pointer here would make
    // the data keep itself alive.
    std::weak_ptr<VQX3ClickToJoinData> data = m_meeting->locationData();
    m_meeting->locationData()->addJoinableObserver([guard, data](bool) {
        // The answer's own value is not used; the two calls read the state from the meeting again.
        if (guard && guard->m_meeting && guard->m_meeting->locationData() == data.lock()) {
            guard->setupJoinMeetingView();
            guard->updateCallButtonVisibility();
        }
    });
}

// Creates the join view at most once, and may be called again when a new meeting or a joinable
// answer arrives, since the validator can turn up later than the page. A join request uses
// whatever m_meeting is at that moment, so the same view goes on working after the meeting is
// replaced.
void VQX3MeetingDetailsViewController::setupJoinMeetingView() {
    const auto data = m_meeting ? m_meeting->locationData() : nullptr;
    const auto validator = data ? data->verdakLocationValidator() : nullptr;
    if (!validator || m_joinActionController) {
        return;
    }
    m_joinActionController = new VQX3VerdakJoinMeetingActionViewController(m_session, this, m_joinMeetingView);
    m_joinActionController->setJoinMeetingAllowed(true);
    m_joinActionController->setChangePresentationOnlyModeAllowed(validator->reuqestToJoinAllowedResult() != 2);
    m_joinMeetingView->layout()->addWidget(m_joinActionController);
}

// Starts the dial-in for the current meeting and returns what the meeting gives back for it.
// Without a meeting it returns null, but still calls the completion handler so that the caller is
// not left waiting.
std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3MeetingDetailsViewController::controllerDidRequestJoinMeetingInPresentationOnlyMode(
    VQX3VerdakJoinMeetingActionViewController*, bool presentationOnlyMode, const QString& callbackNumber,
    std::function<void()> completionHandler) {
    if (!m_meeting) {
        if (completionHandler) {
            completionHandler();
        }
        return nullptr;
    }
    QPointer<VQX3MeetingDetailsViewController> guard(this);
    return m_meeting->dialInWithPresentationOnlyMode(
        presentationOnlyMode, callbackNumber, m_session->videoFeatureManager().preferredVideoType(),
        [guard, completionHandler = std::move(completionHandler)](const std::optional<Error>& error) {
            // Once the page is gone the rest is skipped, including the completion handler and the
            // analytics report.
            if (!guard) {
                return;
            }
            if (error) {
                VQX3Log::error("[%@] Error when joining a conference: %@. { Called from: %@ }", ClassName,
                               error->localizedDescription(), QStringLiteral("dialIn"));
            } else {
                VQX3Log::info("[%@] Join conference succeed. { Called from: %@ }", ClassName, QStringLiteral("dialIn"));
            }
            if (completionHandler) {
                completionHandler();
            }
            // Reported for failed attempts as well as for successful ones.
            VQX3Analytics::reportCallOrigination(qint64(CallOrigin));
        });
}

// A meeting with a validator is joined through the action view, so the button shows just for
// joinable meetings without one. Missing location data hides it too.
void VQX3MeetingDetailsViewController::updateCallButtonVisibility() {
    const auto data = m_meeting ? m_meeting->locationData() : nullptr;
    m_callButton->setHidden(!(data && data->isJoinable() && !data->verdakLocationValidator()));
}

void VQX3MeetingDetailsViewController::updateCallButton() {
    if (!m_meeting) {
        return;
    }
    // With video preferred the button follows the video gate, as the meeting rows do.
    const auto look = VQX3MeetingItemViewController::callButtonLook(
        m_meeting->isCloudMeeting(), false, m_session->videoFeatureManager().preferredVideoType(),
        m_session->audioFeatureManager().audioCallCanBeStarted(),
        m_session->videoFeatureManager().videoCallCanBeStarted());
    m_callButton->setNormalImage(VQX3ToolkitImages::imageNamed(look.normalImage));
    m_callButton->setHoverImage(VQX3ToolkitImages::imageNamed(look.hoverImage));
    // An unset value means the look has no opinion, and the button keeps the enabled state it had.
    if (look.enabled) {
        m_callButton->setEnabled(*look.enabled);
    }
}

// Merges requests: three calls before the event loop runs again lead to one applyRefresh, which
// shows the meeting set last.
void VQX3MeetingDetailsViewController::refreshData() {
    if (m_refreshScheduled) {
        return;
    }
    m_refreshScheduled = true;
    // With this as the context object, Qt drops the timer call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a request made while it runs queues another one instead
        // of being lost.
        m_refreshScheduled = false;
        applyRefresh();
    });
}

// If the formatters give "Monday", "9:00 am" and "10:30 am", the English result is "Monday, 9:00
// AM to 10:30 AM". The date stands outside the localised format, so a translation can change the
// wording of the range but not the place of the date.
QString VQX3MeetingDetailsViewController::meetingTimeRangeString() const {
    if (!m_meeting) {
        return {};
    }
    return cocoaFormat(QStringLiteral("%@, "), VQX3NSDate::formattedDateString(m_meeting->startDate())) +
           cocoaFormat(VQX3LocalizedString("VQX3MeetingDetails.TimeRangeFormat", "%@ to %@"),
                       VQX3NSDate::formattedTimeString(m_meeting->startDate()).toUpper(),
                       VQX3NSDate::formattedTimeString(m_meeting->endDate()).toUpper());
}

// Writes the texts and decides which parts show. A cloud meeting with a location shows it in place
// and hides the access number, the meeting ID and the location button. Other meetings show the
// number and ID they have, and their location is reached through the button.
void VQX3MeetingDetailsViewController::applyRefresh() {
    if (!m_meeting) {
        return;
    }
    const VQX3Meeting& meeting = *m_meeting;
    const bool cloud = meeting.isCloudMeeting();
    m_titleTextField->setText(meeting.title().isEmpty()
                                  ? VQX3LocalizedString("VQX3MeetingDetails.Placeholder", "Not available")
                                  : meeting.title());
    const QString time = meetingTimeRangeString();
    m_timeValueTextField->setText(time);
    m_timeValueTextField->setHidden(time.isEmpty());

    // A hidden part is also emptied, so it keeps no text or links of an earlier meeting. Wrapping
    // at characters lets a long address without spaces break within the width.
    const auto show = [](Part& part, bool shown, const VQX3AttributedString& value) {
        part.view->setHidden(!shown);
        VQX3NSTextFieldExtensions::setAttributedStringValueWithLinks(part.value, shown ? value : VQX3AttributedString(),
                                                                     VQX3LineBreakMode::ByCharWrapping);
    };
    show(m_meetingAddress, cloud && !meeting.locationString().isEmpty(), styledText(meeting.locationString()));
    show(m_accessNumber, !meeting.accessNumber().isEmpty() && !cloud, styledText(meeting.accessNumber()));
    show(m_meetingID, !meeting.meetingId().isEmpty() && !cloud, styledText(meeting.meetingId()));
    const QString organizer = meeting.isMyMeeting()
                                  ? cocoaFormat(QStringLiteral("%@ (%@)"), meeting.moderatorName(),
                                                VQX3LocalizedString("VQX3MeetingsList.ModeratorMe", "Me"))
                                  : meeting.moderatorName();
    // The test is on the plain name and not on organizer: for the user's own meeting without a
    // name, organizer would be " (Me)" and so not empty.
    show(m_moderator, !meeting.moderatorName().isEmpty(), styledText(organizer));
    // Notes are handled apart from show() because they wrap at words.
    m_notes.view->setHidden(meeting.notes().isEmpty());
    VQX3NSTextFieldExtensions::setAttributedStringValueWithLinks(
        m_notes.value, meeting.notes().isEmpty() ? VQX3AttributedString() : styledText(meeting.notes()),
        VQX3LineBreakMode::ByWordWrapping);

    // A separator is hidden together with the button above it. With invitees alone, what remains
    // is the top line, the Invitees button and the bottom line, with no two lines in a row.
    const bool locationDetails = !meeting.locationString().isEmpty() && !cloud;
    m_locationDetailsButton->setHidden(!locationDetails);
    m_buttonsMidSeparator->setHidden(!locationDetails);
    const bool invitees = !meeting.allParticipants().isEmpty();
    m_inviteesButton->setHidden(!invitees);
    m_buttonsBottomSeparator->setHidden(!invitees);
    m_contentView->updateGeometry();
}

// Asks the meeting to join and reports the call at once, without waiting for the outcome; the
// action view's way reports after the answer has come.
void VQX3MeetingDetailsViewController::call() {
    if (!m_meeting) {
        return;
    }
    m_meeting->join();
    VQX3Analytics::reportCallOrigination(qint64(CallOrigin));
}

// The controllers arrive without a parent and are handed straight on; this page neither keeps nor
// deletes them.
void VQX3MeetingDetailsViewController::push(QWidget* controller) {
    VQX3MeetingsScreenPresenter::present(this, navigationController(), controller);
}

void VQX3MeetingDetailsViewController::showParticipantsList() {
    auto* participants = new VQX3MeetingParticipantsViewController(m_session->meetingsManager());
    participants->setMeeting(m_meeting);
    push(participants);
}

void VQX3MeetingDetailsViewController::showLocationDetails() {
    push(new VQX3MeetingLocationDetailsViewController(m_session->meetingsManager(), m_meeting));
}

// The manager is kept weakly here too. If lock() gives null, the tracker does not subscribe, and
// the page just shows the location it was opened with.
VQX3MeetingLocationDetailsViewController::VQX3MeetingLocationDetailsViewController(
    std::shared_ptr<VQX3EWSProvider> meetingsManager, std::shared_ptr<VQX3Meeting> meeting, QWidget* parent)
    : VQX3NavigatingViewController(parent), m_meetingsManager(std::move(meetingsManager)),
      m_meeting(std::move(meeting)) {
    setObjectName(VQX3AutomationMeetingLocationDetailsViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MeetingDetails.LocationDetails.Title", "Location Details"));
    setAccessibleName(windowTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    m_detailsLabel = VQX3NSTextFieldExtensions::label(this);
    m_detailsLabel->setObjectName(VQX3AutomationMeetingLocationDetailsLabelIdentifier);
    m_detailsLabel->setWordWrap(true);
    m_detailsLabel->setAccessibleName(windowTitle());
    m_detailsLabel->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    column->addWidget(m_detailsLabel);
    column->addStretch(1);
    QPointer<VQX3MeetingLocationDetailsViewController> guard(this);
    m_tracker = std::make_unique<VQX3MeetingTracker>(m_meetingsManager.lock(), m_meeting,
                                                     [guard](const std::shared_ptr<VQX3Meeting>& current) {
                                                         if (guard) {
                                                             guard->setMeeting(current);
                                                         }
                                                     });
    refreshData();
}

VQX3MeetingLocationDetailsViewController::~VQX3MeetingLocationDetailsViewController() = default;

void VQX3MeetingLocationDetailsViewController::setMeeting(const std::shared_ptr<VQX3Meeting>& meeting) {
    if (!meeting) {
        return;
    }
    // Worked out before m_meeting is replaced, or the new meeting would be compared with itself.
    // When the location text is the same, the object is swapped and the label is left alone.
    const bool changed = !m_meeting || m_meeting->locationString() != meeting->locationString();
    m_meeting = meeting;
    if (changed) {
        refreshData();
    }
}

// Runs at once, not queued as on the details page. A missing meeting gives an empty text, which
// clears the label.
void VQX3MeetingLocationDetailsViewController::refreshData() {
    VQX3NSTextFieldExtensions::setAttributedStringValueWithLinks(
        m_detailsLabel, styledText(m_meeting ? m_meeting->locationString() : QString()),
        VQX3LineBreakMode::ByWordWrapping);
}
