#include "VQX3DialPadView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverTracking.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <functional>
#include <utility>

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
        if (!VQX3DialPadView::acceptsReplacement(replacement)) {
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

QColor themeColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// The title of the top bar sits right of its 16-point picture.
constexpr int TopBarImageSide = 16;
constexpr int TopBarSpacing = 6;
constexpr int TopBarOneLineHeight = 17;
constexpr int BarHeight = 30;
constexpr int EmptyBarHeight = 10;

// The custom tooltip of a dialing-bar button: shown for the button after the usual
// delay while the pointer is over it (enabled or not) and its condition holds.
class ConditionalTooltip final : public QObject {
public:
    ConditionalTooltip(QWidget* button, const QString& text, std::function<bool()> condition) : QObject(button) {
        m_tooltip.setText(text);
        m_tooltip.setConditionBlock(std::move(condition));
        button->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter:
            m_tooltip.showFor(static_cast<QWidget*>(watched));
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            m_tooltip.cancel();
            break;
        default:
            break;
        }
        return false;
    }

private:
    VQX3HoverTooltip m_tooltip;
};

} // namespace

// The number field: it keeps the focus while the pad is shown, takes the keys typed into
// the pad and tells the pad what each accepted change inserted, through the hooks it is
// given.
class VQX3DialPadTextField : public QLineEdit {
public:
    struct Hooks {
        std::function<void()> textChanged;
        std::function<void(const QString& replacement)> textInserted;
        std::function<void(QKeyEvent*)> keyDown;
        std::function<void(QKeyEvent*)> keyUp;
    };

    VQX3DialPadTextField(QWidget* parent, Hooks hooks)
        : QLineEdit(parent), m_hooks(std::move(hooks)), m_validator(new VQX3DialPadValidator(this)) {
        setValidator(m_validator);
        connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_validator->setAccepted(text);
            m_hooks.textChanged();
        });
        connect(this, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_hooks.textInserted(m_validator->replacementFor(text)); });
    }
    void takeKey(QKeyEvent* event) {
        m_hooks.keyDown(event);
        QLineEdit::keyPressEvent(event);
    }
    // The key the field itself took last: when it leaves it (Return, Escape), the key
    // goes on to the view, which must not hand it back.
    const QKeyEvent* lastOwnKey() const { return m_lastOwnKey; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        m_lastOwnKey = event;
        m_hooks.keyDown(event);
        QLineEdit::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        m_hooks.keyUp(event);
        QLineEdit::keyReleaseEvent(event);
        event->accept(); // the view has seen it
    }

private:
    Hooks m_hooks;
    VQX3DialPadValidator* m_validator;
    const QKeyEvent* m_lastOwnKey = nullptr;
};

// --- Top bar ---------------------------------------------------------------------------

VQX3DialPadTopBarView::VQX3DialPadTopBarView(QWidget* parent) : VQX3HoverView(parent) {
    setObjectName(VQX3AutomationDialPadTopBarViewIdentifier);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    setHoverBeginAction([this](VQX3HoverView*) { onHoverBegin(); });
    setHoverEndAction([this](VQX3HoverView*) { onHoverEnd(); });
    // The mouse's press; screen readers and the keyboard press it as well.
    setPressAction([this](VQX3HoverView*) {
        if (isEnabled() && m_delegate) {
            m_delegate->VQX3DialPadTopBarViewWasClicked();
        }
    });
}

void VQX3DialPadTopBarView::onHoverBegin() {
    m_hovered = true;
    update();
}

void VQX3DialPadTopBarView::onHoverEnd() {
    m_hovered = false;
    update();
}

void VQX3DialPadTopBarView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        performPress();
        return;
    }
    VQX3HoverView::mousePressEvent(event);
}

void VQX3DialPadTopBarView::focusInEvent(QFocusEvent* event) {
    VQX3HoverView::focusInEvent(event);
    update();
}

void VQX3DialPadTopBarView::focusOutEvent(QFocusEvent* event) {
    VQX3HoverView::focusOutEvent(event);
    update();
}

