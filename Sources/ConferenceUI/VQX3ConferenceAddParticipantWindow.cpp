#include "VQX3ConferenceAddParticipantWindow.h"

#include "Sources/MainWindow/VQX3MainWindowSession.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "VQX3ConferenceAddParticipantWindowDialButton.h"

#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialingBar.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

namespace {

class ComboDelegate : public VQX3EditableComboBoxViewControllerDelegate {
public:
    explicit ComboDelegate(VQX3EditableComboBoxViewControllerDelegate* owner) : m_owner(owner) {}
    void editableComboBoxViewControllerDidFinishEditing(VQX3EditableComboBoxViewController* c) override {
        m_owner->editableComboBoxViewControllerDidFinishEditing(c);
    }
    void editableComboBoxViewControllerDidChangeText(VQX3EditableComboBoxViewController* c) override {
        m_owner->editableComboBoxViewControllerDidChangeText(c);
    }

private:
    VQX3EditableComboBoxViewControllerDelegate* m_owner;
};

// A translucent cover painted over a control.
class Veil : public QWidget {
public:
    Veil(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), 15, 15);
    }

private:
    QColor m_color;
};

// A filled panel with an optional border and rounded corners.
class Panel : public QWidget {
public:
    Panel(const QColor& fill, const QColor& border, double borderWidth, double radius, QWidget* parent)
        : QWidget(parent), m_fill(fill), m_border(border), m_borderWidth(borderWidth), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double inset = m_borderWidth / 2;
        const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(area, m_radius, m_radius);
    }

private:
    QColor m_fill;
    QColor m_border;
    double m_borderWidth;
    double m_radius;
};

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3Helvetica"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorForKeyPath(QStringLiteral("VQX3White")));
    label->setPalette(palette);
    return label;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

VQX3ConferenceAddParticipantWindow::Look VQX3ConferenceAddParticipantWindow::conferenceLook() {
    Look look;
    look.title = VQX3LocalizedString("VQX3ConferenceAddParticipantViewTitle", "Add a new participant");
    look.buttonTitle = VQX3LocalizedString("VQX3ConferenceAddParticipantViewAddToMeetingButtonTitle", "Add to Meeting");
    look.withDialPad = true;
    look.background = withAlpha(colorForKeyPath(QStringLiteral("VQX3NavyBlack")), 0.7);
    look.border = colorForKeyPath(QStringLiteral("VQX3MidGray"));
    look.cornerRadius = 10;
    look.topBar = withAlpha(colorForKeyPath(QStringLiteral("VQX3NavyBlack")), 0.7);
    look.panel = colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    look.titleColor = colorForKeyPath(QStringLiteral("VQX3White"));
    look.titleFont = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                    QStringLiteral("VQX3MainWindowTitleFontSize"));
    look.disabledVeil = withAlpha(colorForKeyPath(QStringLiteral("VQX3Black")), 0.5);
    return look;
}

VQX3ConferenceAddParticipantWindow::VQX3ConferenceAddParticipantWindow(
    std::shared_ptr<VQX3MainWindowSession> session, const std::shared_ptr<VQX3CallSession>& callSession,
    QWidget* parent)
    : VQX3ConferenceAddParticipantWindow(std::move(session), callSession, parent, conferenceLook()) {}

