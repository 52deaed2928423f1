/*
 * Shows one plain call as a row and keeps it in step with the call. The item view holds the
 * avatar, an optional bridged-line header, a participant count, a remote indicator and the
 * content; the controller fills them from the call session and turns clicks and drops into
 * requests to the session manager, the session or the menus. Notifications drive updates: some
 * rebuild the whole content through refreshCallStackItem, others touch a single part. The
 * controller stores the view in m_view before it builds the content, because the content code
 * finds the row there. Notification and name-lookup callbacks hold guarded pointers, since they
 * can arrive after the row is gone.
 */
#include "VQX3CallStackItemViewController.h"

#include "Sources/CallUI/VQX3RemoteAvatar.h"
#include "VQX3CallMenuManager.h"
#include "VQX3CallStackItemSubView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "VQX3CallMenusSession.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3RetiredWidget.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Support/VQX3NSString.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// These two are compared with callState() cast to int. Either one makes the pause button offer to
// resume the call.
constexpr int HeldState = 6;
constexpr int HoldingState = 5;

// An image that cannot be loaded gives an empty pixmap. The picture is fitted into the square
// without distortion: one of 40 by 20 scaled to size 20 becomes 20 by 10.
QPixmap scaledPixmap(const QString& name, int size) {
    const QImage image = VQX3ToolkitImages::imageNamed(name);
    return image.isNull() ? QPixmap()
                          : QPixmap::fromImage(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The palette alone would not show: a plain child widget paints its window colour only with
// auto-fill turned on.
void fillItemBackground(QWidget* widget, const QString& key) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(key));
    widget->setPalette(palette);
}

QString unknownName() { return VQX3LocalizedString("VQX3Common.NilStringPlaceholder", "Unknown"); }

} // namespace

// --- The view -----------------------------------------------------------------------------------

VQX3CallStackItemView::VQX3CallStackItemView(const QString& remoteName, VQX3CallStackDragDelegate* dragDelegate,
                                             QWidget* parent)
    : VQX3CallStackDragAndDropItemView(parent), m_remoteName(remoteName) {
    // Just the body with its avatar is built here. The content arrives later through
    // setContentSubView, which expects the body's layout to be the horizontal box made below.
    setObjectName(VQX3AutomationCallStackItemViewIdentifier);
    setDragDelegate(dragDelegate);
    fillItemBackground(this, QStringLiteral("VQX3CallStackItemBackgroundColor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bridged line's header, the participant count and the remote indicator show for
    // few calls: each is made when it first shows (or is asked for), as it would stand.
    m_body = new QWidget(this);
    // The body keeps avatar and content side by side as one unit, so a header can be added above
    // it in the column without touching this box.
    auto* row = new QHBoxLayout(m_body);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(0);
    m_avatar = new VQX3RoundImageView(m_body);
    m_avatar->setObjectName(VQX3AutomationCallStackItemViewAvatarViewIdentifier);
    m_avatar->setAccessibleName(
        VQX3LocalizedString("VQX3CallStackItemView.avatarView.accessibility", "Call Stack Ignored"));
    m_avatar->setFixedSize(36, 36);
    // The participant count is placed by hand relative to the avatar, so the view must hear when
    // the layout moves or resizes it.
    m_avatar->installEventFilter(this);
    // The avatar stands 4 points above the row's bottom, whatever the header does.
    auto* avatarColumn = new QVBoxLayout;
    avatarColumn->setContentsMargins(0, 0, 0, 4);
    avatarColumn->addStretch(1);
    avatarColumn->addWidget(m_avatar);
    row->addLayout(avatarColumn);
    // The stretch gives the body all the height that the header does not take.
    column->addWidget(m_body, 1);
    setAccessibleName(VQX3LocalizedString("VQX3CallStackItemViewController.accessibility", "Call Stack Item"));
}

// Gives a 30 by 30 square centred 20 below the avatar's centre. For an avatar at (6, 10) of 36 by
// 36, the shifted centre is (24, 48) and the frame starts at (9, 33), so its upper part overlaps
// the avatar.
QRect VQX3CallStackItemView::participantCountFrameForAvatar(const QRect& avatar) {
    const QPoint centre(avatar.x() + avatar.width() / 2, avatar.y() + avatar.height() / 2 + 20);
    return QRect(centre.x() - 15, centre.y() - 15, 30, 30);
}

// The count label is in no layout, so it follows the avatar from here. The event still goes on to
// the base class.
bool VQX3CallStackItemView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_avatar && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeParticipantCount();
    }
    return VQX3CallStackDragAndDropItemView::eventFilter(watched, event);
}

// The remote indicator is in no layout either and gets its position again after each resize.
void VQX3CallStackItemView::resizeEvent(QResizeEvent* event) {
    VQX3CallStackDragAndDropItemView::resizeEvent(event);
    placeRemoteCallIndicator();
}

// Needs the header's box, so lineAppearanceHeaderView must have run first. The value is also kept
// in m_headerTop, from which placeRemoteCallIndicator works out its own position.
void VQX3CallStackItemView::setHeaderTop(int top) {
    m_headerTop = top;
    m_headerBox->setContentsMargins(LineAppearanceMargin, top, LineAppearanceMargin, 0);
}

void VQX3CallStackItemView::placeParticipantCount() {
    if (m_participantCount) {
        m_participantCount->setGeometry(participantCountFrameForAvatar(m_avatar->geometry()));
    }
}

void VQX3CallStackItemView::placeRemoteCallIndicator() {
    if (!m_remoteIndicator) {
        return;
    }
    // isVisibleTo asks whether the header would show once the row does. A plain isVisible is false
    // while the row is off screen and would place the indicator as if there were no header.
    const bool headerShown = m_header && m_header->isVisibleTo(this);
    // maximumHeight reads back the height last given to setFixedHeight, so during the opening
    // animation the indicator follows each step.
    const int top = remoteCallIndicatorTop(headerShown ? m_headerTop : 0, headerShown ? m_header->maximumHeight() : 0);
    m_remoteIndicator->setGeometry(5, top, 12, 12);
}

// Builds the header on the first call and returns the same one afterwards. It starts closed,
// hidden and 0 high; updateLineAppearanceWithTitle opens it.
QWidget* VQX3CallStackItemView::lineAppearanceHeaderView() {
    if (!m_header) {
        m_header = new QWidget(this);
        m_header->setObjectName(VQX3AutomationCallStackItemViewLineAppearanceHeaderViewIdentifier);
        fillItemBackground(m_header, QStringLiteral("VQX3LightBlue"));
        auto* headerRow = new QHBoxLayout(m_header);
        headerRow->setContentsMargins(3, 0, 3, 0);
        headerRow->setSpacing(0);
        m_headerIcon = new QLabel(m_header);
        m_headerIcon->setFixedSize(20, 20);
        m_headerTitle = new QLabel(m_header);
        m_headerTitle->setObjectName(VQX3AutomationCallStackItemViewLineAppearanceHeaderTitleTextFieldIdentifier);
        QFont titleFont = m_headerTitle->font();
        titleFont.setPixelSize(VQX3FontExtension::scaledPixelSize(
            VQX3FontExtension::fontSizeForKeyPath(QStringLiteral("VQX3DefaultFontSize"))));
        m_headerTitle->setFont(titleFont);
        // The icon stands before the title, and the title's centre 20 points right of
        // the header's.
        headerRow->addSpacing(20);
        // Between the two equal stretches and the leading space, the title has 20 of space and a
        // 20 wide icon on its left and nothing to balance them on its right. Its centre therefore
        // lies (20 + 20) / 2 = 20 to the right of the middle.
        headerRow->addStretch(1);
        headerRow->addWidget(m_headerIcon, 0, Qt::AlignVCenter);
        headerRow->addWidget(m_headerTitle, 0, Qt::AlignVCenter);
        headerRow->addStretch(1);
        m_header->setFixedHeight(0);
        m_header->hide();
        // Above the body, 5 points in from the row's sides, and under the body and the
        // indicator, as if made first.
        m_headerBox = new QHBoxLayout;
        m_headerBox->setContentsMargins(LineAppearanceMargin, 0, LineAppearanceMargin, 0);
        m_headerBox->addWidget(m_header);
        // The cast holds because the constructor gives this view a QVBoxLayout. Index 0 puts the
        // header ahead of the body, which was added first.
        static_cast<QVBoxLayout*>(layout())->insertLayout(0, m_headerBox);
        m_header->stackUnder(m_body);
    }
    return m_header;
}

