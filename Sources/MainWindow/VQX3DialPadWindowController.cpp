#include "VQX3DialPadWindowController.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialingBar.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// The text that a change of the field put in place of what was there: the part of the
// new text between what the two texts share at their start and at their end.
QString replacementBetween(const QString& before, const QString& after) {
    qsizetype prefix = 0;
    const qsizetype shortest = std::min(before.size(), after.size());
    while (prefix < shortest && before.at(prefix) == after.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shortest - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix)) {
        ++suffix;
    }
    return after.mid(prefix, after.size() - prefix - suffix);
}

// Refuses a change whose new characters are not all dial characters, however it comes:
// typed, pasted, dropped or chosen from the field's own menu. It knows the text before
// the change (the field already holds the new one while it is asked).
class VQX3DialPadValidator : public QValidator {
public:
    explicit VQX3DialPadValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override {
        const QString replacement = replacementBetween(m_accepted, input);
        if (!VQX3DialPadWindowController::acceptsReplacement(replacement, input.size())) {
            return Invalid;
        }
        m_lastReplacement = replacement;
        m_lastResult = input;
        return Acceptable;
    }
    void setAccepted(const QString& text) { m_accepted = text; }
    // What the accepted change that gave this text inserted; empty for any other text.
    QString replacementFor(const QString& text) const { return text == m_lastResult ? m_lastReplacement : QString(); }

private:
    QString m_accepted;
    mutable QString m_lastReplacement;
    mutable QString m_lastResult;
};

} // namespace

// The number field: it keeps the focus while the pad is shown, takes the keys typed into
// the pad and tells the pad what each accepted change inserted.
class VQX3DialPadTextField : public QLineEdit {
public:
    explicit VQX3DialPadTextField(VQX3DialPadWindowController* pad)
        : QLineEdit(pad), m_pad(pad), m_validator(new VQX3DialPadValidator(this)) {
        setValidator(m_validator);
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_validator->setAccepted(text);
            m_pad->updateButtonStates();
        });
        connect(this, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_pad->textInserted(m_validator->replacementFor(text)); });
    }
    void takeKey(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }
    // The key the field itself took last: when it leaves it (Return, Escape), the key
    // goes on to the pad, which must not hand it back.
    const QKeyEvent* lastOwnKey() const { return m_lastOwnKey; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        m_lastOwnKey = event;
        QLineEdit::keyPressEvent(event);
    }

private:
    VQX3DialPadWindowController* m_pad;
    VQX3DialPadValidator* m_validator;
    const QKeyEvent* m_lastOwnKey = nullptr;
};

bool VQX3DialPadWindowController::acceptsReplacement(const QString& replacement, qsizetype resultingLength) {
    return resultingLength <= VQX3DialPadHelper::MaximumDialStringLength &&
           VQX3DialPadHelper::isStringProperForDialPad(replacement);
}

VQX3DialPadWindowDelegate::~VQX3DialPadWindowDelegate() {
    if (m_dialPadShownFor && m_dialPadShownFor->m_delegate == this) {
        m_dialPadShownFor->m_delegate = nullptr;
    }
}

