#include "VQX3LoginViews.h"

#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QColor loginViewsColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

QFont loginViewsFont(const char* nameKey, const char* sizeKey) {
    return VQX3FontExtension::fontForKeys(QString::fromLatin1(nameKey), QString::fromLatin1(sizeKey));
}

// One counter for every header, so that all spinners show the same frame.
int& loginViewsSharedFrame() {
    static int frame = 0;
    return frame;
}

void loginViewsSetLinkPalette(QPushButton* button, const QColor& color) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    button->setPalette(palette);
}

// The pictures of the sign-in screens, drawn at the size asked for; `stroke` is the line
// width that suits it.
using LoginImagePainter = void (*)(QPainter& painter, int s, double stroke);

// A grey round button with a cross.
void drawClose(QPainter& painter, int s, double stroke) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(loginViewsColor("VQX3LightGray"));
    painter.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
    painter.setPen(QPen(loginViewsColor("VQX3MidGray"), stroke, Qt::SolidLine, Qt::RoundCap));
    const double m = s * 0.32;
    painter.drawLine(QPointF(m, m), QPointF(s - m, s - m));
    painter.drawLine(QPointF(s - m, m), QPointF(m, s - m));
}

// A blue ring with an "i".
void drawInfo(QPainter& painter, int s, double stroke) {
    painter.setPen(QPen(loginViewsColor("VQX3MidBlue"), stroke));
    painter.drawEllipse(QRectF(stroke, stroke, s - 2 * stroke, s - 2 * stroke));
    painter.drawLine(QPointF(s / 2.0, s * 0.45), QPointF(s / 2.0, s * 0.72));
    painter.setPen(Qt::NoPen);
    painter.setBrush(loginViewsColor("VQX3MidBlue"));
    painter.drawEllipse(QPointF(s / 2.0, s * 0.3), stroke * 0.7, stroke * 0.7);
}

void drawGear(QPainter& painter, int s, double /*stroke*/) {
    // A gear: a toothed ring around a hole.
    const QPointF c(s / 2.0, s / 2.0);
    const double outer = s * 0.46;
    const double inner = s * 0.34;
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * M_PI / teeth;
        const double a1 = (i + 0.5) * M_PI / teeth;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        if (i == 0) {
            gear.moveTo(p0);
        } else {
            gear.lineTo(p0);
        }
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(c, s * 0.15, s * 0.15);
    gear.setFillRule(Qt::OddEvenFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(loginViewsColor("VQX3MidGray"));
    painter.drawPath(gear);
}

// A red disc with an exclamation mark.
void drawError(QPainter& painter, int s, double stroke) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(loginViewsColor("VQX3PresenceRed"));
    painter.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
    painter.setPen(QPen(loginViewsColor("VQX3White"), stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s / 2.0, s * 0.25), QPointF(s / 2.0, s * 0.58));
    painter.drawPoint(QPointF(s / 2.0, s * 0.75));
}

// Three people on a grey disc.
void drawGroupAvatar(QPainter& painter, int s, double /*stroke*/) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(loginViewsColor("VQX3LightGray"));
    painter.drawEllipse(QRectF(0, 0, s, s));
    const auto person = [&](double cx, double scale, const QColor& color) {
        painter.setBrush(color);
        painter.drawEllipse(QPointF(cx, s * 0.38), s * 0.12 * scale, s * 0.12 * scale);
        painter.drawChord(QRectF(cx - s * 0.22 * scale, s * 0.55, s * 0.44 * scale, s * 0.4 * scale), 0, 180 * 16);
    };
    person(s * 0.34, 0.85, loginViewsColor("VQX3MidGray"));
    person(s * 0.66, 0.85, loginViewsColor("VQX3MidGray"));
    person(s * 0.5, 1.0, loginViewsColor("VQX3BlueGray"));
}