// Makes the header if there is none yet, so the result is not null.
QLabel* VQX3CallStackItemView::lineAppearanceHeaderTitleTextField() {
    lineAppearanceHeaderView();
    return m_headerTitle;
}

// Reads the title without making the header. A row that has no header answers with an empty
// string, the same as one whose title was cleared.
QString VQX3CallStackItemView::lineAppearanceTitle() const { return m_headerTitle ? m_headerTitle->text() : QString(); }

// Makes the label on first use, hidden. Code that just wants to know whether there is a count must
// not call this, as the call itself creates one.
QLabel* VQX3CallStackItemView::participantCount() {
    if (!m_participantCount) {
        // Over the avatar, not inside it: the avatar would cut it off.
        m_participantCount = new QLabel(m_body);
        m_participantCount->setObjectName(VQX3AutomationCallStackItemViewParticipantCountIdentifier);
        m_participantCount->setAccessibleName(VQX3LocalizedString(
            "VQX3CallStackItemView.participantCount.accessibility", "Call Stack Participant Count"));
        // A text field draws its line at the top of its frame.
        m_participantCount->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QPalette palette = m_participantCount->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
        m_participantCount->setPalette(palette);
        // The label covers part of the avatar, so mouse events pass through it to what lies
        // beneath.
        m_participantCount->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_participantCount->hide();
        // When the count is made late, the content already exists. Going under it gives the same
        // stacking as if the count had been made first.
        if (m_content) {
            m_participantCount->stackUnder(m_content);
        }
        // The filter reacts to later moves of the avatar, so a label made now needs its position
        // at once.
        placeParticipantCount();
    }
    return m_participantCount;
}

// Hiding a count that was never made does nothing, since asking for the label would create it just
// to hide it.
void VQX3CallStackItemView::showParticipantCount(bool shown) {
    if (shown || m_participantCount) {
        participantCount()->setVisible(shown);
    }
}

QLabel* VQX3CallStackItemView::remoteCallIndicatorImageView() {
    if (!m_remoteIndicator) {
        m_remoteIndicator = new QLabel(this);
        m_remoteIndicator->setObjectName(VQX3AutomationCallStackItemViewRemoteCallIndicatorImageViewIdentifier);
        m_remoteIndicator->setAccessibleName(VQX3LocalizedString(
            "VQX3CallStackItemView.remoteCallIndicatorImageView.accessibility", "Call Stack Remote Call Indicator"));
        m_remoteIndicator->hide();
        // resizeEvent places the indicator on later resizes; one made in between needs its
        // position now.
        placeRemoteCallIndicator();
        m_remoteIndicator->raise();
    }
    return m_remoteIndicator;
}

namespace {

// A replaced content's picture while it fades out over a picture of the row with the new
// content in its place. It is opaque, so nothing beneath it is drawn again while it fades:
// each frame is two pictures blended. It takes no clicks and is no control.
class FadingContentPicture : public QWidget {
public:
    FadingContentPicture(const QPixmap& picture, const QPixmap& replacement, QWidget* parent)
        : QWidget(parent), m_picture(picture), m_replacement(replacement) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // At opacity a the row shows a of the old content and 1 - a of the new one.
    void setOpacity(double opacity) {
        m_opacity = opacity;
        update();
    }
    double opacity() const { return m_opacity; }

protected:
    // The new picture is drawn first at full strength and the old one over it with m_opacity. At
    // 0.25 each pixel is one quarter old and three quarters new. Drawing into rect() scales both
    // pictures to the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(rect(), m_replacement);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
    QPixmap m_replacement;
    double m_opacity = 1.0;
};

} // namespace

// The content must not be null. It becomes a child of the body and so belongs to the row. The
// previous content is taken out of the layout here and deleted by crossFadeContent, so callers
// must not use it afterwards.
void VQX3CallStackItemView::setContentSubView(VQX3CallStackItemSubView* content) {
    auto* row = static_cast<QHBoxLayout*>(m_body->layout());
    // A content still fading out goes at once.
    if (m_contentFade) {
        // Moving the time to the end finishes the animation, which runs its finished handler and
        // so removes the fading picture before another one is made.
        m_contentFade->setCurrentTime(m_contentFade->duration());
    }
    VQX3CallStackItemSubView* old = m_content;
    if (old) {
        row->removeWidget(old);
    }
    m_content = content;
    content->setParent(m_body);
    // The content is the kind of row itself: its own label stays its name, and the row's
    // label for its content is said after it.
    content->setAccessibleDescription(
        VQX3LocalizedString("VQX3CallStackItemView.contentSubView.accessibility", "Call Stack Content SubView"));
    row->addWidget(content, 1);
    content->show();
    // The new content was made without a name; it gets the one this view has stored.
    updateDisplayNameDropDownButtonTitle();
    // Comes after the new content has been named and shown, because the fade takes pictures of it
    // in its final look. The first content of a row has nothing to replace and appears directly.
    if (old) {
        crossFadeContent(old, content);
    }
    if (m_remoteIndicator) {
        m_remoteIndicator->raise();
    }
}