VQX3DialPadWindowController::VQX3DialPadWindowController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(VQX3AutomationDialPadWindowIdentifier);
    setAcceptDrops(true); // contacts dropped on it give their numbers
    // No title bar: the title names the panel for a screen reader only.
    setWindowTitle(VQX3LocalizedString("VQX3DialPad.AccessibleName", "Dial pad"));
    setAccessibleName(windowTitle());
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    setPalette(colours);
    setFixedWidth(172 + 40);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(0);

    // The number field with its clear button.
    auto* input = new VQX3DialPadInputView(this);
    auto* inputRow = static_cast<QHBoxLayout*>(input->layout());
    m_field = new VQX3DialPadTextField(this);
    m_field->setObjectName(VQX3AutomationDialPadTextFieldIdentifier);
    m_field->setAccessibleName(VQX3LocalizedString("VQX3DialPad.Number", "Number"));
    m_field->setFrame(false);
    m_field->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                    QStringLiteral("VQX3DefaultLargeFontSize")));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->setFixedHeight(26);
    inputRow->addWidget(m_field, 1);
    m_clearButton = new QToolButton(input);
    m_clearButton->setObjectName(VQX3AutomationDialPadClearButtonIdentifier);
    const QString clear = VQX3LocalizedString("VQX3DialPad.Clear", "Clear number");
    m_clearButton->setText(QStringLiteral("\u2715"));
    m_clearButton->setAccessibleName(clear);
    m_clearButton->setToolTip(clear);
    m_clearButton->setAutoRaise(true);
    m_clearButton->hide();
    inputRow->addWidget(m_clearButton);
    column->addWidget(input);
    connect(m_clearButton, &QToolButton::clicked, this, &VQX3DialPadWindowController::clearTextField);
    connect(m_field, &QLineEdit::returnPressed, this, &VQX3DialPadWindowController::returnPressed);

    // The bar: audio, video and redial; "Add to setup" or "Add to call"; "Transfer".
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 2, 0, 2);
    auto* dialingBar = new VQX3DialingBar(this);
    dialingBar->setDelegate(this);
    m_dialingBar = dialingBar;
    m_audioButton = dialingBar->audioCallButton();
    m_videoButton = dialingBar->videoCallButton();
    m_redialButton = dialingBar->redialCallButton();
    bar->addWidget(m_dialingBar, 1);
    m_addButton =
        VQX3DialingBar::makeBarButton(this, VQX3AutomationDialPadAddButtonIdentifier,
                                      VQX3LocalizedString("VQX3Dialpad.addtocallbutton.title", "Add to call"));
    m_transferButton = VQX3DialingBar::makeBarButton(this, VQX3AutomationDialPadTransferButtonIdentifier,
                                                     VQX3LocalizedString("VQX3Dialpad.transferCall.title", "Transfer"));
    m_addButton->setEnabled(false);
    bar->addWidget(m_addButton, 1);
    bar->addWidget(m_transferButton, 1);
    column->addLayout(bar);
    connect(m_addButton, &QPushButton::clicked, this, &VQX3DialPadWindowController::addPeerAction);
    connect(m_transferButton, &QPushButton::clicked, this, &VQX3DialPadWindowController::transferCallAction);

    // The keys, laid out as on a phone: 1 2 3, 4 5 6, 7 8 9, * 0 #.
    // The keys sit on a grey sheet whose one-point gaps draw the lines between them.
    auto* keys = new VQX3DialPadGrid(this);
    const int order[] = {0,
                         1,
                         2,
                         3,
                         4,
                         5,
                         6,
                         7,
                         8,
                         VQX3DialPadHelper::StarButtonType,
                         VQX3DialPadHelper::ZeroButtonType,
                         VQX3DialPadHelper::PoundButtonType};
    for (int i = 0; i < 12; ++i) {
        m_keys << nullptr;
    }
    for (int slot = 0; slot < 12; ++slot) {
        auto* key = new VQX3DialButton(order[slot], keys);
        connect(key, &QPushButton::clicked, this, [this, key] { keyClicked(key); });
        keys->addKey(key, slot);
        m_keys[order[slot]] = key;
    }
    column->addWidget(keys);
    setFocusProxy(m_field);

    clearDialPadHistory();
    showBarOfMode();

    auto& center = NotificationCenter::defaultCenter();
    QPointer<VQX3DialPadWindowController> guard(this);
    for (const QString& name :
         {VQX3CallDidStartNotification, VQX3NotificationCallDidEstablish, VQX3CallDidChangeCapabilitiesNotification,
          kNotificationCallHoldRequested, kNotificationCallUnholdRequested, VQX3CallDidHoldNotification,
          VQX3CallDidUnholdNotification, VQX3CallEndRequestedNotification, VQX3CallDidRemoveNotification}) {
        m_observers.push_back(
            center.addObserver(name, guardedObserver(guard, &VQX3DialPadWindowController::callStateChanged)));
    }
    m_observers.push_back(center.addObserver(VQX3CallDidEndNotification,
                                             guardedObserver(guard, &VQX3DialPadWindowController::callDidEnd)));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A click in another application makes this one inactive: the pad closes as for
        // any click outside it.
        if (state != Qt::ApplicationActive && m_monitorsInstalled && isVisible()) {
            hideDialPad();
        }
    });
}

