/*
 * Runs the join panel: an audio and video switch, an optional callback number and the join button.
 * The setters, the switch, the checkbox and edits in the combo box all lead to validateUI, the one
 * place that decides after construction whether the switch and the join button are usable. A press
 * on the button goes to joinMeeting, which settles the number, hands the request to the delegate
 * and may show an alert depending on the meeting it answers. Being shown reloads the number list
 * and, the first time, starts listening for the update notification.
 */
#include "VQX3VerdakJoinMeetingActionViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include "VQX3MeetingsTheme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
using VQX3MeetingsTheme::color;
using VQX3MeetingsTheme::setTextColor;

// Turns both combo box events into a validation of the panel, so the join button follows the
// number while it is being typed and not just when editing ends.
class ComboBoxDelegate : public VQX3EditableComboBoxViewControllerDelegate {
public:
    explicit ComboBoxDelegate(VQX3VerdakJoinMeetingActionViewController* panel) : m_panel(panel) {}
    void editableComboBoxViewControllerDidFinishEditing(VQX3EditableComboBoxViewController*) override { validate(); }
    void editableComboBoxViewControllerDidChangeText(VQX3EditableComboBoxViewController*) override { validate(); }

private:
    void validate() const {
        if (m_panel) {
            m_panel->validateUI();
        }
    }
    // Becomes null when the panel is destroyed, so a late event from the combo box is dropped.
    QPointer<VQX3VerdakJoinMeetingActionViewController> m_panel;
};
} // namespace

// The delegate interface is not a QObject, so the dynamic_cast looks for one in the object behind
// it. m_delegateIsObject records the result at this moment, which later lets a destroyed QObject
// delegate be told apart from one that never was a QObject.
VQX3VerdakJoinMeetingActionViewController::VQX3VerdakJoinMeetingActionViewController(
    std::shared_ptr<VQX3CallHistorySession> session, VQX3VerdakJoinMeetingActionViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_delegate(delegate),
      m_delegateObject(dynamic_cast<QObject*>(delegate)), m_delegateIsObject(m_delegateObject) {
    setObjectName(VQX3AutomationVerdakJoinMeetingActionViewControllerIdentifier);
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3Helvetica"), QStringLiteral("VQX3DefaultFontSize"));
    // The panel stands on a decorated background that lies behind all of it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backgroundContainer = new VQX3DecoratedView(this);
    m_backgroundContainer->setObjectName(VQX3AutomationJoinMeetingBackgroundIdentifier);
    outer->addWidget(m_backgroundContainer);
    auto* column = new QVBoxLayout(m_backgroundContainer->containerView());
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(8);

    auto* audioVideoRow = new QHBoxLayout;
    m_audioVideoLabel =
        new QLabel(VQX3LocalizedString("VQX3UseLorimelForAudioVideoTitle", "Use Lorimel for Audio + Video"), this);
    m_audioVideoLabel->setFont(font);
    m_audioVideoToggleButton = new VQX3Switch(this);
    m_audioVideoToggleButton->setObjectName(VQX3AutomationJoinMeetingAudioVideoSwitchIdentifier);
    m_audioVideoToggleButton->setAccessibleName(m_audioVideoLabel->text());
    m_audioVideoToggleButton->setFixedSize(40, 22);
    // The action carries no value; toggleAudioVideoEnabledState reads the switch's position
    // itself.
    m_audioVideoToggleButton->setAction([this](VQX3Switch*) { toggleAudioVideoEnabledState(); });
    m_audioVideoLabel->setBuddy(m_audioVideoToggleButton);
    audioVideoRow->addWidget(m_audioVideoLabel, 1);
    audioVideoRow->addWidget(m_audioVideoToggleButton);
    column->addLayout(audioVideoRow);

    m_callbackView = new QWidget;
    auto* callbackColumn = new QVBoxLayout(m_callbackView);
    callbackColumn->setContentsMargins(0, 0, 0, 0);
    m_callbackCheckBox = new QCheckBox(
        VQX3LocalizedString("VQX3CallbackMyVideoNumberTitle", "Callback my video number"), m_callbackView);
    m_callbackCheckBox->setObjectName(VQX3AutomationJoinMeetingCallbackCheckBoxIdentifier);
    m_callbackCheckBox->setFont(font);
    // toggled also fires when code changes the box, so the combo box follows either way. The slot
    // uses m_comboBox, which is created just below, so the box must not be toggled before that.
    connect(m_callbackCheckBox, &QCheckBox::toggled, this, [this] { enableCallbackSelection(); });
    callbackColumn->addWidget(m_callbackCheckBox);
    m_comboBox = std::make_shared<VQX3EditableComboBoxViewController>(false, m_callbackView);
    auto* comboView = m_comboBox->editableComboBoxView();
    comboView->setObjectName(VQX3AutomationJoinMeetingCallbackNumberComboBoxIdentifier);
    comboView->setAccessibleName(VQX3LocalizedString("VQX3CallbackNumberTitle", "Callback number"));
    callbackColumn->addWidget(comboView);
    auto* underline = new VQX3LineView(m_callbackView);
    underline->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    underline->setFixedHeight(1);
    callbackColumn->addWidget(underline);
    m_comboBoxDelegate = std::make_shared<ComboBoxDelegate>(this);
    m_comboBox->setDelegate(m_comboBoxDelegate);
    // Matches the checkbox, which starts unchecked and therefore sends no toggled signal to set
    // this.
    m_comboBox->setComboboxEnabled(false);
    m_callbackExpandableView = new VQX3ExpandableView(this);
    m_callbackExpandableView->setContentView(m_callbackView);
    column->addWidget(m_callbackExpandableView);

    m_joinMeetingButton = new VQX3HoverButton(this);
    m_joinMeetingButton->setObjectName(VQX3AutomationJoinMeetingButtonIdentifier);
    m_joinMeetingButton->setButtonTitle(VQX3LocalizedString("VQX3JoinMeetingButtonTitle", "Join Meeting"));
    m_joinMeetingButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                                QStringLiteral("VQX3DefaultFontSize")));
    m_joinMeetingButton->setLayerCornerRadius(12.5);
    m_joinMeetingButton->setTitleBaselineOffset(1.0);
    m_joinMeetingButton->setHorizontalTitleMargin(20.0);
    m_joinMeetingButton->setNormalBackgroundColor(color("VQX3MidOrange"));
    m_joinMeetingButton->setHoverBackgroundColor(color("VQX3MidOrange"));
    // The disabled look is the same orange at 40 percent opacity, with the title left white.
    QColor disabled = color("VQX3MidOrange");
    disabled.setAlphaF(0.4);
    m_joinMeetingButton->setDisabledBackgroundColor(disabled);
    m_joinMeetingButton->setNormalTitleColor(color("VQX3White"));
    m_joinMeetingButton->setHoverTitleColor(color("VQX3White"));
    m_joinMeetingButton->setDisabledTitleColor(color("VQX3White"));
    m_joinMeetingButton->setAlternateDisabledMode(false);
    m_joinMeetingButton->setFixedHeight(25);
    m_joinMeetingButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_joinMeetingButton, &QAbstractButton::clicked, this, [this] { joinMeeting(); });
    column->addWidget(m_joinMeetingButton, 0, Qt::AlignLeft);

    // The switch shows the opposite of the state: presentation-only mode starts as false, so the
    // switch starts on.
    m_audioVideoToggleButton->setChecked(!m_presentationOnlyModeState);
    m_joinMeetingButton->setEnabled(false);
    // Has to come last, because it reaches validateUI, which uses the combo box, the switch and
    // the join button. Joining is not allowed yet, so the button and the switch stay disabled
    // until setJoinMeetingAllowed(true).
    setPresentationOnlyModeState(false);
}