// The old content fades out over the new one fading in, as a replaced view does; its
// buttons no longer take clicks. A row not on screen swaps at once.
void VQX3CallStackItemView::crossFadeContent(QWidget* old, QWidget* content) {
    // The old content goes at once, so that neither a click nor a screen reader reaches
    // its controls while it fades: a picture of it fades out over the new one.
    const QPixmap picture = isVisible() ? old->grab() : QPixmap();
    // Both the picture above and this geometry must be taken while the old content is still in
    // place.
    const QRect place = old->geometry();
    VQX3RetiredWidget::takeOffScreen(old);
    // Deletion waits for the event loop, so an event or signal of the old content that is still
    // being handled can finish first.
    old->deleteLater();
    if (picture.isNull()) {
        return;
    }
    // The new content in its place now, as the row will show it when the fade ends.
    m_body->layout()->activate();
    // A content built again as it was (news of another call rebuilds every row) looks
    // the same: there is nothing to fade.
    if (content->geometry() == place && content->grab().toImage() == picture.toImage()) {
        return;
    }
    // Taken from the row and not from the content alone, so the background behind the content's
    // transparent parts is included. place is in the body's coordinates and mapTo turns it into
    // the row's. The picture must be taken before the fading widget exists, or it would show up in
    // it.
    const QPixmap replacement = grab(QRect(m_body->mapTo(this, place.topLeft()), place.size()));
    auto* fading = new FadingContentPicture(picture, replacement, m_body);
    fading->setGeometry(place);
    fading->show();
    fading->raise();
    auto* animation = new QVariantAnimation(this);
    m_contentFade = animation;
    animation->setDuration(ContentFadeMilliseconds);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    // With the picture as the receiver, the connection ends when the picture is deleted, so the
    // plain pointer in the lambda is not used after that.
    connect(animation, &QVariantAnimation::valueChanged, fading,
            [fading](const QVariant& v) { fading->setOpacity(v.toDouble()); });
    // The picture is a child of the body and may be deleted before the animation ends, hence the
    // guarded pointer.
    connect(animation, &QVariantAnimation::finished, this, [fading = QPointer<QWidget>(fading)] {
        if (fading) {
            VQX3RetiredWidget::takeOffScreen(fading);
            fading->deleteLater();
        }
    });
    // The animation deletes itself when it stops, whether it ran to its end or was moved there by
    // setContentSubView.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Does nothing before a content is set. The name is not lost, as setContentSubView calls this
// again for each new content.
void VQX3CallStackItemView::updateDisplayNameDropDownButtonTitle() {
    if (m_content) {
        m_content->setDisplayName(m_remoteName);
    }
}

// Hiding an indicator that was never made leaves it unmade, and the picture is loaded the first
// time it shows, so rows for other calls carry no cost for it.
void VQX3CallStackItemView::showRemoteCallIndicator(bool shown) {
    if (!shown && !m_remoteIndicator) {
        return;
    }
    QLabel* indicator = remoteCallIndicatorImageView();
    if (shown && indicator->pixmap().isNull()) {
        indicator->setPixmap(scaledPixmap(QStringLiteral("roster-media-remote-call-indicator"), 12));
    }
    indicator->setVisible(shown);
}

// A title opens the header and an empty one closes it, either at once or in steps. The top margin,
// the height and the remote indicator have to change together, so each path updates all three.
void VQX3CallStackItemView::updateLineAppearanceWithTitle(const QString& title, bool animated) {
    const bool shown = !title.isEmpty();
    if (!shown && !m_header) {
        // A header never made stays collapsed.
        return;
    }
    lineAppearanceHeaderView();
    if (shown && m_headerIcon->pixmap().isNull()) {
        m_headerIcon->setPixmap(scaledPixmap(QStringLiteral("bla-call-n"), 20));
    }
    m_headerTitle->setText(title);
    const int height = shown ? LineAppearanceHeaderHeight : 0;
    // Deleting a running animation does not run its finished handler, so old end values cannot
    // overwrite the new ones. The new animation then starts from the height the old one had
    // reached.
    delete m_headerAnimation;
    // A header that is not visible counts as 0 high. When the height already fits, as with a new
    // title for an open header, there is nothing to animate and the values are set directly.
    if (!animated || (m_header->isVisible() ? m_header->height() : 0) == height) {
        setHeaderTop(shown ? LineAppearanceMargin : 0);
        m_header->setFixedHeight(height);
        m_header->setVisible(shown);
        placeRemoteCallIndicator();
        return;
    }
    const int from = m_header->isVisible() ? m_header->height() : 0;
    m_header->setFixedHeight(from);
    // Shown before the animation starts in both directions, because a hidden widget takes no room
    // in the layout and its height could not be seen to change.
    m_header->setVisible(true);
    auto* animation = new QVariantAnimation(this);
    m_headerAnimation = animation;
    animation->setDuration(LineAppearanceAnimationMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(height);
    // Calculating in double keeps the fraction until qRound: with a margin of 5 and the header
    // half open, 2.5 becomes 3, where integer division would cut it to 2.
    connect(animation, &QVariantAnimation::valueChanged, m_header, [this](const QVariant& value) {
        // The top follows the height, from 0 with the header closed to 5 with it open.
        setHeaderTop(qRound(double(LineAppearanceMargin) * value.toInt() / LineAppearanceHeaderHeight));
        m_header->setFixedHeight(value.toInt());
        placeRemoteCallIndicator();
    });
    // A closing header is hidden here and not earlier, so that it can be seen to shrink. The
    // margin is set once more from the target state, so the result does not rest on the last
    // rounded step.
    connect(animation, &QVariantAnimation::finished, m_header, [this, shown] {
        setHeaderTop(shown ? LineAppearanceMargin : 0);
        m_header->setVisible(shown);
        placeRemoteCallIndicator();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// --- The controller -----------------------------------------------------------------------------

VQX3CallStackItemViewController::VQX3CallStackItemViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                                 std::shared_ptr<VQX3CallMenusSession> menus,
                                                                 qint64 callId)
    : m_session(std::move(session)), m_menus(std::move(menus)), m_callId(callId) {
    // Both pointers are used without a check throughout the class, so a row must be given both.
    Q_ASSERT(m_session && m_menus);
    observePlainRowNotifications();
}

VQX3CallStackItemViewController::VQX3CallStackItemViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                                 std::shared_ptr<VQX3CallMenusSession> menus,
                                                                 OwnObservers, qint64 callId)
    : m_session(std::move(session)), m_menus(std::move(menus)), m_callId(callId) {
    // Registers no notifications. Whoever builds a row this way has to call observe for whatever
    // the row should follow.
    Q_ASSERT(m_session && m_menus);
}

VQX3CallStackItemViewController::VQX3CallStackItemViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                                 std::shared_ptr<VQX3CallMenusSession> menus,
                                                                 Preparative, qint64 preparativeCallId)
    : m_session(std::move(session)), m_menus(std::move(menus)), m_preparativeCallId(preparativeCallId) {
    // Such a row has a preparative id and no m_callId, so callSession() stays null for it. It also
    // registers no notifications.
    Q_ASSERT(m_session && m_menus);
}

// The tokens are dropped before anything is taken apart. The view is deleted later by the event
// loop and so outlives this object for a moment, which is why its buttons are disconnected from
// the controller first.
VQX3CallStackItemViewController::~VQX3CallStackItemViewController() {
    m_tokens.clear();
    closeMidCallMenu();
    if (m_menuWindow) {
        m_menuWindow->deleteLater();
    }
    if (auto* content = contentSubView()) {
        content->releaseButtonTargets(this);
    }
    if (m_view) {
        VQX3RetiredWidget::takeOffScreen(m_view);
        m_view->deleteLater();
    }
}

// Takes the row out of service while the object itself lives on. Nothing is deleted here; the
// destructor does that later and can repeat these steps without harm, since it finds no tokens
// left.
void VQX3CallStackItemViewController::retire() {
    m_tokens.clear();
    closeMidCallMenu();
    if (m_view) {
        VQX3RetiredWidget::takeOffScreen(m_view);
    }
}

std::shared_ptr<VQX3CallSessionManager> VQX3CallStackItemViewController::callSessionManager() const {
    return m_session->callSessionManager();
}

std::shared_ptr<VQX3ContactsManager> VQX3CallStackItemViewController::contactsManager() const {
    return m_session->contactsManager();
}

// The first session found is kept, so the row goes on working with it even when the manager no
// longer returns it. Until one is found, each call looks again.
std::shared_ptr<VQX3CallSession> VQX3CallStackItemViewController::callSession() {
    if (!m_callSession && m_callId) {
        if (auto sessions = callSessionManager()) {
            m_callSession = sessions->callSessionWithID(*m_callId);
        }
    }
    return m_callSession;
}

// Asks the manager every time and keeps nothing, unlike callSession. The drop methods use it so
// that they act on a call the manager still knows.
std::shared_ptr<VQX3CallSession> VQX3CallStackItemViewController::currentSession() const {
    auto sessions = callSessionManager();
    return sessions && m_callId ? sessions->callSessionWithID(*m_callId) : nullptr;
}

// Works like callSession, with the preparative id: the session is kept once found and looked up
// again until then.
std::shared_ptr<VQX3PreparativeCallSession> VQX3CallStackItemViewController::preparativeCallSession() {
    if (!m_preparativeCallSession && m_preparativeCallId) {
        if (auto sessions = callSessionManager()) {
            m_preparativeCallSession = sessions->preparativeCallSessionWithId(*m_preparativeCallId);
        }
    }
    return m_preparativeCallSession;
}

// Posted after a content was rebuilt or a header title changed, as either can alter the room the
// row needs.
void VQX3CallStackItemViewController::postResize() const {
    NotificationCenter::defaultCenter().post(VQX3CallStackViewWillResizeNotification);
}

// Registers work for one notification and keeps the token with the row. With thisCallOnly, the
// notification's object is read as a number and compared with the row's id: 42 reaches the row of
// call 42, while an object that is not a number is dropped. The id is fixed at registration, and a
// row without one uses -1.
void VQX3CallStackItemViewController::observe(const QString& name, bool thisCallOnly,
                                              std::function<void(VQX3CallStackItemViewController&)> work) {
    QPointer<VQX3CallStackItemViewController> self(this);
    const qint64 callId = m_callId.value_or(-1);
    m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        name, [self, work, thisCallOnly, callId](const Notification& notification) {
            if (!self) {
                return;
            }
            if (thisCallOnly) {
                bool ok = false;
                // The order of the two tests matters: the conversion on the left sets ok before
                // the right side reads it.
                if (notification.object.toLongLong(&ok) != callId || !ok) {
                    return;
                }
            }
            work(*self);
        }));
}