// The application's mark: a white L on an orange square.
void drawLogo(QPainter& painter, int s, double /*stroke*/) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(loginViewsColor("VQX3MidOrange"));
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    painter.setPen(QPen(loginViewsColor("VQX3White"), s * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(
        QPolygonF({QPointF(s * 0.34, s * 0.24), QPointF(s * 0.34, s * 0.74), QPointF(s * 0.7, s * 0.74)}));
}

// A frame of the progress wheel: its spokes fade behind the one the frame lights.
void drawProgressFrame(QPainter& painter, int s, double stroke, int frame) {
    const QPointF c(s / 2.0, s / 2.0);
    for (int i = 0; i < VQX3LoginHeaderView::FrameCount; ++i) {
        QColor color = loginViewsColor("VQX3MidOrange");
        const int age = (frame - i + VQX3LoginHeaderView::FrameCount) % VQX3LoginHeaderView::FrameCount;
        color.setAlphaF(1.0 - age * 0.11);
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
        const double a = i * 2 * M_PI / VQX3LoginHeaderView::FrameCount - M_PI / 2;
        painter.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (s * 0.22),
                         c + QPointF(std::cos(a), std::sin(a)) * (s * 0.44));
    }
}

struct LoginImage {
    const char* name;
    LoginImagePainter paint;
};
const LoginImage kLoginImages[] = {
    {"login-x", drawClose},
    {"login-info", drawInfo},
    {"window-settings-n", drawGear},
    {"login-error", drawError},
    {"presence-server-failure", drawError},
    {"avatar-multiuser-60-n", drawGroupAvatar},
    {"lorimel-logo", drawLogo},
};

} // namespace

namespace VQX3LoginImages {

QImage imageNamed(const QString& name, int size) {
    const int s = size;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = std::max(1.5, s / 10.0);
    if (name.startsWith(QLatin1String("login-progress-"))) {
        drawProgressFrame(painter, s, stroke, name.mid(15).toInt());
        return image;
    }
    for (const LoginImage& known : kLoginImages) {
        if (name == QLatin1String(known.name)) {
            known.paint(painter, s, stroke);
            return image;
        }
    }
    return QImage();
}

} // namespace VQX3LoginImages

// --- Header

VQX3LoginHeaderView::VQX3LoginHeaderView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationLoginHeaderViewIdentifier);
    m_label = new QLabel(this);
    m_label->setObjectName(VQX3AutomationLoginHeaderLabelIdentifier);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(loginViewsFont("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    // Screen readers read the status itself; what the label is for is its description.
    m_label->setAccessibleDescription(VQX3LocalizedString("VQX3LoginHeaderView.accessibility", "Sign-in status"));
    m_progress = new QLabel(this);
    m_progress->setFixedSize(18, 18);
    m_progress->hide();
    m_error = new QLabel(this);
    m_error->setFixedSize(18, 18);
    m_error->setPixmap(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("presence-server-failure"), 18)));
    m_error->hide();
    m_infoButton = new QPushButton(this);
    m_infoButton->setObjectName(VQX3AutomationLoginInfoButtonIdentifier);
    m_infoButton->setFlat(true);
    m_infoButton->setFocusPolicy(Qt::NoFocus);
    m_infoButton->setFixedSize(20, 20);
    m_infoButton->setIconSize(QSize(16, 16));
    m_infoButton->setIcon(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("login-info"), 32)));
    m_infoButton->setAccessibleName(VQX3LocalizedString("VQX3LoginHeaderView.info.accessibility", "More information"));
    m_infoButton->setToolTip(m_infoButton->accessibleName());
    m_infoButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_infoButton->hide();
    connect(m_infoButton, &QPushButton::clicked, this, &VQX3LoginHeaderView::infoButtonClicked);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, loginViewsColor("VQX3BlueGray"));
    m_label->setPalette(palette);
    m_timer.setInterval(FrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &VQX3LoginHeaderView::advanceFrame);
}

int VQX3LoginHeaderView::currentFrame() { return loginViewsSharedFrame(); }