VQX3DialPadWindowController::~VQX3DialPadWindowController() {
    setMonitorsInstalled(false);
    VQX3AudioFeatureManager::sharedAudioFeatureManager().removeObserver(this);
    VQX3VideoFeatureManager::sharedVideoFeatureManager().removeObserver(this);
}

QLineEdit* VQX3DialPadWindowController::textField() const { return m_field; }

// --- Opening and closing -------------------------------------------------------------

void VQX3DialPadWindowController::showDialPadWindowOfType(int type, int mode, QWidget* relatedTo,
                                                          const QRect& buttonBounds,
                                                          VQX3DialPadWindowDelegate* delegate) {
    if (type != m_type && isVisible()) {
        hideDialPad(); // the previous opener hears that its pad closed
    }
    cacheDialPadTextEntry();
    m_type = type;
    m_delegate = delegate;
    if (delegate) {
        delegate->m_dialPadShownFor = this;
    }
    m_mode = mode;
    // Only the opening that asks for it binds a call, right after this.
    m_boundCallId = 0;
    m_anchor = relatedTo;
    m_buttonBounds = buttonBounds;
    refreshDialPadState();
    adjustSize();
    m_edgeMask = edgeMaskForType(type, m_edgeMask);
    if (relatedTo) {
        const double position =
            arrowPositionForAnchor(relatedTo->geometry(), relatedTo->rect() == buttonBounds, sizeHint().width());
        if (position >= 0 && position <= 1) {
            m_arrowPosition = position;
        }
        const QScreen* screen = relatedTo->screen();
        move(frameForAnchor(QRect(relatedTo->mapToGlobal(buttonBounds.topLeft()), buttonBounds.size()), sizeHint(),
                            screen ? screen->availableGeometry() : QRect(), m_edgeMask, m_arrowPosition)
                 .topLeft());
    }
    m_opened = true;
    show();
    raise();
    activateWindow();
    m_field->setFocus(Qt::PopupFocusReason);
    m_field->end(false);
    setMonitorsInstalled(true);
    QPointer<VQX3DialPadWindowController> guard(this);
    auto gate = guardedObserver(guard, &VQX3DialPadWindowController::updateButtonStates);
    VQX3AudioFeatureManager::sharedAudioFeatureManager().addObserver(this, gate, VQX3NotificationAudioCallCanBeStarted);
    VQX3VideoFeatureManager::sharedVideoFeatureManager().addObserver(this, gate, VQX3NotificationVideoCallCanBeStarted);
    updateButtonStates();
    if (m_delegate) {
        m_delegate->dialPadDidShow();
    }
}

qint64 VQX3DialPadWindowController::edgeMaskForType(int type, qint64 currentMask) {
    switch (type) {
    case NoneType:
    case MainWindowType:
    case ConferenceType:
        return VQX3PopoverPlacement::Below;
    case StagingAreaType:
    case CallStackType:
        return VQX3PopoverPlacement::Above;
    default:
        return currentMask;
    }
}

double VQX3DialPadWindowController::arrowPositionForAnchor(const QRect& anchorFrame, bool atAnchorBounds,
                                                           int padWidth) {
    if (!atAnchorBounds || padWidth <= 0) {
        return 0;
    }
    return QRectF(anchorFrame).center().x() / padWidth;
}

