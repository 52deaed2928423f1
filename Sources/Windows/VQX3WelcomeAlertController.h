#pragma once

#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

inline const QString VQX3AutomationWelcomeAlertAcceptButtonIdentifier =
    QStringLiteral("VQX3AutomationWelcomeAlertAcceptButtonIdentifier");
inline const QString VQX3AutomationWelcomeAlertCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationWelcomeAlertCancelButtonIdentifier");
inline const QString VQX3AutomationWelcomeAlertCardIdentifier =
    QStringLiteral("VQX3AutomationWelcomeAlertCardIdentifier");
inline const QString VQX3AutomationWelcomeAlertShadeIdentifier =
    QStringLiteral("VQX3AutomationWelcomeAlertShadeIdentifier");
inline const QString VQX3AutomationWelcomeAlertShowAtStartCheckboxIdentifier =
    QStringLiteral("VQX3AutomationWelcomeAlertShowAtStartCheckboxIdentifier");

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class QWidget;
class VQX3HoverButton;
class VQX3LineView;

// An in-window welcome overlay that invites the user to the tutorial: a dark shade over
// the window's content with a white card ("Welcome to Vornu Lorimel!", a question, a
// tip, a "Show intro at start" check box, "SHOW ME THE TUTORIAL" and "No, thanks"). It
// fades and slides in and out; while it is up the window below takes no clicks and
// keeps its size. The completion learns whether the user accepted.
class VQX3WelcomeAlertController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3WelcomeAlertController");
    inline static const QString ShouldBeSkippedKey = QStringLiteral("VQX3WelcomeAlertShouldBeSkipped");
    static constexpr int AnimationMs = 400;
    static constexpr int CardTopDistance = 22;

    enum class State : int { Idle = 0, Appearing = 1, Shown = 2, Disappearing = 3 };
    using enum State;
    using Completion = std::function<void(bool accepted)>;

    VQX3WelcomeAlertController();
    ~VQX3WelcomeAlertController();

    // Does nothing unless idle.
    void presentAlertInWindow(QWidget* window, Completion completion);
    void acceptAlert();
    void cancelAlert();
    void showAtStartDidChange();
    // Only while shown.
    void dismissAlertWithAccptedValue(bool accepted);

    State state() const { return m_state; }
    VQX3LineView* shadeView() const { return m_shadeView; }
    QWidget* alertView() const { return m_alertView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QLabel* tipLabel() const { return m_tipLabel; }
    QLabel* showAtStartLabel() const { return m_showAtStartLabel; }
    VQX3HoverButton* acceptButton() const { return m_acceptButton; }
    VQX3HoverButton* cncelButton() const { return m_cncelButton; }
    QCheckBox* showAtStartCheckbox() const { return m_showAtStartCheckbox; }
    // The card's distance from the top of the shade.
    double topSpaceToAlertView() const { return m_topSpace; }
    // The card's top distance when shown: 22 points above the vertical centre.
    static double shownTopSpace(double contentHeight, double cardHeight);

private:
    // The show-at-start check box and the two buttons.
    void buildControls(const QColor& ink);
    // The card's texts, in the ink given.
    void buildLabels(const QColor& ink);
    void viewDidLoad();
    void setupRoundedButton(VQX3HoverButton* button, const QString& title, const QColor& backgroundColor);
    void layoutCard();
    void animate(double from, double to, const std::function<void(double)>& step, std::function<void()> done);

    State m_state = Idle;
    Completion m_presentationCompletion;
    QPointer<QWidget> m_window;
    QSize m_windowMinimum;
    QSize m_windowMaximum;
    QPointer<VQX3LineView> m_shadeView;
    QWidget* m_alertView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QLabel* m_tipLabel = nullptr;
    QLabel* m_showAtStartLabel = nullptr;
    VQX3HoverButton* m_acceptButton = nullptr;
    VQX3HoverButton* m_cncelButton = nullptr;
    QCheckBox* m_showAtStartCheckbox = nullptr;
    QGraphicsOpacityEffect* m_cardOpacity = nullptr;
    QPointer<QVariantAnimation> m_animation;
    double m_topSpace = CardTopDistance;
    std::unique_ptr<QObject> m_resizeWatcher;
};