QStringList VQX3LoginHeaderView::progressAnimationImageNames() {
    return {QStringLiteral("login-spin"),  QStringLiteral("login-spin1"), QStringLiteral("login-spin2"),
            QStringLiteral("login-spin3"), QStringLiteral("login-spin4"), QStringLiteral("login-spin5"),
            QStringLiteral("login-spin6"), QStringLiteral("login-spin7")};
}

QPixmap VQX3LoginHeaderView::loginSpinnerFrame(int frame) {
    const QString name = progressAnimationImageNames().value(frame);
    const QImage image = VQX3ToolkitImages::imageNamed(name);
    // Without the bundle's pictures the wheel is drawn in theme colours.
    return QPixmap::fromImage(image.isNull()
                                  ? VQX3LoginImages::imageNamed(QStringLiteral("login-progress-%1").arg(frame), 36)
                                  : image.scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void VQX3LoginHeaderView::showMessage(const QString& message) { setState(DisplayState::Message, message); }

void VQX3LoginHeaderView::showLoadingMessage(const QString& message) { setState(DisplayState::Loading, message); }

void VQX3LoginHeaderView::showError(const QString& message) { setState(DisplayState::Error, message); }

void VQX3LoginHeaderView::hiddenInfoButton(bool hidden) {
    m_infoButton->setHidden(hidden);
    layoutParts();
}

void VQX3LoginHeaderView::setState(DisplayState state, const QString& message) {
    m_state = state;
    m_label->setText(message.isNull() ? QString() : message);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, state == DisplayState::Error ? loginViewsColor("VQX3PresenceRed")
                                                                        : loginViewsColor("VQX3BlueGray"));
    m_label->setPalette(palette);
    if (state == DisplayState::Loading) {
        m_progress->setPixmap(loginSpinnerFrame(0));
        m_progress->show();
        m_error->hide();
        if (isVisible()) {
            m_timer.start();
        }
    } else {
        m_timer.stop();
        m_progress->hide();
        m_error->setVisible(state == DisplayState::Error && !message.isEmpty());
    }
    // Every new text hides the information button; the steps that want it show it again.
    m_infoButton->hide();
    layoutParts();
}

void VQX3LoginHeaderView::advanceFrame() {
    int& frame = loginViewsSharedFrame();
    frame = (frame + 1) % FrameCount;
    m_progress->setPixmap(loginSpinnerFrame(frame));
}

void VQX3LoginHeaderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_state == DisplayState::Loading) {
        m_timer.start();
    }
}

void VQX3LoginHeaderView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void VQX3LoginHeaderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void VQX3LoginHeaderView::layoutParts() {
    const int w = width();
    const int h = height();
    const bool image = !m_progress->isHidden() || !m_error->isHidden();
    const bool info = !m_infoButton->isHidden();
    const int side = 24;
    const int available = std::max(0, w - 2 * side);
    const QFontMetrics metrics(m_label->font());
    const int textWidth = std::min(
        available, metrics.boundingRect(QRect(0, 0, available, h), Qt::TextWordWrap, m_label->text()).width() + 4);
    const int labelX = (w - textWidth) / 2;
    m_label->setGeometry(labelX, 0, textWidth, h);
    const int imageY = (h - 18) / 2;
    if (image) {
        const QRect imageRect(std::max(0, labelX - 24), imageY, 18, 18);
        m_progress->setGeometry(imageRect);
        m_error->setGeometry(imageRect);
    }
    if (info) {
        m_infoButton->move(std::min(w - 20, labelX + textWidth + 4), (h - 20) / 2);
    }
}

// --- Action button