VQX3VerdakJoinMeetingActionViewController::~VQX3VerdakJoinMeetingActionViewController() = default;

// Gives null once a QObject delegate has been destroyed. For a delegate that is not a QObject the
// raw pointer is returned unchecked, so such a delegate must outlive the panel.
VQX3VerdakJoinMeetingActionViewDelegate* VQX3VerdakJoinMeetingActionViewController::delegate() const {
    return m_delegateIsObject && m_delegateObject.isNull() ? nullptr : m_delegate;
}

void VQX3VerdakJoinMeetingActionViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Done on each show, so numbers stored while the panel was hidden appear in the list.
    reloadCallbackNumbers();
    // The panel can be shown many times; this check keeps one registration, so a notification
    // refreshes it once.
    if (!m_updateToken.isRegistered()) {
        m_updateToken = NotificationCenter::defaultCenter().addObserver(
            JoinLorimelMeetingUpdate, [this](const Notification&) { refreshUI(); }, this);
    }
}

// Having no stored list is treated as an empty one.
void VQX3VerdakJoinMeetingActionViewController::reloadCallbackNumbers() {
    m_comboBox->setDataArray(VQX3AccountDefaults::presentationOnlyModeCallbacks().value_or(QStringList()));
}

void VQX3VerdakJoinMeetingActionViewController::setJoinMeetingAllowed(bool allowed) {
    m_joinMeetingAllowed = allowed;
    validateUI();
}

// Locks or frees the switch without altering the current mode: a panel already in
// presentation-only mode stays in it when this becomes false.
void VQX3VerdakJoinMeetingActionViewController::setChangePresentationOnlyModeAllowed(bool allowed) {
    m_changePresentationOnlyModeAllowed = allowed;
    validateUI();
}