// The second argument of observe decides the reach: true for news about this row's call, false for
// news about any call. What a handler does depends on how much can change, from rebuilding the
// content to refreshing one button.
void VQX3CallStackItemViewController::observePlainRowNotifications() {
    using Self = VQX3CallStackItemViewController;
    for (const QString& name : {VQX3CallDidBeginTransfer, VQX3NotificationCallWasIgnored}) {
        observe(name, true, [name](Self& row) { row.refreshCallStackItem(name); });
    }
    // Registered for any call: every row is built again for its own call's state.
    for (const QString& name :
         {VQX3NotificationConferenceDidChangeRecordingStatus, VQX3NotificationRemoteCallEstablished,
          VQX3CallDidBeginRemoteAlertingNotification, VQX3CallDidHoldNotification}) {
        observe(name, false, [name](Self& row) { row.refreshCallStackItem(name); });
    }
    // Compares before rebuilding, so ignoring one call does not rebuild the rows of calls whose
    // kind stayed the same.
    observe(VQX3CallSessionManagerCallIgnoredNotification, false,
            [](Self& row) { row.refreshIfContentChanged(VQX3CallSessionManagerCallIgnoredNotification); });
    observe(VQX3CallDidStartNotification, false, [](Self& row) { row.updateLineAppearanceTitleWithAnimation(true); });
    // A busy far end keeps the call, with its busy tone, until the user ends it: the row says why.
    QPointer<Self> self(this);
    // Registered directly and not through observe, because here the call's id is in userInfo and
    // not in the notification's object.
    m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3NotificationCallDidFailWithReason, [self](const Notification& notification) {
            bool ok = false;
            const qint64 failed = notification.userInfo.value(VQX3CallFailedCallIdKey).toLongLong(&ok);
            auto* content = self ? self->contentSubView() : nullptr;
            // m_callId is optional, and an empty one differs from every number, so a row without a
            // call does not react. Rows of another kind are left alone too.
            if (!ok || !content || self->m_callId != failed ||
                content->content() != VQX3CallStackRules::Content::Outgoing) {
                return;
            }
            // Other failure reasons leave the line as it is.
            if (notification.userInfo.value(VQX3CallFailedReasonKey).value<Error>().code() == KXErrorBusy) {
                content->setTimerText(VQX3LocalizedString("VQX3CallStackItemView.busy", "Busy"));
            }
        }));
    // The held row's timer counts the time on hold.
    observe(VQX3CallDidCahngeCurrentTimeNotification, true, [](Self& row) {
        auto* content = row.contentSubView();
        auto session = row.callSession();
        // The time notification also comes while the call is not on hold, so the kind of content
        // is checked before the text is replaced.
        if (content && session && content->content() == VQX3CallStackRules::Content::OnHold) {
            content->setTimerText(VQX3LocalizedString("VQX3CallStackItemOnHoldSubView.holdLabel", "Hold") +
                                  QLatin1Char(' ') + session->progress().holdTimeCounter().title());
        }
    });
    // Reloaded contacts may give a new name to the owner of a bridged line as well as to the
    // remote party, so both are brought up to date.
    observe(VQX3ContactReloadedNotification, false, [](Self& row) {
        row.updateLineAppearanceTitleWithAnimation();
        row.callDisplayNameChanged();
    });
    observe(VQX3CallDisplayNameChanged, true, [](Self& row) { row.callDisplayNameChanged(); });
    // refreshMuteButton reads the state from the session, so after a failed change the button
    // shows what is really in force.
    observe(VQX3CallDidFailToChangeMuteStatusNotification, false, [](Self& row) { row.refreshMuteButton(); });
    observe(VQX3CallDidChangeMuteStatusNotification, true, [](Self& row) { row.refreshMuteButton(); });
    // In other-phone mode the answer button depends on how many calls there are, so the start or
    // end of any call matters to this row.
    observe(VQX3CallDidEndNotification, false, [](Self& row) { row.refreshAnswerButton(); });
    observe(VQX3IncomingCall, false, [](Self& row) { row.refreshAnswerButton(); });
    for (const QString& name : {VQX3NotificationRemoteCallJoinRequested, VQX3NotificationRemoteCallJoinDidFinish}) {
        observe(name, true, [](Self& row) { row.refreshJoinButton(); });
    }
    for (const QString& name :
         {VQX3CallDidChangeCapabilitiesNotification, VQX3ConferenceDidUpdateCapabilitiesNotification,
          VQX3CallDidFailToHoldNotification, VQX3CallDidFailToUnholdNotification}) {
        observe(name, true, [](Self& row) { row.refreshPauseCallButtonState(); });
    }
    for (const QString& name :
         {VQX3CallServiceDidBecomeAvailableNotification, VQX3CallServiceDidBecomeUnavailableNotification}) {
        observe(name, true, [](Self& row) {
            auto* content = row.contentSubView();
            auto session = row.callSession();
            if (content && content->pauseCallButton() && session) {
                content->pauseCallButton()->setEnabled(session->holdCapabilityAllowed());
            }
        });
    }
    // Conferences use a different menu from two-party calls, so the tree is made again when a call
    // turns into one or its participants change.
    for (const QString& name : {VQX3NotificationEscalationToConference, VQX3ConferenceDidChangeParticipants}) {
        observe(name, false, [](Self& row) { row.setupMidCallMenu(); });
    }
    // The participant count follows the call's count as people join and leave.
    observe(VQX3ConferenceActiveParticipantsCountDidChangeNotification, true,
            [](Self& row) { row.updateParticipantCount(); });
}

// The view is made on first use. loadView also stores it in m_view itself, before it returns,
// because the content code looks for the row there.
QWidget* VQX3CallStackItemViewController::view() {
    if (!m_view) {
        m_view = loadView();
    }
    return m_view;
}

// Gives null when there is no view yet, when the view is not a plain item view, or when it has no
// content. Callers rely on this and check the result before each use.
VQX3CallStackItemSubView* VQX3CallStackItemViewController::contentSubView() const {
    auto* item = qobject_cast<QWidget*>(m_view.data());
    auto* plain = dynamic_cast<VQX3CallStackItemView*>(item);
    return plain ? plain->contentSubView() : nullptr;
}

// There are two ways to build a row. A preparative call has just an address, so it gets an
// outgoing content, the default avatar and no dragging. Any other call takes its name and content
// from its session.
QWidget* VQX3CallStackItemViewController::loadView() {
    setupMidCallMenu();
    if (isPreparativeCall()) {
        auto preparative = preparativeCallSession();
        // A missing session and an empty address both end in the localised "Unknown".
        const QString name =
            preparative && !preparative->remoteAddress().isEmpty() ? preparative->remoteAddress() : unknownName();
        auto* item = new VQX3CallStackItemView(name, nullptr);
        item->setAcceptsDraggedTypes(false);
        item->avatarView()->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("incoming-call-default-avatar")));
        auto* content = VQX3CallStackItemSubView::subViewForContent(VQX3CallStackRules::Content::Outgoing);
        m_view = item;
        setupCallStackItemSubview(content);
        item->setContentSubView(content);
        // There is no call session behind this row, so the menu and mute buttons would have
        // nothing to act on. The drop button stays enabled, because ignoreOrEndCall can end a
        // preparative call.
        content->midCallMenuButton()->setEnabled(false); // the outgoing content has both
        content->muteCallButton()->setEnabled(false);
        return item;
    }
    auto session = callSession();
    const QString name = VQX3NSString::validateSelectorOfObject(
        "remoteDisplayName", "VQX3CallSession", session.get(),
        [](const VQX3CallSession& call) { return call.identity().remoteDisplayName(); });
    auto* item = new VQX3CallStackItemView(name, this);
    // Must be stored before the next line, as callStackItemSubviewForContentView casts m_view to
    // the item view and uses it without a check.
    m_view = item;
    item->setContentSubView(callStackItemSubviewForContentView());
    updateLineAppearanceTitleWithAnimation();
    return item;
}