void VQX3DialPadTopBarView::setTitle(const QString& title) {
    m_title = title.isNull() ? QString(QLatin1String("")) : title;
    setAccessibleName(m_title);
    updateGeometry();
    update();
}

void VQX3DialPadTopBarView::setColors(const QColor& regular, const QColor& hovered, const QColor& disabled) {
    m_regularColor = regular;
    m_hoveredColor = hovered;
    m_disabledColor = disabled;
    update();
}

void VQX3DialPadTopBarView::setImages(const QImage& regular, const QImage& hovered, const QImage& disabled) {
    m_regularImage = regular;
    m_hoveredImage = hovered;
    m_disabledImage = disabled;
    update();
}

QImage VQX3DialPadTopBarView::shownImage() const {
    if (!isEnabled()) {
        return m_disabledImage;
    }
    return m_hovered ? m_hoveredImage : m_regularImage;
}

QColor VQX3DialPadTopBarView::shownColor() const {
    if (!isEnabled()) {
        return m_disabledColor;
    }
    return m_hovered || hasFocus() ? m_hoveredColor : m_regularColor;
}

int VQX3DialPadTopBarView::titleWidth() const {
    const int available = width() > 0 ? width() : VQX3DialPadView::Width - 14;
    return std::max(1, available - TopBarImageSide - TopBarSpacing);
}

int VQX3DialPadTopBarView::requiredExtraHeight() const {
    QTextLayout layout(m_title, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(titleWidth());
        height += line.height();
    }
    layout.endLayout();
    const int needed = int(std::ceil(height));
    return needed > TopBarOneLineHeight ? needed - TopBarOneLineHeight : 0;
}

QSize VQX3DialPadTopBarView::sizeHint() const {
    return {VQX3DialPadView::Width - 14, BarHeight + requiredExtraHeight()};
}

void VQX3DialPadTopBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage image = shownImage();
    const QRect imageRect(0, (height() - TopBarImageSide) / 2, TopBarImageSide, TopBarImageSide);
    if (!image.isNull()) {
        painter.drawImage(imageRect, image);
    }
    painter.setPen(shownColor());
    painter.setFont(font());
    const QRect titleRect(TopBarImageSide + TopBarSpacing, 0, titleWidth(), height());
    painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_title);
}

void VQX3DialPadTopBarView::changeEvent(QEvent* event) {
    VQX3HoverView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) {
        update();
    }
}

// --- The view --------------------------------------------------------------------------

bool VQX3DialPadView::acceptsReplacement(const QString& replacement) {
    return VQX3DialPadHelper::isStringProperForDialPad(replacement);
}