VQX3ConferenceAddParticipantWindow::VQX3ConferenceAddParticipantWindow(
    std::shared_ptr<VQX3MainWindowSession> session, const std::shared_ptr<VQX3CallSession>& callSession,
    QWidget* parent, const Look& look)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_callSession(callSession), m_session(std::move(session)),
      m_look(look) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationConferenceAddParticipantWindowIdentifier);
    setAccessibleName(look.title);
    // A window without a frame: the grip in its bottom corner makes it taller.
    setMinimumSize(WindowWidth, WindowHeight);
    setMaximumSize(WindowWidth, MaximumWindowHeight);
    resize(WindowWidth, WindowHeight);
    if (look.background.alphaF() < 1.0) {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 10);
    column->setSpacing(0);
    buildTitleBar(column);
    // The panel of the fields, 54 points below the top.
    column->addSpacing(54 - 1 - TopBarHeight);
    auto* panel = new Panel(look.panel, colorForKeyPath(QStringLiteral("VQX3MidGray")), 0.5, 0, this);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 10, 0, 12);
    panelColumn->setSpacing(10);
    buildAddressRow(panelColumn);
    m_body = new QVBoxLayout;
    panelColumn->addLayout(m_body, 1);
    if (look.withDialPad) {
        addDialPad();
    }
    buildAddButton(panelColumn);
    auto* panelRow = new QHBoxLayout;
    panelRow->setContentsMargins(look.withDialPad ? 10 : 0, 0, look.withDialPad ? 10 : 0, 0);
    panelRow->addWidget(panel);
    column->addLayout(panelRow, 1);
    setAddToMeetingButtonEnabled(false);
    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->setObjectName(VQX3AutomationConferenceAddParticipantResizeGripIdentifier);
    m_sizeGrip->setAccessibleName(VQX3LocalizedString("VQX3ConferenceAddParticipantViewResizeGrip", "Resize window"));
}

void VQX3ConferenceAddParticipantWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_sizeGrip) {
        const QSize grip = m_sizeGrip->sizeHint();
        m_sizeGrip->setGeometry(QRect(QPoint(width() - grip.width(), height() - grip.height()), grip));
        m_sizeGrip->raise();
    }
}

// The close button 5 points from the top left and the window's title, on the top bar.
void VQX3ConferenceAddParticipantWindow::buildTitleBar(QVBoxLayout* column) {
    auto* bar = new Panel(m_look.topBar, QColor(), 0, 0, this);
    bar->setFixedHeight(TopBarHeight);
    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(5, 0, 5, 0);
    auto* close = new QPushButton(QStringLiteral("\u2715"), bar);
    close->setObjectName(VQX3AutomationConferenceAddParticipantCloseButtonIdentifier);
    close->setAccessibleName(VQX3LocalizedString("VQX3ConferenceAddParticipantViewCloseButton", "Close"));
    close->setFlat(true);
    {
        QPalette palette = close->palette();
        palette.setColor(QPalette::ButtonText, colorForKeyPath(QStringLiteral("VQX3White")));
        close->setPalette(palette);
    }
    close->setFixedSize(22, 22);
    connect(close, &QPushButton::clicked, this, [this] { hide(); });
    top->addWidget(close, 0, Qt::AlignTop);
    m_titleLabel = new QLabel(m_look.title, bar);
    m_titleLabel->setObjectName(VQX3AutomationConferenceAddParticipantViewTitleIdentifier);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(m_look.titleFont);
    QPalette palette = m_titleLabel->palette();
    palette.setColor(QPalette::WindowText, m_look.titleColor);
    m_titleLabel->setPalette(palette);
    top->addWidget(m_titleLabel, 1);
    top->addSpacing(22);
    top->setContentsMargins(5, 5, 5, 0);
    column->addWidget(bar);
}