QRect VQX3DialPadWindowController::frameForAnchor(const QRect& anchor, const QSize& size, const QRect& screen,
                                                  qint64 edgeMask, double arrowPosition) {
    using namespace VQX3PopoverPlacement;
    Input input;
    input.anchor = flipped(QRectF(anchor));
    input.limit = screen.isEmpty() ? QRectF() : flipped(QRectF(screen));
    input.content = QSizeF(size);
    input.preferredPosition = arrowPosition;
    input.arrowHeight = 0;
    input.arrowWidth = 0;
    input.edgeMask = edgeMask;
    input.defaultEdge = (edgeMask & Above) && !(edgeMask & Below) ? Above : Below;
    return flipped(place(input).frame).toRect();
}

void VQX3DialPadWindowController::hideDialPad() { hide(); }

void VQX3DialPadWindowController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!m_opened) {
        return;
    }
    m_opened = false;
    setMonitorsInstalled(false);
    VQX3AudioFeatureManager::sharedAudioFeatureManager().removeObserver(this);
    VQX3VideoFeatureManager::sharedVideoFeatureManager().removeObserver(this);
    for (VQX3DialButton* key : std::as_const(m_keys)) {
        key->setHighlighted(false);
    }
    if (m_mode == DTMFMode) {
        m_field->clear(); // tones sent are not kept
    }
    m_mode = NoCallMode;
    // A call bound by a transfer opening is not carried over to the next opening.
    m_boundCallId = 0;
    updateButtonStates();
    if (m_delegate) {
        m_delegate->dialPadDidHide();
    }
}

void VQX3DialPadWindowController::setMonitorsInstalled(bool installed) {
    if (installed == m_monitorsInstalled) {
        return;
    }
    m_monitorsInstalled = installed;
    if (installed) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool VQX3DialPadWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() != this) {
            hideOnOutsidePress(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3DialPadWindowController::hideOnOutsidePress(const QPoint& globalPosition) {
    if (!isVisible() || frameGeometry().contains(globalPosition)) {
        return;
    }
    // A press on the anchor is left to the anchor's own toggle.
    if (m_anchor &&
        QRect(m_anchor->mapToGlobal(m_buttonBounds.topLeft()), m_buttonBounds.size()).contains(globalPosition)) {
        return;
    }
    hideDialPad();
}

// --- Modes ----------------------------------------------------------------------------

void VQX3DialPadWindowController::refreshDialPadState() {
    if (m_mode == NoCallMode || m_mode == DTMFMode) {
        auto manager = VQX3CallSessionManager::current();
        auto active = manager ? manager->findActiveCall() : nullptr;
        const bool tones = manager && (manager->findActiveCallForDTFMTone() || (active && active->isConference()));
        m_mode = tones ? DTMFMode : NoCallMode;
    }
    showBarOfMode();
}

void VQX3DialPadWindowController::showBarOfMode() {
    m_dialingBar->setVisible(m_mode == NoCallMode);
    m_addButton->setVisible(m_mode == AddMode || m_mode == DuringCallMode);
    m_addButton->setText(m_mode == AddMode ? VQX3LocalizedString("VQX3Dialpad.addtosetupbutton.title", "Add to setup")
                                           : VQX3LocalizedString("VQX3Dialpad.addtocallbutton.title", "Add to call"));
    m_addButton->setAccessibleName(m_addButton->text());
    m_transferButton->setVisible(m_mode == TransferMode);
    for (VQX3DialButton* key : std::as_const(m_keys)) {
        key->setSubtitleHidden(false);
    }
    if (isVisible()) {
        adjustSize();
    }
}

void VQX3DialPadWindowController::callStateChanged() {
    if (isVisible()) {
        refreshDialPadState();
        updateButtonStates();
    }
    auto manager = VQX3CallSessionManager::current();
    const bool pending = manager && manager->anyCallInTransition();
    m_userInteractionEnabled = !pending;
    setWindowOpacity(pending ? 0.5 : 1.0);
}

void VQX3DialPadWindowController::callDidEnd() {
    auto manager = VQX3CallSessionManager::current();
    const bool callLeft = manager && manager->findActiveCall();
    if (isVisible() && !callLeft && (m_mode == DTMFMode || m_mode == DuringCallMode || m_mode == TransferMode)) {
        hideDialPad();
    }
    callStateChanged();
}

// --- Text and keys ------------------------------------------------------------------

QString VQX3DialPadWindowController::dialPadText() const { return m_field->text(); }

void VQX3DialPadWindowController::setDialPadText(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (VQX3DialPadHelper::isStringProperForDialPad(QString(c))) {
            digits += c;
        }
    }
    m_field->setText(digits.left(VQX3DialPadHelper::MaximumDialStringLength));
    updateButtonStates();
}

bool VQX3DialPadWindowController::textIsValidAddress() const {
    return VQX3NSString::isValidAddressWithLetters(dialPadText());
}

void VQX3DialPadWindowController::textInserted(const QString& replacement) {
    // Typed or pasted digits are tones while the pad sends them.
    if (!canSendDTMF()) {
        return;
    }
    for (const QChar c : replacement) {
        const int type = VQX3DialPadHelper::buttonTypeForString(QString(c));
        if (VQX3DialPadHelper::isProperDialPadDigit(QString(c)) && type != VQX3DialPadHelper::InvalidButtonType &&
            m_delegate) {
            m_delegate->dialPadDidSelectDialButton(type);
        }
    }
}

void VQX3DialPadWindowController::keyClicked(VQX3DialButton* key) {
    const QDateTime pressedAt = key->pressedAt();
    key->takePressedAt();
    if (!m_userInteractionEnabled) {
        return;
    }
    QString insert = VQX3DialPadHelper::stringForDialButtonType(key->type());
    if (key->type() == VQX3DialPadHelper::ZeroButtonType && pressedAt.isValid() &&
        pressedAt.msecsTo(Clock::current().now()) > LongPressMilliseconds) {
        insert = QStringLiteral("+");
    }
    if (m_delegate && canSendDTMF()) {
        m_delegate->dialPadDidSelectDialButton(key->type());
    }
    // The key's text replaces the selection; the caret goes right after it.
    QString text = dialPadText();
    const int start = m_field->hasSelectedText() ? m_field->selectionStart() : m_field->cursorPosition();
    const int length = m_field->hasSelectedText() ? static_cast<int>(m_field->selectedText().size()) : 0;
    text.replace(start, length, insert);
    if (text.size() > VQX3DialPadHelper::MaximumDialStringLength) {
        return;
    }
    m_field->setText(text);
    m_field->setCursorPosition(start + 1);
    m_field->setFocus();
    updateButtonStates();
}

void VQX3DialPadWindowController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hideDialPad();
        return;
    }
    if (event == m_field->lastOwnKey()) {
        QWidget::keyPressEvent(event); // the field has had it
        return;
    }
    // Keys that reach the window itself (a bar button had the focus) go to the field.
    m_field->setFocus();
    m_field->takeKey(event);
}