VQX3DialPadView::VQX3DialPadView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                 std::shared_ptr<VQX3VideoFeatureManager> videoGates, VQX3DialPadViewDelegate* delegate,
                                 QWidget* parent)
    : VQX3View(parent), m_delegate(delegate), m_audioGates(std::move(audioGates)), m_videoGates(std::move(videoGates)) {
    Q_ASSERT(m_audioGates && m_videoGates);
    setObjectName(VQX3AutomationDialPadViewIdentifier);
    setAcceptDrops(true); // contacts dropped on it give their numbers
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, themeColor("VQX3BlueGray"));
    setPalette(colours);
    setFixedWidth(Width);
    setMinimumHeight(MinimumHeight);
    setMaximumHeight(MaximumHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(0);

    // The number field with its clear button.
    auto* input = new VQX3DialPadInputView(this);
    auto* inputRow = static_cast<QHBoxLayout*>(input->layout());
    m_field = new VQX3DialPadTextField(
        this, {[this] { updateButtonStates(); }, [this](const QString& replacement) { textInserted(replacement); },
               [this](QKeyEvent* event) { keyDown(event); }, [this](QKeyEvent* event) { keyUp(event); }});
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
    connect(m_clearButton, &QToolButton::clicked, this, &VQX3DialPadView::clearTextField);

    // The bar between the field and the keys holds the current mode's content.
    m_buttonBarContainer = new QWidget(this);
    auto* bar = new QHBoxLayout(m_buttonBarContainer);
    bar->setContentsMargins(0, 0, 0, 0);
    m_dialingBar = new VQX3DialingBar(m_buttonBarContainer);
    m_dialingBar->setDelegate(this);
    // Why the video and audio buttons are off in the desk-phone and other-phone modes;
    // the conditions hold the view weakly.
    const QPointer<VQX3DialPadView> weakView = this;
    new ConditionalTooltip(m_dialingBar->videoCallButton(),
                           VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                               "Video is disabled in the current mode"),
                           [weakView] {
                               return weakView && weakView->m_delegate &&
                                      (weakView->m_delegate->isSharedControlEnabled() ||
                                       weakView->m_delegate->isOtherPhoneActivated());
                           });
    new ConditionalTooltip(m_dialingBar->audioCallButton(),
                           VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                               "Desk phone is not available, switch to computer mode to "
                                               "enable calling"),
                           [weakView] {
                               return weakView && weakView->m_delegate &&
                                      weakView->m_delegate->isSharedControlEnabled() &&
                                      !weakView->m_delegate->isSharedControlConnectedToEndpoint();
                           });
    m_duringCallDialingBar = VQX3DialingBar::makeBarButton(
        m_buttonBarContainer, VQX3AutomationDialPadAddButtonIdentifier,
        VQX3LocalizedString("VQX3Dialpad.addtocallbutton.title", "Add to call"), QStringLiteral("add_peer_call"));
    m_duringTransferDailingBar = VQX3DialingBar::makeBarButton(
        m_buttonBarContainer, VQX3AutomationDialPadTransferButtonIdentifier,
        VQX3LocalizedString("VQX3Dialpad.transferCall.title", "Transfer"), QStringLiteral("transfer_call"));
    m_duringCallDialingBar->setEnabled(false);
    m_topBarView = new VQX3DialPadTopBarView(m_buttonBarContainer);
    m_topBarView->setDelegate(this);
    // The dialing bar and the top bar fill the bar; "Add to call" and "Transfer" keep
    // their own width, centred, from the bar's top to its bottom.
    for (QWidget* content : {static_cast<QWidget*>(m_dialingBar), static_cast<QWidget*>(m_topBarView)}) {
        content->hide();
        bar->addWidget(content, 1);
    }
    for (QPushButton* plain : {m_duringCallDialingBar, m_duringTransferDailingBar}) {
        plain->hide();
        plain->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        bar->addWidget(plain, 0, Qt::AlignHCenter);
    }
    column->addWidget(m_buttonBarContainer);
    connect(m_duringCallDialingBar, &QPushButton::clicked, this, &VQX3DialPadView::addPeerAction);
    connect(m_duringTransferDailingBar, &QPushButton::clicked, this, &VQX3DialPadView::transferCallAction);

    // The plain buttons' titles: the theme's button blue, orange under the pointer, grey
    // while disabled.
    for (QPushButton* plain : {m_duringCallDialingBar, m_duringTransferDailingBar}) {
        VQX3DialingBar::setTitleColors(plain, themeColor("VQX3DialPadViewHoverButtonTextColor"),
                                       themeColor("VQX3MidOrange"), themeColor("VQX3MidGray"));
    }

    // The keys, one in each slot of the grid: 1 2 3, 4 5 6, 7 8 9, * 0 #.
    m_dialPadGrid = new VQX3DialPadGrid(this);
    const auto placeholders = m_dialPadGrid->buttonPlaceholders();
    for (int type = 0; type < 12; ++type) {
        auto* key = new VQX3DialButton(type, placeholders.value(type));
        placeholders.value(type)->layout()->addWidget(key);
        connect(key, &QPushButton::clicked, this, [this, key] { dialButtonClicked(key); });
        m_gridButtons << key;
    }
    column->addWidget(m_dialPadGrid);
    setFocusProxy(m_field);

    // A veil over the whole pad, seen only while contacts are dragged over it.
    m_dropOverlay = VQX3OverlayView::addOverlayToView(this);
    m_dropOverlay->setObjectName(VQX3AutomationDialPadDropOverlayIdentifier);
    m_dropOverlay->setAlphaValue(0.0);
    observeCallGates(true);
}

