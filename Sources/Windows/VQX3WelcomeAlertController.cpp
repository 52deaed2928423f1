#include "VQX3WelcomeAlertController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainterPath>
#include <QLabel>
#include <QVariantAnimation>

namespace {

constexpr int WelcomeCardWidth = 440;
constexpr int WelcomeCardHeight = 270;
constexpr double WelcomeShadeAlpha = 0.67;

QColor welcomeWithAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

// Keeps the shade over the whole window while the window changes size.
class VQX3WelcomeAlertResizeWatcher : public QObject {
public:
    explicit VQX3WelcomeAlertResizeWatcher(std::function<void()> onResize) : m_onResize(std::move(onResize)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            m_onResize();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

VQX3WelcomeAlertController::VQX3WelcomeAlertController() { viewDidLoad(); }

VQX3WelcomeAlertController::~VQX3WelcomeAlertController() {
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
    }
    if (m_window && m_state != Idle) {
        m_window->setMinimumSize(m_windowMinimum);
        m_window->setMaximumSize(m_windowMaximum);
    }
    delete m_shadeView;
}

double VQX3WelcomeAlertController::shownTopSpace(double contentHeight, double cardHeight) {
    return (contentHeight - cardHeight) * 0.5 - CardTopDistance;
}

void VQX3WelcomeAlertController::viewDidLoad() {
    m_shadeView = new VQX3LineView;
    m_shadeView->setObjectName(VQX3AutomationWelcomeAlertShadeIdentifier);
    m_shadeView->setBackgroundColor(welcomeWithAlpha(QColor(Qt::black), WelcomeShadeAlpha));
    m_shadeView->setConsumeMouseEvents(true);

    m_alertView = new VQX3LineView(m_shadeView);
    m_alertView->setObjectName(VQX3AutomationWelcomeAlertCardIdentifier);
    static_cast<VQX3LineView*>(m_alertView)->setBackgroundColorKey(QStringLiteral("VQX3White"));
    m_alertView->setFixedSize(WelcomeCardWidth, WelcomeCardHeight);
    m_cardOpacity = new QGraphicsOpacityEffect(m_alertView);
    m_alertView->setGraphicsEffect(m_cardOpacity);
    // Rounded corners, radius 10.
    m_alertView->setAttribute(Qt::WA_TranslucentBackground);
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, WelcomeCardWidth, WelcomeCardHeight), 10, 10);
        m_alertView->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

    const QColor ink = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    buildLabels(ink);
    buildControls(ink);
    auto* column = new QVBoxLayout(m_alertView);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(8);
    column->addWidget(m_titleLabel);
    column->addWidget(m_messageLabel);
    column->addWidget(m_tipLabel);
    auto* check = new QHBoxLayout;
    check->addStretch(1);
    check->addWidget(m_showAtStartCheckbox);
    check->addWidget(m_showAtStartLabel);
    check->addStretch(1);
    column->addLayout(check);
    column->addSpacing(4);
    column->addWidget(m_acceptButton, 0, Qt::AlignHCenter);
    column->addWidget(m_cncelButton, 0, Qt::AlignHCenter);
    m_shadeView->hide();
}