// The address box with its caption, and the help text beside it when the dial pad shows.
void VQX3ConferenceAddParticipantWindow::buildAddressRow(QVBoxLayout* column) {
    auto* numberLabel = plainLabel(
        VQX3LocalizedString("VQX3ConferenceAddParticipantViewNumberOrAddressTitle", "Enter a Number or Address"), this);
    auto* addressRow = new QHBoxLayout;
    addressRow->setContentsMargins(10, 0, 10, 0);
    addressRow->setSpacing(10);
    m_combo = std::make_shared<VQX3EditableComboBoxViewController>(true, this);
    m_combo->setMenuYOffset(23);
    m_combo->setMenuXOffset(10);
    m_combo->setMenuAditionalWidth(15);
    m_combo->setPlaceholderString(
        VQX3LocalizedString("VQX3ConferenceAddParticipantViewNumberOrAddressPlaceholder", "Number or Address"));
    m_comboDelegate = std::make_shared<ComboDelegate>(this);
    m_combo->setDelegate(m_comboDelegate);
    m_combo->setComboboxEnabled(true);
    auto* field = m_combo->editableComboBoxView();
    field->setObjectName(VQX3AutomationConferenceAddParticipantAddressFieldIdentifier);
    field->inputTextField()->setObjectName(VQX3AutomationConferenceAddParticipantAddressInputIdentifier);
    field->inputTextField()->setAccessibleName(
        VQX3LocalizedString("VQX3ConferenceAddParticipantViewNumberOrAddressPlaceholder", "Number or Address"));
    // The white rounded box the address is typed in: the field fills it, 5 points in across.
    auto* box = new Panel(colorForKeyPath(QStringLiteral("VQX3White")), colorForKeyPath(QStringLiteral("VQX3MidGray")),
                          1, 5, this);
    box->setFixedSize(244, 30);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(5, 0, 5, 0);
    field->setParent(box);
    boxRow->addWidget(field);
    addressRow->addWidget(box, 0, Qt::AlignTop);
    if (m_look.withDialPad) {
        auto* captionRow = new QHBoxLayout;
        captionRow->setContentsMargins(10, 0, 10, 0);
        captionRow->addWidget(numberLabel);
        column->addLayout(captionRow);
        numberLabel->setBuddy(field->inputTextField());
        auto* description = plainLabel(VQX3LocalizedString("VQX3ConferenceAddParticipantViewSearchDescriptionTitle",
                                                           "Enter a phone number / E.164, IP address, or SIP address"),
                                       this);
        description->setWordWrap(true);
        addressRow->addWidget(description, 1);
    } else {
        // Collapsed to no height, and no help text.
        numberLabel->hide();
        addressRow->addStretch(1);
    }
    column->addLayout(addressRow);
}

void VQX3ConferenceAddParticipantWindow::buildAddButton(QVBoxLayout* column) {
    m_addButton = new VQX3HoverButton(this);
    m_addButton->setObjectName(VQX3AutomationConferenceAddParticipantAddButtonIdentifier);
    m_addButton->setButtonTitle(m_look.buttonTitle);
    m_addButton->setFixedSize(207, 32);
    m_addButton->setNormalBackgroundColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_addButton->setHoverBackgroundColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_addButton->setDisabledBackgroundColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_addButton->setNormalTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_addButton->setHoverTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_addButton->setLayerCornerRadius(15);
    m_addButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { addDialOutNumberToConference(); });
    column->addWidget(m_addButton, 0, Qt::AlignHCenter);
    // The disabled look: a veil over the button that lets clicks through.
    m_disabledIndicator = new Veil(m_look.disabledVeil, m_addButton);
    m_disabledIndicator->setGeometry(0, 0, 207, 32);
}

VQX3ConferenceAddParticipantWindow::~VQX3ConferenceAddParticipantWindow() = default;

void VQX3ConferenceAddParticipantWindow::addDialPad() {
    auto* pad = new VQX3DialPadGrid(this);
    pad->setObjectName(VQX3AutomationConferenceAddParticipantDialPadIdentifier);
    pad->setFixedSize(210, 180);
    pad->setHiddenHorizontalTopLine(true);
    const auto placeholders = pad->buttonPlaceholders();
    for (int type = 0; type < 12; ++type) {
        QWidget* slot = placeholders.value(type);
        auto* key = new VQX3ConferenceAddParticipantWindowDialButton(type, slot);
        key->setObjectName(VQX3AutomationConferenceAddParticipantDialButtonIdentifier + QString::number(type));
        slot->layout()->addWidget(key);
        connect(key, &QPushButton::clicked, this, [this, key] { dialButtonClicked(key); });
        m_gridButtons << key;
    }
    m_body->addWidget(pad, 0, Qt::AlignHCenter | Qt::AlignTop);
}