void VQX3DialPadView::paintEvent(QPaintEvent* event) {
    VQX3View::paintEvent(event);
    QPainter painter(this);
    painter.setPen(themeColor("VQX3MidGray"));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

VQX3DialPadView::~VQX3DialPadView() {
    removeKeyMonitor();
    m_audioGates->removeObserver(this);
    m_videoGates->removeObserver(this);
}

QLineEdit* VQX3DialPadView::dialPadTextView() const { return m_field; }

QString VQX3DialPadView::text() const { return m_field->text(); }

void VQX3DialPadView::setText(const QString& text) {
    m_field->setText(text);
    m_field->end(false);
}

// --- Displays --------------------------------------------------------------------------

void VQX3DialPadView::showInBar(QWidget* content, int height) {
    for (QWidget* each : {static_cast<QWidget*>(m_dialingBar), static_cast<QWidget*>(m_duringCallDialingBar),
                          static_cast<QWidget*>(m_duringTransferDailingBar), static_cast<QWidget*>(m_topBarView)}) {
        each->setVisible(each == content);
    }
    m_buttonBarContainer->setFixedHeight(height);
    updateGeometry();
}

void VQX3DialPadView::setDisplayWhenNoCall() {
    hideSubtitles(false);
    showInBar(m_dialingBar, BarHeight);
}

void VQX3DialPadView::setDisplayDuringDTMF() { showInBar(nullptr, EmptyBarHeight); }

void VQX3DialPadView::setDisplayDuringSetup() {
    hideSubtitles(false);
    m_topBarView->setTitle(VQX3LocalizedString("VQX3Dialpad.addtosetupbutton.title", "Add to setup"));
    m_topBarView->setColors(themeColor("VQX3DialPadViewHoverButtonTextColor"), themeColor("VQX3MidOrange"),
                            themeColor("VQX3MidGray"));
    m_topBarView->setImages(VQX3ToolkitImages::imageNamed(QStringLiteral("add_peer_call_icon")),
                            VQX3ToolkitImages::imageNamed(QStringLiteral("add_peer_call_hover_icon")),
                            VQX3ToolkitImages::imageNamed(QStringLiteral("add_peer_call_disabled_icon")));
    showInBar(m_topBarView, BarHeight + m_topBarView->requiredExtraHeight());
}

void VQX3DialPadView::setDisplayDuringCall() {
    hideSubtitles(false);
    m_duringCallDialingBar->setText(VQX3LocalizedString("VQX3Dialpad.addtocallbutton.title", "Add to call"));
    m_duringCallDialingBar->setAccessibleName(m_duringCallDialingBar->text());
    showInBar(m_duringCallDialingBar, BarHeight);
}

void VQX3DialPadView::setDisplayTransferMode() {
    hideSubtitles(false);
    m_duringTransferDailingBar->setText(VQX3LocalizedString("VQX3Dialpad.transferCall.title", "Transfer"));
    m_duringTransferDailingBar->setAccessibleName(m_duringTransferDailingBar->text());
    showInBar(m_duringTransferDailingBar, BarHeight);
}

void VQX3DialPadView::hideSubtitles(bool hidden) {
    for (VQX3DialButton* key : std::as_const(m_gridButtons)) {
        key->setSubtitleHidden(hidden);
    }
}

// --- Keys typed ------------------------------------------------------------------------

void VQX3DialPadView::addKeyMonitor() { m_keyMonitorInstalled = true; }

void VQX3DialPadView::removeKeyMonitor() {
    m_keyMonitorInstalled = false;
    m_returnDown = false;
    removeAllHighlights();
}

void VQX3DialPadView::observeCallGates(bool observe) {
    if (!observe) {
        m_audioGates->removeObserver(this);
        m_videoGates->removeObserver(this);
        return;
    }
    QPointer<VQX3DialPadView> guard(this);
    m_videoGates->addObserver(
        this,
        [guard](const Notification&) {
            if (guard) {
                guard->updateVideoButtonState();
            }
        },
        VQX3NotificationVideoCallCanBeStarted);
    m_audioGates->addObserver(
        this,
        [guard](const Notification&) {
            if (guard) {
                guard->updateAudioButtonState();
            }
        },
        VQX3NotificationAudioCallCanBeStarted);
}

void VQX3DialPadView::removeAllHighlights() {
    for (int type = 0; type < 12; ++type) {
        m_dialPadGrid->removeHighlightFromButton(type);
    }
}

namespace {
bool isReturnOrEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
} // namespace

void VQX3DialPadView::keyDown(QKeyEvent* event) {
    if (isReturnOrEnterKey(event) && !event->isAutoRepeat()) {
        m_returnDown = true;
    }
    if (m_keyMonitorInstalled && !event->isAutoRepeat() && VQX3DialPadHelper::isProperDialPadDigit(event->text())) {
        m_dialPadGrid->highlightButton(VQX3DialPadHelper::buttonTypeForString(event->text()));
    }
}

void VQX3DialPadView::keyUp(QKeyEvent* event) {
    if (event->isAutoRepeat()) {
        return;
    }
    if (VQX3DialPadHelper::isProperDialPadDigit(event->text())) {
        m_dialPadGrid->removeHighlightFromButton(VQX3DialPadHelper::buttonTypeForString(event->text()));
    }
    // Return acts when it is let go, and only when it went down in the pad (a button that
    // took its key-down has acted on it already).
    if (isReturnOrEnterKey(event) && std::exchange(m_returnDown, false)) {
        returnReleased();
    }
}

bool VQX3DialPadView::takeKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event == m_field->lastOwnKey()) {
        return false; // the field has had it, or it is the window's (Escape closes the pad)
    }
    m_field->setFocus();
    m_field->takeKey(event);
    return true;
}