void VQX3WelcomeAlertController::buildControls(const QColor& ink) {
    m_showAtStartCheckbox = new QCheckBox;
    m_showAtStartCheckbox->setObjectName(VQX3AutomationWelcomeAlertShowAtStartCheckboxIdentifier);
    m_showAtStartCheckbox->setAccessibleName(m_showAtStartLabel->text());
    m_showAtStartCheckbox->setChecked(!UserDefaults::standardUserDefaults().boolForKey(ShouldBeSkippedKey));
    QObject::connect(m_showAtStartCheckbox, &QCheckBox::toggled, m_shadeView, [this] { showAtStartDidChange(); });

    m_acceptButton = new VQX3HoverButton;
    m_acceptButton->setObjectName(VQX3AutomationWelcomeAlertAcceptButtonIdentifier);
    m_acceptButton->setFixedSize(260, 38);
    setupRoundedButton(m_acceptButton,
                       VQX3LocalizedString("VQX3WelcomeAlertController.accept.text", "SHOW ME THE TUTORIAL"),
                       VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_cncelButton = new VQX3HoverButton;
    m_cncelButton->setObjectName(VQX3AutomationWelcomeAlertCancelButtonIdentifier);
    const QString cancelTitle = VQX3LocalizedString("VQX3WelcomeAlertController.cancel.text", "No, thanks");
    m_cncelButton->setButtonTitle(cancelTitle);
    m_cncelButton->setAccessibleName(cancelTitle);
    m_cncelButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                          QStringLiteral("VQX3WelcomeAlertButtonTitleSize")));
    m_cncelButton->setNormalTitleColor(ink);
    m_cncelButton->setHoverTitleColor(ink);
    m_cncelButton->setDisabledTitleColor(welcomeWithAlpha(ink, 0.4));
    m_cncelButton->setFixedSize(160, 28);
    QObject::connect(m_acceptButton, &QAbstractButton::clicked, m_shadeView, [this] { acceptAlert(); });
    QObject::connect(m_cncelButton, &QAbstractButton::clicked, m_shadeView, [this] { cancelAlert(); });
}

void VQX3WelcomeAlertController::buildLabels(const QColor& ink) {
    auto label = [&](const char* objectName, const QString& text, const char* fontName, const char* sizeKey) {
        auto* field = new QLabel(text);
        field->setObjectName(QString::fromLatin1(objectName));
        field->setAccessibleName(text);
        field->setAlignment(Qt::AlignCenter);
        field->setWordWrap(true);
        field->setFont(VQX3FontExtension::fontForKeys(QString::fromLatin1(fontName), QString::fromLatin1(sizeKey)));
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, ink);
        field->setPalette(palette);
        return field;
    };
    m_titleLabel = label("VQX3WelcomeAlertTitle",
                         VQX3LocalizedString("VQX3WelcomeAlertController.title.text", "Welcome to Vornu Lorimel!"),
                         "VQX3HelveticaNeueBold", "VQX3WelcomeAlertTitleSize");
    m_messageLabel = label(
        "VQX3WelcomeAlertMessage",
        VQX3LocalizedString("VQX3WelcomeAlertController.message.text", "Would you mind seeing a quick tutorial ?"),
        "VQX3Helvetica", "VQX3WelcomeAlertMessageSize");
    m_tipLabel = label("VQX3WelcomeAlertTip",
                       VQX3LocalizedString("VQX3WelcomeAlertController.tip.text",
                                           "(You can always find tutorial in the settings menu)"),
                       "VQX3Helvetica", "VQX3WelcomeAlertTipSize");
    m_showAtStartLabel =
        label("VQX3WelcomeAlertShowAtStartLabel",
              VQX3LocalizedString("VQX3WelcomeAlertController.showAtStart.text", "Show intro at start"),
              "VQX3Helvetica", "VQX3WelcomeAlertShowAtStartCheckboxSize");
    m_showAtStartLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_showAtStartLabel->setWordWrap(false);
}

void VQX3WelcomeAlertController::setupRoundedButton(VQX3HoverButton* button, const QString& title,
                                                    const QColor& backgroundColor) {
    button->setButtonTitle(title);
    button->setAccessibleName(title);
    button->setLayerCornerRadius(button->height() / 2.0);
    button->setTitleBaselineOffset(1);
    button->setHorizontalTitleMargin(20);
    button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                   QStringLiteral("VQX3WelcomeAlertButtonTitleSize")));
    button->setNormalBackgroundColor(backgroundColor);
    button->setHoverBackgroundColor(welcomeWithAlpha(backgroundColor, 0.7));
    button->setDisabledBackgroundColor(welcomeWithAlpha(backgroundColor, 0.4));
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    button->setNormalTitleColor(white);
    button->setHoverTitleColor(white);
    button->setDisabledTitleColor(welcomeWithAlpha(white, 0.4));
    button->setAlternateDisabledMode(false);
}