QRect VQX3ConferenceAddParticipantWindow::frameCentredOn(const QRect& rect) {
    return QRect(rect.x() + rect.width() / 2 - WindowWidth / 2, rect.y() + rect.height() / 2 - WindowHeight / 2,
                 WindowWidth, WindowHeight);
}

void VQX3ConferenceAddParticipantWindow::setWindowFrameWithRect(const QRect& rect) {
    setGeometry(frameCentredOn(rect));
    m_combo->setDataArray(lastDialoutNumbers());
    m_combo->setText(QString()); // disables the add button through the change callback
    setAddToMeetingButtonEnabled(false);
    show();
    raise();
    activateWindow();
    m_combo->editableComboBoxView()->inputTextField()->setFocus();
}

std::shared_ptr<VQX3CallSessionManager> VQX3ConferenceAddParticipantWindow::callSessionManager() const {
    return m_session->callSessionManager();
}

QStringList VQX3ConferenceAddParticipantWindow::lastDialoutNumbers() const {
    auto manager = callSessionManager();
    return manager ? manager->lastDialoutConferenceNumbers() : QStringList();
}

void VQX3ConferenceAddParticipantWindow::addNumberToLastDialoutNumbersArray(const QString& number) {
    if (auto manager = callSessionManager()) {
        manager->addDialoutNumber(number, false);
    }
}

QString VQX3ConferenceAddParticipantWindow::textViewInputString() const { return m_combo->text(); }

void VQX3ConferenceAddParticipantWindow::addDialOutNumberToConference() {
    const QString text = textViewInputString();
    if (!text.isEmpty()) {
        if (auto session = m_callSession.lock()) {
            if (VQX3NSString::isValidIPv4Address(text)) {
                session->moderation().addTerminalToConference(text); // a room system dialled by its address
            } else {
                session->transfers().addParticipantToConference(text);
            }
        }
        addNumberToLastDialoutNumbersArray(text);
    }
    hide();
}

void VQX3ConferenceAddParticipantWindow::dialButtonClicked(VQX3DialButton* button) {
    QString key = VQX3DialPadHelper::stringForDialButtonType(button->type());
    const QDateTime pressed = button->pressedAt();
    button->takePressedAt();
    if (key == QStringLiteral("0") && pressed.isValid() && pressed.msecsTo(QDateTime::currentDateTime()) > 500) {
        key = QStringLiteral("+");
    }
    QLineEdit* input = m_combo->editableComboBoxView()->inputTextField();
    input->insert(key); // replaces the selection, caret after the key
    input->setFocus();
}

void VQX3ConferenceAddParticipantWindow::setAddToMeetingButtonEnabled(bool enabled) {
    m_addEnabled = enabled;
    m_disabledIndicator->setVisible(!enabled);
    m_addButton->setAccessibleDescription(
        enabled ? QString()
                : VQX3LocalizedString("VQX3ConferenceAddParticipantViewNothingToAdd", "Nothing to add yet"));
}

void VQX3ConferenceAddParticipantWindow::editableComboBoxViewControllerDidChangeText(
    VQX3EditableComboBoxViewController*) {
    setAddToMeetingButtonEnabled(!textViewInputString().isEmpty());
}

void VQX3ConferenceAddParticipantWindow::editableComboBoxViewControllerDidFinishEditing(
    VQX3EditableComboBoxViewController*) {
    QLineEdit* input = m_combo->editableComboBoxView()->inputTextField();
    input->setCursorPosition(int(input->text().size()));
    setAddToMeetingButtonEnabled(!textViewInputString().isEmpty());
}

void VQX3ConferenceAddParticipantWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes, as the close button does.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQX3ConferenceAddParticipantWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        windowWillClose();
    }
}

void VQX3ConferenceAddParticipantWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_look.border, 1));
    painter.setBrush(m_look.background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_look.cornerRadius, m_look.cornerRadius);
}