VQX3LoginConfigurationButton::VQX3LoginConfigurationButton(QWidget* parent) : VQX3HoverButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(32);
    setAlternateDisabledMode(false);
    setLayerCornerRadius(12.5);
    setTitleBaselineOffset(1);
    setFont(loginViewsFont("VQX3DefaultBoldFontName", "VQX3DefaultFontSize"));
    const QColor white = loginViewsColor("VQX3White");
    setNormalTitleColor(white);
    setHoverTitleColor(white);
    setDisabledTitleColor(white);
    setBackgroundColorKey(QStringLiteral("VQX3MidOrange"));
    setButtonType(ButtonType::Next);
}

void VQX3LoginConfigurationButton::setBackgroundColorKey(const QString& key) {
    const QColor background = VQX3ColorExtension::colorForKeyPath(key);
    QColor hover = background;
    QColor disabled = background;
    hover.setAlphaF(0.7f);
    disabled.setAlphaF(0.4f);
    setNormalBackgroundColor(background);
    setHoverBackgroundColor(hover);
    setDisabledBackgroundColor(disabled);
}

void VQX3LoginConfigurationButton::setButtonType(ButtonType type) {
    m_buttonType = type;
    switch (type) {
    case ButtonType::SignIn:
        setTitle(VQX3LocalizedString("VQX3LoginConfigurationWindowController.login.text", "SIGN IN"));
        break;
    case ButtonType::Cancel:
        setTitle(VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel"));
        break;
    case ButtonType::Retry:
        setTitle(VQX3LocalizedString("VQX3RetryButton", "RETRY"));
        break;
    default:
        setTitle(VQX3LocalizedString("VQX3LoginConfigurationWindowController.next.text", "NEXT"));
        break;
    }
}

void VQX3LoginConfigurationButton::setTitle(const QString& title) {
    setButtonTitle(title.toUpper());
    setAccessibleName(title);
}

void VQX3LoginConfigurationButton::paintEvent(QPaintEvent* event) {
    VQX3HoverButton::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(loginViewsColor("VQX3MidBlue"), 1.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const double radius = std::max(0.0, std::min(layerCornerRadius(), r.height() / 2) - 1);
    painter.drawRoundedRect(r, radius, radius);
}

// --- Link button

VQX3LoginLinkButton::VQX3LoginLinkButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFont(loginViewsFont("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px 4px; }"));
}

void VQX3LoginLinkButton::setTitle(const QString& title, const QString& colorKey) {
    setText(title);
    setAccessibleName(title);
    QColor color = VQX3ColorExtension::colorForKeyPath(colorKey);
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px 4px; color: %1; }"
                                 "QPushButton:disabled { color: %2; }")
                      .arg(color.name(), loginViewsColor("VQX3MidGray").name()));
    loginViewsSetLinkPalette(this, color);
}

// --- Input container

VQX3LoginInputView::VQX3LoginInputView(QWidget* parent) : VQX3InputView(parent) {
    QPalette palette = labelTextField()->palette();
    palette.setColor(QPalette::WindowText, loginViewsColor("VQX3MidGray"));
    labelTextField()->setPalette(palette);
    labelTextField()->setObjectName(VQX3AutomationLoginLabelIdentifier);
    labelTextField()->setTextInteractionFlags(Qt::NoTextInteraction);
    clearTextButton()->setObjectName(VQX3AutomationLoginClearButtonIdentifier);
    clearTextButton()->setIcon(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("login-x"), 32)));
    clearTextButton()->setIconSize(QSize(ClearButtonSize, ClearButtonSize));
    clearTextButton()->setFixedSize(ClearButtonSize, ClearButtonSize);
    clearTextButton()->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->insertSpacing(row->indexOf(labelTextField()) + 1, LabelToFieldSpacing);
    row->setAlignment(labelTextField(), Qt::AlignVCenter);
    row->setAlignment(clearTextButton(), Qt::AlignVCenter);
    setViewFont(loginViewsFont("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    m_separatorView = new VQX3LineView(this);
    m_separatorView->setObjectName(VQX3AutomationLoginInputSeparatorIdentifier);
    m_separatorView->setBackgroundColorKey(QStringLiteral("VQX3AlertSeparatorLineColor"));
    m_separatorView->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelTextField()->installEventFilter(this);
    placeSeparator();
}

void VQX3LoginInputView::placeSeparator() {
    m_separatorView->setGeometry(0, labelTextField()->geometry().bottom() + 1, width(), 1);
}

void VQX3LoginInputView::resizeEvent(QResizeEvent* event) {
    VQX3InputView::resizeEvent(event);
    placeSeparator();
}

bool VQX3LoginInputView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == labelTextField() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeSeparator();
    }
    return VQX3InputView::eventFilter(watched, event);
}