void VQX3DialPadView::takeKeyRelease(QKeyEvent* event) { keyUp(event); }

void VQX3DialPadView::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the view itself (a bar button had the focus) go to the field.
    if (!takeKey(event)) {
        event->ignore();
    }
}

void VQX3DialPadView::keyReleaseEvent(QKeyEvent* event) {
    keyUp(event);
    event->accept();
}

void VQX3DialPadView::returnReleased() {
    if (!m_keyMonitorInstalled || !m_delegate) {
        return;
    }
    // Return calls while dialling and adds during a call; it does nothing in the other
    // modes.
    if (m_delegate->canMakeAudioCall()) {
        audioCall();
    } else if (m_delegate->canAddToCall()) {
        addPeerAction();
    }
}

void VQX3DialPadView::textInserted(const QString& replacement) {
    // Typed or pasted digits are tones while the pad sends them.
    if (!m_delegate || !m_delegate->canSendDTMF()) {
        return;
    }
    for (const QChar c : replacement) {
        const int type = VQX3DialPadHelper::buttonTypeForString(QString(c));
        if (VQX3DialPadHelper::isProperDialPadDigit(QString(c)) && type != VQX3DialPadHelper::InvalidButtonType) {
            m_delegate->dialPadDidSelectDialButton(type);
        }
    }
}

// --- Key clicks ------------------------------------------------------------------------

void VQX3DialPadView::dialButtonClicked(VQX3DialButton* key) {
    const QDateTime pressedAt = key->pressedAt();
    key->takePressedAt();
    if (!userInteractionEnabled()) {
        return;
    }
    QString insert = VQX3DialPadHelper::stringForDialButtonType(key->type());
    if (key->type() == VQX3DialPadHelper::ZeroButtonType && pressedAt.isValid() &&
        pressedAt.msecsTo(Clock::current().now()) > LongPressMilliseconds) {
        insert = QStringLiteral("+");
    }
    // The one that runs the pad decides whether the key sends a tone.
    if (m_delegate) {
        m_delegate->dialPadDidSelectDialButton(key->type());
    }
    // The key's text replaces the selection; the caret goes right after it.
    QString text = this->text();
    const int start = m_field->hasSelectedText() ? m_field->selectionStart() : m_field->cursorPosition();
    const int length = m_field->hasSelectedText() ? static_cast<int>(m_field->selectedText().size()) : 0;
    text.replace(start, length, insert);
    m_field->setText(text);
    m_field->setCursorPosition(start + 1);
    m_field->setFocus();
    updateButtonStates();
}

// --- Buttons ---------------------------------------------------------------------------

