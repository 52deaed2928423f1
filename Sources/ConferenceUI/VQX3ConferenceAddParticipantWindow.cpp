#include "VQX3ConferenceAddParticipantWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/MainWindow/VQX3DialButton.h"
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

QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorForKeyPath(QStringLiteral("VQX3White")));
    label->setPalette(palette);
    return label;
}

} // namespace

VQX3ConferenceAddParticipantWindow::VQX3ConferenceAddParticipantWindow(
    const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parent)
    : VQX3ConferenceAddParticipantWindow(
          callSession, parent, VQX3LocalizedString("VQX3ConferenceAddParticipantViewTitle", "Add a new participant"),
          VQX3LocalizedString("VQX3ConferenceAddParticipantViewAddToMeetingButtonTitle", "Add to Meeting"), true) {}

VQX3ConferenceAddParticipantWindow::VQX3ConferenceAddParticipantWindow(
    const std::shared_ptr<VQX3CallSession>& callSession, QWidget* parent, const QString& title,
    const QString& buttonTitle, bool withDialPad)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_callSession(callSession) {
    setObjectName(VQX3AutomationConferenceAddParticipantWindowIdentifier);
    setAccessibleName(title);
    setFixedSize(WindowWidth, WindowHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 5, 12, 12);
    column->setSpacing(8);
    buildTitleBar(column, title);
    buildAddressRow(column, withDialPad);
    m_body = new QVBoxLayout;
    column->addLayout(m_body, 1);
    if (withDialPad) {
        addDialPad();
    }
    buildAddButton(column, buttonTitle);
    setAddToMeetingButtonEnabled(false);
}

// The close button and the window's title.
void VQX3ConferenceAddParticipantWindow::buildTitleBar(QVBoxLayout* column, const QString& title) {
    auto* top = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("\u2715"), this);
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
    top->addWidget(close);
    m_titleLabel = whiteLabel(title, this);
    m_titleLabel->setObjectName(VQX3AutomationConferenceAddParticipantViewTitleIdentifier);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                         QStringLiteral("VQX3MainWindowTitleFontSize")));
    top->addWidget(m_titleLabel, 1);
    top->addSpacing(22);
    column->addLayout(top);
}

// The address field with its caption, and the help text beside it when the dial pad shows.
void VQX3ConferenceAddParticipantWindow::buildAddressRow(QVBoxLayout* column, bool withDialPad) {
    auto* numberLabel = whiteLabel(
        VQX3LocalizedString("VQX3ConferenceAddParticipantViewNumberOrAddressTitle", "Enter a Number or Address"), this);
    column->addWidget(numberLabel);
    auto* addressRow = new QHBoxLayout;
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
    field->setFixedSize(244, 30);
    // The white box the address is typed in.
    field->setAutoFillBackground(true);
    {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Window, colorForKeyPath(QStringLiteral("VQX3White")));
        field->setPalette(palette);
    }
    addressRow->addWidget(field);
    if (withDialPad) {
        numberLabel->setBuddy(field->inputTextField());
        auto* description = whiteLabel(VQX3LocalizedString("VQX3ConferenceAddParticipantViewSearchDescriptionTitle",
                                                           "Enter a phone number / E.164, IP address, or SIP address"),
                                       this);
        description->setWordWrap(true);
        addressRow->addWidget(description, 1);
    } else {
        numberLabel->hide();
        addressRow->addStretch(1);
    }
    column->addLayout(addressRow);
    connect(field->inputTextField(), &QLineEdit::returnPressed, this, [this] {
        if (m_addEnabled) {
            addDialOutNumberToConference();
        }
    });
}

void VQX3ConferenceAddParticipantWindow::buildAddButton(QVBoxLayout* column, const QString& buttonTitle) {
    m_addButton = new VQX3HoverButton(this);
    m_addButton->setObjectName(VQX3AutomationConferenceAddParticipantAddButtonIdentifier);
    m_addButton->setButtonTitle(buttonTitle);
    m_addButton->setFixedSize(207, 32);
    m_addButton->setNormalBackgroundColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_addButton->setHoverBackgroundColor(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_addButton->setNormalTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_addButton->setHoverTitleColor(colorForKeyPath(QStringLiteral("VQX3White")));
    m_addButton->setLayerCornerRadius(15);
    m_addButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { addDialOutNumberToConference(); });
    column->addWidget(m_addButton, 0, Qt::AlignHCenter);
    // The disabled look: a dark veil over the button that lets clicks through.
    QColor black = colorForKeyPath(QStringLiteral("VQX3Black"));
    black.setAlphaF(0.5f);
    m_disabledIndicator = new Veil(black, m_addButton);
    m_disabledIndicator->setGeometry(0, 0, 207, 32);
}

VQX3ConferenceAddParticipantWindow::~VQX3ConferenceAddParticipantWindow() = default;

void VQX3ConferenceAddParticipantWindow::addDialPad() {
    auto* pad = new QWidget(this);
    pad->setObjectName(VQX3AutomationConferenceAddParticipantDialPadIdentifier);
    pad->setFixedSize(210, 180);
    auto* grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int type = 0; type < 12; ++type) {
        auto* key = new VQX3DialButton(type, pad);
        key->setObjectName(VQX3AutomationConferenceAddParticipantDialButtonIdentifier + QString::number(type));
        grid->addWidget(key, type / 3, type % 3);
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
    move(frameCentredOn(rect).topLeft());
    m_combo->setDataArray(lastDialoutNumbers());
    m_combo->setText(QString()); // disables the add button through the change callback
    setAddToMeetingButtonEnabled(false);
    show();
    raise();
    activateWindow();
    m_combo->editableComboBoxView()->inputTextField()->setFocus();
}

std::shared_ptr<VQX3CallSessionManager> VQX3ConferenceAddParticipantWindow::callSessionManager() const {
    return VQX3CallSessionManager::current();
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
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (m_addEnabled) {
            addDialOutNumberToConference();
        }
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
    QColor navy = colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    navy.setAlphaF(0.92f);
    painter.setPen(colorForKeyPath(QStringLiteral("VQX3MidGray")));
    painter.setBrush(navy);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