// --- Profile row

VQX3LoginRowView::VQX3LoginRowView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationLoginRowViewIdentifier);
    setProperty(IdentifierProperty, Identifier);
    m_labelTextField = new QLabel(this);
    m_labelTextField->setTextFormat(Qt::PlainText);
    m_labelTextField->setFont(loginViewsFont("VQX3DefaultBoldFontName", "VQX3DefaultFontSize"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 0, 0);
    row->addWidget(m_labelTextField, 1, Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
    setHovered(false);
}

void VQX3LoginRowView::setHovered(bool hovered) {
    // A style sheet, as the table's own would otherwise give the label its colour.
    m_labelTextField->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }")
            .arg(loginViewsColor(hovered ? "VQX3MidOrange" : "VQX3BlueGray").name(QColor::HexArgb)));
}

void VQX3LoginRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void VQX3LoginRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

// A separator under the row's contents.
void VQX3LoginRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1),
                     loginViewsColor("VQX3AlertSeparatorLineColor"));
}

// --- Certificate rows

VQX3LoginCertificateLabelView::VQX3LoginCertificateLabelView(const QString& text, QWidget* parent) : QWidget(parent) {
    m_textField = new QLabel(text.isNull() ? QString() : text, this);
    m_textField->setFont(loginViewsFont("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, loginViewsColor("VQX3DarkGray"));
    m_textField->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->addWidget(m_textField);
    setFixedHeight(20);
}

VQX3LoginCertificateFileView::VQX3LoginCertificateFileView(const QString& file, QWidget* parent) : QWidget(parent) {
    m_textField = new QLabel(this);
    m_textField->setObjectName(VQX3AutomationLoginCertificateFileIdentifier);
    m_textField->setFont(loginViewsFont("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    const QFontMetrics metrics(m_textField->font());
    m_textField->setText(metrics.elidedText(file, Qt::ElideRight, 240));
    m_textField->setToolTip(file);
    m_textField->setMaximumWidth(240);
    m_removeButton = new QPushButton(this);
    m_removeButton->setObjectName(VQX3AutomationLoginRemoveCertificateButtonIdentifier);
    m_removeButton->setFixedSize(16, 16);
    m_removeButton->setIconSize(QSize(16, 16));
    m_removeButton->setIcon(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("login-x"), 32)));
    m_removeButton->setToolTip(
        VQX3LocalizedString("VQX3ClientCertificateFromFileUndoSelectionButtonText", "Undo selection"));
    m_removeButton->setAccessibleName(m_removeButton->toolTip());
    m_removeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(m_removeButton, &QPushButton::clicked, this, [this] {
        if (m_handler) {
            m_handler();
        }
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_textField);
    layout->addWidget(m_removeButton);
    layout->addStretch(1);
    setFixedHeight(22);
}

VQX3LoginCertificateButtonView::VQX3LoginCertificateButtonView(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* button = new VQX3LoginLinkButton(this);
    button->setTitle(text.isNull() ? QString() : text, QStringLiteral("VQX3MidBlue"));
    m_button = button;
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_handler) {
            m_handler();
        }
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addStretch(1);
    setFixedHeight(24);
}

VQX3LoginCertificatesListView::VQX3LoginCertificatesListView(QWidget* parent) : QWidget(parent) {
    m_selectionButton = new QComboBox(this);
    m_selectionButton->setObjectName(VQX3AutomationLoginCertificatesListIdentifier);
    m_selectionButton->setAccessibleName(
        VQX3LocalizedString("VQX3LoginCertificatesListView.accessibility", "Identity certificates"));
    m_selectionButton->setFont(loginViewsFont("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    m_detailsButton = new QPushButton(this);
    m_detailsButton->setObjectName(VQX3AutomationLoginCertificateDetailsButtonIdentifier);
    m_detailsButton->setIcon(QPixmap::fromImage(VQX3LoginImages::imageNamed(QStringLiteral("login-info"), 32)));
    m_detailsButton->setIconSize(QSize(16, 16));
    m_detailsButton->setToolTip(VQX3LocalizedString("VQX3ClientCertificateFromKeychainCertificateDetailsButtonTooltip",
                                                    "Open certificate details"));
    m_detailsButton->setAccessibleName(m_detailsButton->toolTip());
    m_detailsButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_detailsButton->setFixedWidth(0);
    connect(m_selectionButton, &QComboBox::currentIndexChanged, this, &VQX3LoginCertificatesListView::selectionChanged);
    connect(m_detailsButton, &QPushButton::clicked, this, [this] {
        if (m_detailsButtonHandler) {
            m_detailsButtonHandler(m_selectedIdentity);
        }
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_selectionButton, 1);
    layout->addWidget(m_detailsButton);
    setFixedHeight(28);
}

QString VQX3LoginCertificatesListView::displayName(const QVariantMap& identity) {
    return identity.value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString();
}

void VQX3LoginCertificatesListView::configureWithIdentities(const QList<QVariantMap>& identities,
                                                            const QVariantMap& selectedIdentity,
                                                            SelectionChangeHandler selectionChangeHandler,
                                                            DetailsButtonHandler detailsHandler) {
    m_configuring = true;
    m_selectionChangeHandler = std::move(selectionChangeHandler);
    m_detailsButtonHandler = std::move(detailsHandler);
    m_selectionButton->clear();
    m_shown.clear();
    m_selectionButton->addItem(
        VQX3LocalizedString("VQX3ClientCertificateFromKeychainNoCertificateSelectedLabel", "No certificate selected"));
    m_selectionButton->setItemData(0, loginViewsColor("VQX3MidGray"), Qt::ForegroundRole);
    int chosen = 0;
    for (const QVariantMap& identity : identities) {
        const QString name = displayName(identity);
        if (name.isEmpty()) {
            continue;
        }
        m_shown.append(identity);
        m_selectionButton->addItem(name);
        // The library's comparison, first match: the same rule as the step that asks.
        if (chosen == 0 && !selectedIdentity.isEmpty() &&
            VQXLKeychainUtilities::compareIdentity(identity, selectedIdentity) == 0) {
            chosen = static_cast<int>(m_shown.size());
        }
    }
    m_selectedIdentity = chosen > 0 ? m_shown.at(chosen - 1) : QVariantMap();
    m_selectionButton->setCurrentIndex(chosen);
    m_configuring = false;
    updateDetailsWidth();
}

void VQX3LoginCertificatesListView::selectionChanged(int index) {
    if (m_configuring) {
        return;
    }
    const QVariantMap identity = index > 0 && index <= m_shown.size() ? m_shown.at(index - 1) : QVariantMap();
    const bool changed =
        identity.isEmpty() != m_selectedIdentity.isEmpty() ||
        (!identity.isEmpty() && VQXLKeychainUtilities::compareIdentity(identity, m_selectedIdentity) != 0);
    m_selectedIdentity = identity;
    updateDetailsWidth();
    if (changed && m_selectionChangeHandler) {
        m_selectionChangeHandler(identity);
    }
}

void VQX3LoginCertificatesListView::updateDetailsWidth() {
    m_detailsButton->setFixedWidth(!m_selectedIdentity.isEmpty() && !m_hideDetailsButton ? 30 : 0);
}