// The common path for a mode change by code or by the switch. It brings the switch, the expandable
// callback part and the validation in line with the state, and may be called again with the same
// value, as refreshUI does.
void VQX3VerdakJoinMeetingActionViewController::setPresentationOnlyModeState(bool state) {
    m_presentationOnlyModeState = state;
    // Switch and state are opposites, so equal values mean they disagree. With state true and the
    // switch still on, it is turned off; when the user has just turned it off, the values already
    // differ and it is left alone.
    if (m_audioVideoToggleButton->checked() == state) {
        m_audioVideoToggleButton->setChecked(!state);
    }
    m_callbackExpandableView->setExpanded(state);
    m_callbackView->setVisible(state);
    validateUI();
}

// Applies the current state again, which realigns the switch and the callback part and repeats the
// validation.
void VQX3VerdakJoinMeetingActionViewController::refreshUI() {
    setPresentationOnlyModeState(m_presentationOnlyModeState);
}

// Runs after the switch has moved, so its position is already the new one: off gives
// presentation-only mode true.
void VQX3VerdakJoinMeetingActionViewController::toggleAudioVideoEnabledState() {
    setPresentationOnlyModeState(!m_audioVideoToggleButton->checked());
}

// The number becomes editable with the box ticked, and validation follows because a ticked box
// also makes a number necessary.
void VQX3VerdakJoinMeetingActionViewController::enableCallbackSelection() {
    m_comboBox->setComboboxEnabled(m_callbackCheckBox->isChecked());
    validateUI();
}

// Derives the usability of the button and the switch from the three flags, the checkbox and the
// number. It changes none of those inputs, so it can be called after any of them changes.
void VQX3VerdakJoinMeetingActionViewController::validateUI() {
    // Spaces alone do not count as a number.
    const bool numberGiven = !m_comboBox->text().trimmed().isEmpty();
    // A number is required just when presentation-only mode is on and the callback box is ticked.
    // With joining allowed, the mode on, the box ticked and "  " typed, the button is disabled;
    // unticking the box or leaving the mode enables it.
    m_joinMeetingButton->setEnabled(m_joinMeetingAllowed &&
                                    (!m_presentationOnlyModeState || !m_callbackCheckBox->isChecked() || numberGiven));
    m_audioVideoToggleButton->setEnabled(m_joinMeetingAllowed && m_changePresentationOnlyModeAllowed);
    const QString tip =
        m_changePresentationOnlyModeAllowed
            ? QString()
            : VQX3LocalizedString("VQX3JoinRazuruNotAllowedToolTip", "Presentation only mode is not allowed");
    m_audioVideoToggleButton->setToolTip(tip);
    // Repeats the tooltip for screen readers; both are cleared once the mode may be changed.
    m_audioVideoToggleButton->setAccessibleDescription(tip);
}

// Sends one join request to the delegate. The callback checkbox is locked for the duration and
// released by the completion handler, or directly when there is no delegate.
void VQX3VerdakJoinMeetingActionViewController::joinMeeting() {
    // The method is public, so a direct call must meet the same conditions as a click.
    if (!m_joinMeetingButton->isEnabled()) {
        return;
    }
    // Text left in the combo box is ignored unless the mode is on and the box is ticked: " 555 "
    // then gives "555", and otherwise the number is empty.
    const QString number =
        m_presentationOnlyModeState && m_callbackCheckBox->isChecked() ? m_comboBox->text().trimmed() : QString();
    m_selectedCallbackNumber = number;
    VQX3AccountDefaults::addLastUsedCallbackNumber(number);
    // Read again after the save, so the list reflects what is stored now.
    reloadCallbackNumbers();
    // Locked before the request goes out, so a completion that runs during the call still leaves
    // the box enabled.
    m_callbackCheckBox->setEnabled(false);
    // The completion can arrive after the panel is gone, so it holds a weak pointer and then does
    // nothing.
    QPointer<VQX3VerdakJoinMeetingActionViewController> guard(this);
    auto* target = delegate();
    const auto info = target ? target->controllerDidRequestJoinMeetingInPresentationOnlyMode(
                                   this, m_presentationOnlyModeState, number,
                                   [guard] {
                                       if (guard) {
                                           guard->m_callbackCheckBox->setEnabled(true);
                                       }
                                   })
                             : nullptr;
    // Without a delegate nobody received the completion handler, so the box would otherwise stay
    // locked.
    if (!target) {
        m_callbackCheckBox->setEnabled(true);
    }
    // No alert appears when the delegate answers no meeting or the panel has no session. The check
    // follows the request, so it informs the user and does not hold the join back.
    if (m_session && info && !info->canJoin(m_session->connectionManager())) {
        m_session->alertHandler().showAlertVerdakSeeDialinInfoHandler({});
    }
}