// Can be asked before the view exists, since it depends on the session alone. A bridged line
// counts with its taller height from the start, although its header opens only once the owner's
// name is known.
double VQX3CallStackItemViewController::expectedViewHeight() {
    auto session = callSession();
    return VQX3FontExtension::scaledLength(
        int(session && session->identity().isBLACall() ? BridgedLineRowHeight : RowHeight));
}

// Makes and fills a content for the call's present state but does not put it in the row; the
// caller hands it to setContentSubView. m_view must already hold a plain item view. Without a
// session the call counts as idle, not remote and not incoming.
VQX3CallStackItemSubView* VQX3CallStackItemViewController::callStackItemSubviewForContentView() {
    auto session = callSession();
    const KXCallState state = session ? session->callState() : KXCallState::Idle;
    VQX3Log::debug("[%@] creating content subview for a call stack view for call with id '%lu' and state '%lu'",
                   ClassName, m_callId.value_or(0), int(state));
    bool unexpected = false;
    const auto kind = VQX3CallStackRules::contentForCall(session && session->callIsRemote(),
                                                         session && session->callIsIncoming(), state, &unexpected);
    // An unexpected state is just logged; the kind chosen by the rules is used all the same.
    if (unexpected) {
        VQX3Log::warn(
            "[%@] creating empty content subview for a call stack view for call with id '%lu' and state '%lu'",
            ClassName, m_callId.value_or(0), state);
    }
    auto* item = static_cast<VQX3CallStackItemView*>(m_view.data());
    auto* content = VQX3CallStackItemSubView::subViewForContent(kind);
    // Set on every rebuild in both directions, so the indicator goes away when a call stops being
    // a remote one.
    item->showRemoteCallIndicator(kind == VQX3CallStackRules::Content::Remote);
    // Only the remote and the on-hold contents set the avatar's opacity.
    if (kind == VQX3CallStackRules::Content::Remote || kind == VQX3CallStackRules::Content::OnHold) {
        // The effect stays on the avatar from one rebuild to the next, so it is looked up first
        // and made once. After setGraphicsEffect the avatar owns it.
        auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(item->avatarView()->graphicsEffect());
        if (!opacity) {
            opacity = new QGraphicsOpacityEffect(item->avatarView());
            item->avatarView()->setGraphicsEffect(opacity);
        }
        opacity->setOpacity(kind == VQX3CallStackRules::Content::OnHold ? 0.75 : 1.0);
    }
    if (kind == VQX3CallStackRules::Content::Incoming && session) {
        auto sessions = callSessionManager();
        const bool otherPhone = otherPhonesActive();
        // Outside other-phone mode the call can be answered straight away. Within it the button
        // needs more than one call: a count of 1 leaves it disabled, a count of 2 enables it.
        // refreshAnswerButton applies the same rule later.
        const bool enable = !otherPhone || (sessions && sessions->numberOfCallsIncludingPreparativeCalls(false) > 1);
        content->setupWithVideoAvailability(m_session->videoFeatureManager().videoCallCanBeAccepted(*session),
                                            otherPhone, enable);
    } else if (kind == VQX3CallStackRules::Content::Ignored) {
        content->tipLabel()->clear();
        if (otherPhonesActive()) {
            content->answerModeIndicator()->setPixmap(scaledPixmap(QStringLiteral("tc-mode-badge-outline"), 20));
            // Brings back the answer pictures in place of the join ones that the ignored content
            // starts with.
            content->answerCallButton()->setNormalImage(
                VQX3ToolkitImages::imageNamed(QStringLiteral("call-appearance-answer-audio-n")));
            content->answerCallButton()->setHoverImage(
                VQX3ToolkitImages::imageNamed(QStringLiteral("call-appearance-answer-audio-h")));
        }
    } else if (kind == VQX3CallStackRules::Content::OnHold && session) {
        // Fills the timer now, so the row does not stand without a time until the next time
        // notification.
        content->setTimerText(VQX3LocalizedString("VQX3CallStackItemOnHoldSubView.holdLabel", "Hold") +
                              QLatin1Char(' ') + session->progress().holdTimeCounter().title());
    }
    updateAvatarViewForContentView();
    setupCallStackItemSubview(content);
    return content;
}

// Sets the picture and the participant count together. The default avatar goes in first, so there
// is something to see until the follower delivers a picture; a conference has a fixed picture and
// follows no one.
void VQX3CallStackItemViewController::updateAvatarViewForContentView() {
    auto* item = dynamic_cast<VQX3CallStackItemView*>(m_view.data());
    auto session = callSession();
    if (!item) {
        return;
    }
    // A call that has started to turn into a conference already counts as one for the number,
    // while its picture changes only when isConference() says so.
    const bool conference = session && (session->isConference() || session->transfers().startEscalationToConference());
    // Each update follows the far end anew (or no one, for a conference).
    m_avatarFollow.reset();
    if (session && session->isConference()) {
        item->avatarView()->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("conference-avatars")));
    } else {
        item->avatarView()->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("incoming-call-default-avatar")));
        if (auto contacts = session ? contactsManager() : nullptr) {
            // The avatar belongs to the view, which can go before the follower does, hence the
            // guarded pointer. The picture is kept in m_remoteAvatar in either case, for
            // remoteAvatarImage.
            QPointer<VQX3RoundImageView> avatar(item->avatarView());
            m_avatarFollow = VQX3FollowRemoteAvatar(*contacts, session->identity().remoteAddress(),
                                                    [this, avatar](const QImage& picture) {
                                                        m_remoteAvatar = picture;
                                                        if (avatar) {
                                                            avatar->setImage(picture);
                                                        }
                                                    });
        }
    }
    const bool showCount = conference && !(session && session->isYQConference());
    item->showParticipantCount(showCount);
    // Runs after the label has been shown or left unmade, because it writes the number only into a
    // label that exists.
    updateParticipantCount();
}

void VQX3CallStackItemViewController::updateParticipantCount() {
    auto* item = dynamic_cast<VQX3CallStackItemView*>(m_view.data());
    auto session = callSession();
    // Asks whether there is a count first, since participantCount() would otherwise make a label
    // for a row that does not show one.
    if (item && session && item->hasParticipantCount()) {
        item->participantCount()->setText(QString::number(session->moderation().conferenceActiveParticipantsCount()));
    }
}