void VQX3DialPadWindowController::keyReleaseEvent(QKeyEvent* event) { QWidget::keyReleaseEvent(event); }

void VQX3DialPadWindowController::returnPressed() {
    if (!m_userInteractionEnabled) {
        return;
    }
    switch (m_mode) {
    case NoCallMode:
        audioCall();
        break;
    case AddMode:
    case DuringCallMode:
        addPeerAction();
        break;
    case TransferMode:
        transferCallAction();
        break;
    default:
        break;
    }
}

// --- Buttons ---------------------------------------------------------------------------

void VQX3DialPadWindowController::updateButtonStates() {
    const bool empty = dialPadText().isEmpty();
    const bool valid = textIsValidAddress();
    const bool cached = hasValidCachedEntry();
    m_videoButton->setEnabled(VQX3VideoFeatureManager::videoCallCanBeStarted() && (valid || (empty && cached)));
    m_audioButton->setEnabled(VQX3AudioFeatureManager::audioCallCanBeStarted() && (valid || (empty && cached)));
    m_redialButton->setEnabled(cached);
    m_transferButton->setEnabled(valid);
    m_clearButton->setVisible(!empty);
    m_addButton->setEnabled(!empty);
    // Why a call button is off in the desk-phone and other-phone modes.
    const bool deskPhone = VQX3AudioFeatureManager::isSharedControlEnabled();
    const bool otherPhone = VQX3AudioFeatureManager::isOtherPhoneActivated();
    m_videoButton->setToolTip(deskPhone || otherPhone
                                  ? VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                                        "Video is disabled in the current mode")
                                  : QString());
    m_audioButton->setToolTip(deskPhone && !m_audioButton->isEnabled()
                                  ? VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                                        "Desk phone is not available, switch to computer mode to "
                                                        "enable calling")
                                  : QString());
}