bool VQX3DialPadView::textIsValidAddress() const { return VQX3NSString::isValidAddressWithLetters(text()); }

bool VQX3DialPadView::hasValidCachedEntry() const {
    return m_windowController && m_windowController->hasValidCachedEntry();
}

void VQX3DialPadView::updateVideoButtonState() {
    const bool callable = textIsValidAddress() || (text().isEmpty() && hasValidCachedEntry());
    QPushButton* video = m_dialingBar->videoCallButton();
    video->setEnabled(m_videoGates->videoCallCanBeStarted() && callable);
}

void VQX3DialPadView::updateAudioButtonState() {
    const bool callable = textIsValidAddress() || (text().isEmpty() && hasValidCachedEntry());
    QPushButton* audio = m_dialingBar->audioCallButton();
    audio->setEnabled(m_audioGates->audioCallCanBeStarted() && callable);
}

void VQX3DialPadView::updateRedialButtonState() { m_dialingBar->redialCallButton()->setEnabled(hasValidCachedEntry()); }

void VQX3DialPadView::updateTransferButtonState() { m_duringTransferDailingBar->setEnabled(textIsValidAddress()); }

void VQX3DialPadView::updateButtonStates() {
    updateVideoButtonState();
    updateAudioButtonState();
    updateRedialButtonState();
    updateTransferButtonState();
    const bool empty = text().isEmpty();
    m_clearButton->setVisible(!empty);
    m_duringCallDialingBar->setEnabled(!empty);
    m_topBarView->setEnabled(!empty);
}

void VQX3DialPadView::audioCall() { placeCall(false); }

void VQX3DialPadView::videoCall() { placeCall(true); }

void VQX3DialPadView::placeCall(bool withVideo) {
    if (textIsValidAddress()) {
        QPushButton* button = withVideo ? m_dialingBar->videoCallButton() : m_dialingBar->audioCallButton();
        if (!userInteractionEnabled() || !button->isEnabled() || !m_delegate) {
            return;
        }
        if (withVideo) {
            m_delegate->videoCall();
        } else {
            m_delegate->audioCall();
        }
        if (m_windowController) {
            m_windowController->cacheDialPadTextEntry();
        }
        m_dialingBar->redialCallButton()->setEnabled(true);
        m_field->clear();
        if (m_windowController) {
            m_windowController->hideDialPad();
        }
    } else if (text().isEmpty() && hasValidCachedEntry()) {
        redial(); // the first press fills in the last number, the second calls it
    }
}

void VQX3DialPadView::redial() {
    if (userInteractionEnabled() && m_dialingBar->redialCallButton()->isEnabled() && m_windowController) {
        m_windowController->recallLastDialpadEntry();
        updateButtonStates();
    }
}

void VQX3DialPadView::addPeerAction() {
    // "Add to call" during a call, the top bar in the setup of a call.
    const bool setup = m_topBarView->isVisibleTo(this);
    const bool enabled = setup ? m_topBarView->isEnabled()
                               : m_duringCallDialingBar->isVisibleTo(this) && m_duringCallDialingBar->isEnabled();
    if (!userInteractionEnabled() || !enabled || text().isEmpty() || !m_delegate) {
        return;
    }
    const QString number = text();
    m_delegate->addPeer(number);
    if (m_windowController) {
        m_windowController->hideDialPad();
    }
    m_dialingBar->redialCallButton()->setEnabled(true);
    m_field->clear();
    m_clearButton->hide();
}

void VQX3DialPadView::transferCallAction() {
    if (!userInteractionEnabled() || !m_duringTransferDailingBar->isEnabled() || text().isEmpty() || !m_delegate) {
        return;
    }
    m_delegate->transferCall(text());
    m_field->clear();
    if (m_windowController) {
        m_windowController->hideDialPad();
    }
    m_dialingBar->redialCallButton()->setEnabled(true);
    m_duringTransferDailingBar->hide(); // taken out of the bar until a display puts it back
}

void VQX3DialPadView::clearTextField() {
    m_field->clear();
    m_field->setFocus();
    m_clearButton->hide();
    updateButtonStates();
}