// Only the controls the content has are set up: it has none of the others.
void VQX3CallStackItemViewController::setupCallStackItemSubview(VQX3CallStackItemSubView* content) {
    // Run this once for each content: it connects the clicks every time, and a second run would
    // make one press act twice. refreshCallStackItem keeps to this by making a new content for
    // every rebuild.
    auto session = callSession();
    // Without a session the state is 0, which matches neither of the two hold states.
    const int state = session ? int(session->callState()) : 0;
    if (auto* pause = content->pauseCallButton()) {
        pause->setState(state == HeldState);
        namePauseButton(pause, state == HeldState || state == HoldingState);
    }
    if (auto* join = content->joinCallButton()) {
        join->setEnabled(session && session->joinCapabilityAllowed());
    }
    content->showRecordingStatus(session && session->moderation().isConferenceRecordingActiveOrPaused());
    if (auto* answer = content->answerCallButton()) {
        // In other-phone mode answering sends the call to that phone, and says so.
        const auto otherPhones = m_session->otherPhonesProviderIfMade();
        // Asks only a provider that already exists and makes none for the sake of a tooltip. If
        // there is no text for this state, the ordinary answer tooltip is used.
        const QString otherPhoneAnswer =
            otherPhonesActive() && otherPhones ? otherPhones->tooltipForAnswerWithCallState(state) : QString();
        answer->setCustomToolTip(
            !otherPhoneAnswer.isEmpty()
                ? otherPhoneAnswer
                : VQX3LocalizedString("VQX3CallStackItemView.acceptAudioButton.tooltip", "Answer Audio Call"));
        // This controller is the receiver in each of these connections; that is what
        // releaseButtonTargets goes by when it removes them.
        connect(answer, &QAbstractButton::clicked, this, [this] { answerCallButtonPressed(); });
    }
    if (auto* answerVideo = content->answerVideoCallButton()) {
        answerVideo->setCustomToolTip(
            VQX3LocalizedString("VQX3CallStackItemView.acceptVideoButton.tooltip", "Answer Video Call"));
        connect(answerVideo, &QAbstractButton::clicked, this, [this] { answerVideoCallButtonPressed(); });
    }
    if (auto* menu = content->midCallMenuButton()) {
        menu->setCustomToolTip(VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options..."));
        connect(menu, &QAbstractButton::clicked, this, [this, menu] { showMidCallMenu(menu); });
    }
    if (QPointer<VQX3ToggleButton> mute = content->muteCallButton()) {
        // The button keeps this block and may run it much later. It therefore holds the button by
        // a guarded pointer and the main window session weakly, so a tooltip does not keep that
        // session alive.
        mute->setCustomTooltipMessageBlock([mute, weak = std::weak_ptr<VQX3MainWindowSession>(m_session)]() -> QString {
            const auto session = weak.lock();
            if (session && session->audioFeatureManager().isOtherPhoneActivated()) {
                const auto provider = session->otherPhonesProviderIfMade();
                // Other-phone mode is dealt with before the mute state. The provider's own text
                // comes first, and a general message stands in when there is no provider or its
                // text is empty.
                const QString tip = provider ? provider->tooltipForMute() : QString();
                return !tip.isEmpty() ? tip
                                      : VQX3LocalizedString("VQX3SharedControlManager.sharedControlMuteIsDisabled",
                                                            "Mute is disabled in the current mode");
            }
            // Reads the button's state when the block runs, so the wording follows a change of
            // mute without being set again.
            return mute && mute->state()
                       ? VQX3LocalizedString("VQX3CallStackItemView.unmuteButton.tooltip", "Unmute call")
                       : VQX3LocalizedString("VQX3CallStackItemView.muteButton.tooltip", "Mute call");
        });
        mute->setCustomToolTip(VQX3LocalizedString("VQX3CallStackItemView.muteButton.tooltip", "Mute call"));
        // Without a session the button keeps the state it was made with; loadView disables it for
        // a preparative call.
        if (session) {
            mute->setEnabled(session->media().audioMuteAllowed());
            mute->setState(session->media().isAudioMutedLocallyOrByRemote());
        }
        connect(mute, &QAbstractButton::clicked, this, [this] { muteCallButtonPressed(); });
    }
    if (auto* join = content->joinCallButton()) {
        connect(join, &QAbstractButton::clicked, this, [this] { joinCallButtonPressed(); });
    }
    if (auto* drop = content->dropCallButton()) {
        connect(drop, &QAbstractButton::clicked, this, [this] { ignoreOrEndCall(); });
    }
    if (auto* pause = content->pauseCallButton()) {
        connect(pause, &QAbstractButton::clicked, this, [this] { pauseCallButtonPressed(); });
    }
    refreshPauseCallButtonState();
}

// Replaces the content instead of changing it, because the kind of a content is fixed when it is
// made. A preparative row is left alone, as there is no call session to build it from.
void VQX3CallStackItemViewController::refreshCallStackItem(const QString& notificationName) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("refreshCallStackItem:"));
    VQX3Log::debug("[%@] Called for notification: %@. { Called from: %@ }", ClassName,
                   notificationName.isEmpty() ? QStringLiteral("(null)") : notificationName, ClassName);
    auto* item = dynamic_cast<VQX3CallStackItemView*>(m_view.data());
    if (!item || isPreparativeCall()) {
        return;
    }
    // The old content lives on until the event loop deletes it, so its buttons are cut off from
    // the controller before the new one takes over.
    if (auto* old = item->contentSubView()) {
        old->releaseButtonTargets(this);
    }
    item->setContentSubView(callStackItemSubviewForContentView());
    postResize();
}

void VQX3CallStackItemViewController::refreshIfContentChanged(const QString& notificationName) {
    auto* content = contentSubView();
    auto session = callSession();
    if (!content || !session) {
        return;
    }
    // Works out the kind the same way as when a content is made, then compares it with the kind on
    // show.
    const auto wanted =
        VQX3CallStackRules::contentForCall(session->callIsRemote(), session->callIsIncoming(), session->callState());
    // The kind does not depend on recording, so the badge is compared separately; without that, a
    // recording started or stopped in the meantime would go unnoticed.
    const bool recording = session->moderation().isConferenceRecordingActiveOrPaused();
    if (wanted != content->content() || recording != content->recordingStatusShown()) {
        refreshCallStackItem(notificationName);
    }
}

void VQX3CallStackItemViewController::callDisplayNameChanged() {
    auto* item = dynamic_cast<VQX3CallStackItemView*>(m_view.data());
    auto session = callSession();
    if (!item || !session) {
        return;
    }
    // The view stores the name, so a content made later gets it too. The next call hands it to the
    // content on show.
    item->setRemoteName(session->identity().remoteDisplayName());
    item->updateDisplayNameDropDownButtonTitle();
    updateAvatarViewForContentView();
}

// Works for bridged lines only. The title comes in two steps: a name found earlier is shown at
// once, and a new lookup then confirms or replaces it.
void VQX3CallStackItemViewController::updateLineAppearanceTitleWithAnimation(bool animated) {
    auto* item = dynamic_cast<VQX3CallStackItemView*>(m_view.data());
    auto session = callSession();
    if (!item || !session || !session->identity().isBLACall()) {
        return;
    }
    const QString address = session->identity().lineAppearanceOwnerAddress();
    // Kept as a fallback title for when the lookup finds no name.
    const QString owner = VQX3CallIdentity::ownerUserPart(address);
    // The header stays collapsed until the owner's name is known (a name found before
    // is shown again at once).
    if (m_lineOwnerName) {
        showLineAppearanceTitle(*m_lineOwnerName, animated);
    }
    // Without an address there is no owner to look up, so the title stays as it is.
    if (address.isEmpty()) {
        return;
    }
    // The answer may come later, when the row is gone or its session cannot be found. The guard
    // and the call id let the handler drop an answer that no longer belongs here.
    QPointer<VQX3CallStackItemViewController> guard(this);
    const qint64 callId = session->callId();
    session->identity().resolveBridgedLineOwnerDisplayNameWithCompletionHandler(
        [guard, callId, owner, animated](const QString& name) {
            auto current = guard ? guard->callSession() : nullptr;
            if (!current || current->callId() != callId) {
                return;
            }
            // Remembered so that the next update can show a title before its own lookup has
            // answered.
            guard->m_lineOwnerName = name.isEmpty() ? owner : name;
            guard->showLineAppearanceTitle(*guard->m_lineOwnerName, animated);
        });
}

void VQX3CallStackItemViewController::showLineAppearanceTitle(const QString& title, bool animated) {
    auto* item = dynamic_cast<VQX3CallStackItemView*>(m_view.data());
    // A title that is already showing changes nothing, so repeated notifications neither restart
    // the animation nor announce a resize. A row without a header reports an empty title, so an
    // empty one is no change there either.
    if (item && item->lineAppearanceTitle() != title) {
        item->updateLineAppearanceWithTitle(title, animated);
        postResize();
    }
}

// --- Buttons ------------------------------------------------------------------------------------