void VQX3DialPadWindowController::audioCall() {
    if (textIsValidAddress()) {
        if (!m_userInteractionEnabled || !m_audioButton->isEnabled() || !m_delegate) {
            return;
        }
        const QString number = dialPadText();
        cacheDialPadTextEntry();
        m_field->clear();
        m_delegate->audioCallWithNumber(number);
        hideDialPad();
    } else if (dialPadText().isEmpty() && hasValidCachedEntry()) {
        redial(); // the first press fills in the last number, the second calls it
    }
}

void VQX3DialPadWindowController::videoCall() {
    if (textIsValidAddress()) {
        if (!m_userInteractionEnabled || !m_videoButton->isEnabled() || !m_delegate) {
            return;
        }
        const QString number = dialPadText();
        cacheDialPadTextEntry();
        m_field->clear();
        m_delegate->videoCallWithNumber(number);
        hideDialPad();
    } else if (dialPadText().isEmpty() && hasValidCachedEntry()) {
        redial();
    }
}

void VQX3DialPadWindowController::redial() {
    if (m_userInteractionEnabled && hasValidCachedEntry()) {
        recallLastDialpadEntry();
        updateButtonStates();
    }
}

void VQX3DialPadWindowController::addPeerAction() {
    if (!m_userInteractionEnabled || dialPadText().isEmpty() || !m_delegate) {
        return;
    }
    const QString number = dialPadText();
    const qint64 callId = m_boundCallId;
    m_field->clear();
    if (m_mode == AddMode) {
        // The setup strip takes several numbers in a row: its pad stays open.
        m_delegate->addPeer(number);
        return;
    }
    if (m_mode != DuringCallMode && m_mode != TransferMode) {
        return;
    }
    m_boundCallId = 0;
    if (callId != 0) {
        m_delegate->addPeerToCallWithId(number, callId);
    } else {
        m_delegate->addPeer(number);
    }
    hideDialPad();
}

void VQX3DialPadWindowController::transferCallAction() {
    if (!m_userInteractionEnabled || m_mode != TransferMode || !textIsValidAddress() || !m_delegate) {
        return;
    }
    const QString number = dialPadText();
    const qint64 callId = m_boundCallId;
    m_field->clear();
    hideDialPad();
    m_delegate->transferCallWithNumberToCallWithId(number, callId);
}

void VQX3DialPadWindowController::clearTextField() {
    m_field->clear();
    m_field->setFocus();
    updateButtonStates();
}

// --- History ---------------------------------------------------------------------------

void VQX3DialPadWindowController::clearDialPadHistory() {
    m_history.clear();
    for (const int type : {MainWindowType, StagingAreaType, CallStackType}) {
        m_history.insert(type, QString());
    }
}

void VQX3DialPadWindowController::cacheDialPadTextEntry() {
    if (!dialPadText().isEmpty()) {
        m_history.insert(m_type, dialPadText());
    }
}

void VQX3DialPadWindowController::recallLastDialpadEntry() {
    m_field->setText(m_history.value(m_type));
    m_field->end(false);
}

bool VQX3DialPadWindowController::hasValidCachedEntry() const {
    const auto entry = m_history.constFind(m_type);
    return entry != m_history.constEnd() && VQX3NSString::isValidAddressWithLetters(*entry);
}

VQX3DialButton* VQX3DialPadWindowController::keyButton(int buttonType) const {
    return buttonType >= 0 && buttonType < m_keys.size() ? m_keys.at(buttonType) : nullptr;
}