void VQX3WelcomeAlertController::layoutCard() {
    if (!m_shadeView) {
        return;
    }
    if (m_window) {
        m_shadeView->setGeometry(m_window->rect());
    }
    m_alertView->move((m_shadeView->width() - m_alertView->width()) / 2, int(m_topSpace));
}

void VQX3WelcomeAlertController::animate(double from, double to, const std::function<void(double)>& step,
                                         std::function<void()> done) {
    auto* animation = new QVariantAnimation(m_shadeView);
    animation->setDuration(AnimationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, m_shadeView,
                     [step](const QVariant& value) { step(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, m_shadeView, [done = std::move(done)] { done(); });
    m_animation = animation;
    step(from);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3WelcomeAlertController::presentAlertInWindow(QWidget* window, Completion completion) {
    if (m_state != Idle || !window || !m_shadeView) {
        return;
    }
    m_window = window;
    // The window keeps its size while the overlay is up.
    m_windowMinimum = window->minimumSize();
    m_windowMaximum = window->maximumSize();
    window->setFixedSize(window->size());
    m_shadeView->setParent(window);
    m_resizeWatcher = std::make_unique<VQX3WelcomeAlertResizeWatcher>([this] { layoutCard(); });
    window->installEventFilter(m_resizeWatcher.get());
    m_topSpace = CardTopDistance;
    layoutCard();
    m_shadeView->show();
    m_shadeView->raise();
    m_cardOpacity->setOpacity(0);
    m_presentationCompletion = [this, completion = std::move(completion)](bool accepted) {
        if (m_window) {
            m_window->removeEventFilter(m_resizeWatcher.get());
            m_window->setMinimumSize(m_windowMinimum);
            m_window->setMaximumSize(m_windowMaximum);
        }
        m_shadeView->hide();
        m_shadeView->setParent(nullptr);
        m_window = nullptr;
        if (completion) {
            completion(accepted);
        }
    };
    m_state = Appearing;
    const double shown = shownTopSpace(window->height(), m_alertView->height());
    animate(
        0, 1,
        [this](double t) {
            m_shadeView->setBackgroundColor(welcomeWithAlpha(QColor(Qt::black), WelcomeShadeAlpha * t));
            m_shadeView->update();
        },
        [this, shown] {
            animate(
                CardTopDistance, shown,
                [this](double top) {
                    m_topSpace = top;
                    m_cardOpacity->setOpacity(
                        (top - CardTopDistance) /
                        std::max(1.0, shownTopSpace(m_shadeView->height(), m_alertView->height()) - CardTopDistance));
                    layoutCard();
                },
                [this] {
                    m_cardOpacity->setOpacity(1);
                    m_state = Shown;
                });
        });
}

void VQX3WelcomeAlertController::acceptAlert() { dismissAlertWithAccptedValue(true); }

void VQX3WelcomeAlertController::cancelAlert() { dismissAlertWithAccptedValue(false); }

void VQX3WelcomeAlertController::showAtStartDidChange() {
    UserDefaults::standardUserDefaults().setBool(ShouldBeSkippedKey, !m_showAtStartCheckbox->isChecked());
}

void VQX3WelcomeAlertController::dismissAlertWithAccptedValue(bool accepted) {
    if (m_state != Shown) {
        return;
    }
    m_state = Disappearing;
    const double from = m_topSpace;
    animate(
        from, CardTopDistance,
        [this, from](double top) {
            m_topSpace = top;
            m_cardOpacity->setOpacity(from > CardTopDistance ? (top - CardTopDistance) / (from - CardTopDistance) : 0);
            layoutCard();
        },
        [this, accepted] {
            animate(
                1, 0,
                [this](double t) {
                    m_shadeView->setBackgroundColor(welcomeWithAlpha(QColor(Qt::black), WelcomeShadeAlpha * t));
                    m_shadeView->update();
                },
                [this, accepted] {
                    m_state = Idle;
                    auto completion = std::move(m_presentationCompletion);
                    m_presentationCompletion = nullptr;
                    if (completion) {
                        completion(accepted);
                    }
                });
        });
}