void VQX3CallStackItemViewController::ignoreOrEndCall() {
    // A preparative call and a real one are kept under different ids and ended by different
    // manager methods. For a real call the manager gets just the id; whether the call is ignored
    // or ended is not decided here.
    auto sessions = callSessionManager();
    if (!sessions) {
        return;
    }
    if (isPreparativeCall()) {
        sessions->endPreparativeCallWithId(*m_preparativeCallId);
    } else if (m_callId) {
        sessions->ignoreOrEndCallWithId(*m_callId);
    }
}

// Passes the id to the manager and changes nothing in the row itself. Without a manager or an id
// the press has no effect.
void VQX3CallStackItemViewController::answerCallButtonPressed() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("answerCallButtonPressed:"));
    if (auto sessions = callSessionManager(); sessions && m_callId) {
        sessions->acceptAudioCallWithId(*m_callId);
    }
}

void VQX3CallStackItemViewController::answerVideoCallButtonPressed() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("answerVideoCallButtonPressed:"));
    if (auto sessions = callSessionManager(); sessions && m_callId) {
        sessions->acceptVideoCallWithId(*m_callId, 3);
    }
}

void VQX3CallStackItemViewController::joinCallButtonPressed() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("joinCallButtonPressed:"));
    if (auto sessions = callSessionManager(); sessions && m_callId) {
        sessions->joinCallWithId(*m_callId);
    }
}

void VQX3CallStackItemViewController::pauseCallButtonPressed() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("pauseCallButtonPressed:"));
    auto session = callSession();
    auto sessions = callSessionManager();
    if (session && sessions) {
        // What the call allows decides the direction, not the look of the button: hold is tried
        // first, then resume, and if neither is allowed nothing is sent.
        if (session->holdCapabilityAllowed()) {
            sessions->holdCallWithId(session->callId());
        } else if (session->unholdCapabilityAllowed()) {
            sessions->unholdCallWithId(session->callId());
        }
    }
    // Sets the button from the call's state again, whatever the press has done to its look and
    // whether or not a request was sent.
    refreshPauseCallButtonState();
}

// The button is not updated here. The mute notifications do that through refreshMuteButton, so it
// shows the session's state and not the wish.
void VQX3CallStackItemViewController::muteCallButtonPressed() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("muteCallButtonPressed:"));
    if (auto session = callSession()) {
        session->media().toggleAudioMuted();
    }
}

// Being put on hold counts as held already. With the state at 5 the button is switched on, is
// named for resuming, and is enabled only if the call may be resumed; in a state that is neither 5
// nor 6 it offers hold and depends on that permission.
void VQX3CallStackItemViewController::refreshPauseCallButtonState() {
    auto* content = contentSubView();
    auto session = callSession();
    auto* pause = content ? content->pauseCallButton() : nullptr;
    if (!pause || !session) {
        return;
    }
    const int state = int(session->callState());
    const bool on = state == HeldState || state == HoldingState;
    pause->setState(on);
    pause->setEnabled(on ? session->unholdCapabilityAllowed() : session->holdCapabilityAllowed());
    namePauseButton(pause, on);
}

void VQX3CallStackItemViewController::namePauseButton(VQX3ToggleButton* button, bool held) {
    // Named, like its tooltip, by what a press does now.
    button->setCustomToolTip(held ? VQX3LocalizedString("VQX3UnholdCallTooltip", "Resume call")
                                  : VQX3LocalizedString("VQX3HoldCallTooltip", "Hold call"));
}

// Sets both values from the session and toggles nothing, so any number of calls in a row ends in
// the same result.
void VQX3CallStackItemViewController::refreshMuteButton() {
    auto* content = contentSubView();
    auto session = callSession();
    if (content && content->muteCallButton() && session) {
        content->muteCallButton()->setEnabled(session->media().audioMuteAllowed());
        content->muteCallButton()->setState(session->media().isAudioMutedLocallyOrByRemote());
    }
}

void VQX3CallStackItemViewController::refreshJoinButton() {
    auto* content = contentSubView();
    auto session = callSession();
    if (content && content->joinCallButton() && session) {
        content->joinCallButton()->setEnabled(session->joinCapabilityAllowed());
    }
}

// Keeps the answer button right while other calls come and go. Outside other-phone mode it is left
// as it is, because the number of calls does not matter there.
void VQX3CallStackItemViewController::refreshAnswerButton() {
    auto* content = contentSubView();
    auto session = callSession();
    if (!content || !session || content->content() != VQX3CallStackRules::Content::Incoming || !otherPhonesActive()) {
        return;
    }
    // Only while the call has not been answered yet.
    const KXCallState state = session->callState();
    const bool unanswered = state == KXCallState::Idle || state == KXCallState::Initiating ||
                            state == KXCallState::Alerting || state == KXCallState::RemoteAlerting;
    if (!session->callIsIncoming() || !unanswered) {
        return;
    }
    auto sessions = callSessionManager();
    // The same rule as when the content was made: a count of 1 disables the button and a second
    // call enables it.
    content->answerCallButton()->setEnabled(sessions && sessions->numberOfCallsIncludingPreparativeCalls(false) > 1);
}

// --- Mid-call menu ------------------------------------------------------------------------------

void VQX3CallStackItemViewController::setupMidCallMenu() {
    // Builds the menu tree anew for the present state of the call. When there is no session or no
    // menu manager, the tree is dropped, and showMidCallMenuRelativeToRect then tries once more
    // before it gives up.
    auto session = callSession();
    if (!session) {
        m_menuTree.reset();
        return;
    }
    auto manager = m_menus->callMenuManager();
    if (!manager) {
        m_menuTree.reset();
        return;
    }
    const auto collaboration = session->sharing().collaborationState();
    // Sharing counts only when a collaboration exists and is active. A two-party call then gets
    // the conference menu as well.
    const bool sharing = collaboration.exists && collaboration.isSharingActive;
    m_menuTree = session->isConference() || sharing ? manager->conferenceCallMenuForCallSession(session)
                                                    : manager->callMenuForCallSession(session);
    // The window was made with the previous tree, so it is let go. showMidCallMenuRelativeToRect
    // makes another one when it finds none.
    if (m_menuWindow) {
        // The open window keeps the tree it shows; the next opening shows the new one.
        m_menuWindow->deleteLater();
        m_menuWindow = nullptr;
    }
}

void VQX3CallStackItemViewController::showMidCallMenu(QWidget* sender) {
    if (!sender) {
        return;
    }
    // The rectangle is given in the coordinates of the row's view. mapTo requires that view to be
    // an ancestor of the sender, which holds for the content's menu button.
    showMidCallMenuRelativeToRect(QRect(sender->mapTo(m_view, QPoint(0, 0)), sender->size()));
}

void VQX3CallStackItemViewController::showMidCallMenuRelativeToRect(const QRect& rect) {
    // The tree can be missing when the session was not there at loading time, so it is tried again
    // on demand.
    if (!m_menuTree) {
        setupMidCallMenu();
    }
    if (!m_menuTree || !m_view) {
        return;
    }
    // The window is kept after closing and used again for as long as the tree stays the same.
    if (!m_menuWindow) {
        m_menuFlowController = VQX3MenuFlowController::make();
        m_menuWindow = new VQX3MenuWindow(m_menuFlowController, m_menuTree);
        m_menuWindow->setObjectName(VQX3AutomationCallStackMidCallMenuWindowIdentifier);
        m_menuWindow->setPreferredArrowPosition(0);
        m_menuWindow->setEdgeMask(11);
    }
    m_menuWindow->showRelativeToRect(QRectF(rect), m_view);
}

// Closes the window without deleting it, so it can be opened again; the destructor or a new menu
// tree disposes of it.
void VQX3CallStackItemViewController::closeMidCallMenu() {
    if (m_menuWindow) {
        m_menuWindow->closeMenuWindow();
    }
}

// --- Drops --------------------------------------------------------------------------------------

QImage VQX3CallStackItemViewController::remoteAvatarImage() const {
    // m_remoteAvatar is empty until a follower has delivered a picture, so the default avatar
    // stands in.
    return m_remoteAvatar.isNull() ? VQX3ToolkitImages::imageNamed(QStringLiteral("incoming-call-default-avatar"))
                                   : m_remoteAvatar;
}

// Answers whether a drop would be taken and changes nothing. This row's call must be established
// or held. Dragged contacts are looked at before a dragged call, and the first contact that can be
// added settles the answer.
bool VQX3CallStackItemViewController::callAcceptsDropWithDraggingInfo(const VQX3CallStackDraggingInfo& info) {
    auto session = currentSession();
    if (!session || isPreparativeCall()) {
        return false;
    }
    const KXCallState state = session->callState();
    if (state != KXCallState::Established && state != KXCallState::Held) {
        return false;
    }
    auto contacts = contactsManager();
    if (contacts && contacts->draggingState() == VQX3ContactsDraggingState::ContactGroup) {
        return false; // a whole group
    }
    if (contacts) {
        for (const auto& contact : contacts->draggedContacts()) {
            // One suitable contact is enough, even if others in the drag cannot be added. The
            // answer is then yes unless shared control is on.
            if (contact && session->transfers().participantCanBeAddedToCall(contact->phoneAddress())) {
                auto connection = m_session->connectionManager();
                return !(connection && connection->isSharedControlEnabled());
            }
        }
    }
    // Also reached when contacts are being dragged but none of them can be added; the data must
    // then name a call.
    const auto dragged = VQX3CallStackRules::draggedCallId(info.data, info.startedInThisProgram);
    auto sessions = callSessionManager();
    if (!dragged || !sessions) {
        return false;
    }
    auto other = sessions->callSessionWithID(*dragged);
    // Either possibility makes the row a target. performCallDropOperation asks for each one
    // separately and passes both answers to the alert.
    return other && (other->transfers().callCanBeAddedToCall(*session) ||
                     other->transfers().callCanBeTransferedToCall(*session));
}

// Returns true on every path, so the drop counts as handled even when there is no call or nothing
// to add. The real work happens later, in the handlers of the alerts shown here.
bool VQX3CallStackItemViewController::performCallDropOperation(const VQX3CallStackDraggingInfo& info, QWidget*) {
    auto session = currentSession();
    if (!session) {
        return true;
    }
    std::weak_ptr<VQX3CallSession> weakRow = session;
    auto contacts = contactsManager();
    const QList<VQX3ContactPtr> dragged = contacts ? contacts->draggedContacts() : QList<VQX3ContactPtr>();
    // Contacts come before calls here as well: the dragged data is read for a call id only when
    // there are no dragged contacts.
    if (!dragged.isEmpty()) {
        const unsigned order = contacts->contactDisplayOrder();
        // Each contact gets an alert of its own, so several dragged at once are confirmed one by
        // one.
        for (const auto& contact : dragged) {
            if (!contact) {
                continue;
            }
            QString contactName = contact->contactFirsLastNameInOrder(order);
            if (contactName.isEmpty()) { // a contact known by its display name alone
                contactName = contact->displayName();
            }
            const QString address = contact->phoneAddress();
            // A conference can take the contact in but is not offered a transfer, so the alert is
            // made for merging alone and index 0 is the button that goes ahead.
            if (session->isConference()) {
                const auto alert =
                    VQX3CallStackRules::dropAlert(false, true, session->identity().remoteDisplayName(), contactName);
                const qint64 callId = session->callId();
                // The handler carries the session, the address and the user session itself and
                // does not use this row, so the row may be gone by the time the user answers.
                m_session->alertHandler().showAlertWithMessage(
                    alert.message, VQX3AlertImageType::None, alert.buttons, VQX3MainWindowIdentifier,
                    [session, address, callId, userSession = m_session](qint64 index) {
                        if (index != 0) {
                            return;
                        }
                        // Asked when the user answers and not when the alert opens, as the
                        // permission may have changed in between. If it is not given, the manager
                        // adds the address by the call's id.
                        if (session->transfers().addNewYQParticipantCapabilityAllowed()) {
                            session->transfers().addDraggedContactToCallWithContactNumber(address);
                        } else if (auto sessions = userSession->callSessionManager()) {
                            sessions->addParticipantToConference(address, callId);
                        }
                    });
                continue;
            }
            const bool transfer = session->transfers().callCanBeTransferedToExtension();
            // Either of the two permissions is enough to offer merging.
            const bool merge = session->transfers().dialNewParticipantCapabilityAllowed() ||
                               session->transfers().addNewYQParticipantCapabilityAllowed();
            showMergeTransferCallsAlertWithDroppedItemName(
                session->identity().remoteDisplayName(), contactName, transfer, merge,
                [weakRow, session, address, merge](int action) {
                    if (action == 0) {
                        session->transfers().addDraggedContactToCallWithContactNumber(address);
                    } else if (action == 1) {
                        // When merging was offered too, the permission to transfer is checked
                        // again at this point. An alert that offered no merging goes straight on
                        // to the transfer.
                        auto row = weakRow.lock();
                        // From the three-button alert only while still allowed.
                        if (row && (!merge || row->transfers().callCanBeTransferedToExtension())) {
                            row->transfers().transferToExtension(address);
                        }
                    }
                });
        }
        return true;
    }
    const auto draggedId = VQX3CallStackRules::draggedCallId(info.data, info.startedInThisProgram);
    auto sessions = callSessionManager();
    if (!draggedId || !sessions) {
        return true;
    }
    auto other = sessions->callSessionWithID(*draggedId);
    // The dragged call is the one that is moved or added, and this row's call is the target. If
    // the dragged call cannot be found, both answers are false and its name is empty.
    const bool transfer = other && other->transfers().callCanBeTransferedToCall(*session);
    const bool merge = other && other->transfers().callCanBeAddedToCall(*session);
    showMergeTransferCallsAlertWithDroppedItemName(session->identity().remoteDisplayName(),
                                                   other ? other->identity().remoteDisplayName() : QString(), transfer,
                                                   merge, [weakRow, other](int action) {
                                                       // The handler does not keep the row's call alive. If
                                                       // that call has gone while the alert was open, the
                                                       // answer has no effect; the dragged call is held by
                                                       // the handler itself.
                                                       auto row = weakRow.lock();
                                                       if (!row || !other) {
                                                           return;
                                                       }
                                                       if (action == 0) {
                                                           other->transfers().addToCall(*row);
                                                       } else if (action == 1) {
                                                           other->transfers().transferToCall(*row);
                                                       }
                                                   });
    return true;
}

// The handler hears 0 for merge and 1 for transfer; other buttons say nothing.
void VQX3CallStackItemViewController::showMergeTransferCallsAlertWithDroppedItemName(const QString& droppedItemName,
                                                                                     const QString& draggedItemName,
                                                                                     bool transferAllowed,
                                                                                     bool mergeAllowed,
                                                                                     std::function<void(int)> handler) {
    // The place of each button depends on what is allowed, so the indices are taken from the alert
    // and turned into the fixed numbers 0 and 1 for the handler.
    const auto alert = VQX3CallStackRules::dropAlert(transferAllowed, mergeAllowed, droppedItemName, draggedItemName);
    const int mergeIndex = alert.mergeIndex;
    const int transferIndex = alert.transferIndex;
    m_session->alertHandler().showAlertWithTitle(QString(), alert.message, alert.buttons, VQX3MainWindowIdentifier,
                                                 QString(), [handler, mergeIndex, transferIndex](qint64 index) {
                                                     // A negative index marks a button that is not there.
                                                     // Without the second test, an answer of -1 would
                                                     // match a missing button at -1. If the merge index
                                                     // is -1 and the transfer index 0, an answer of 0
                                                     // reaches the handler as 1.
                                                     if (index == mergeIndex && mergeIndex >= 0) {
                                                         handler(0);
                                                     } else if (index == transferIndex && transferIndex >= 0) {
                                                         handler(1);
                                                     }
                                                 });
}

// Asked afresh at each use and not stored, since the mode can change while the row exists.
bool VQX3CallStackItemViewController::otherPhonesActive() const {
    return m_session->audioFeatureManager().isOtherPhoneActivated();
}
