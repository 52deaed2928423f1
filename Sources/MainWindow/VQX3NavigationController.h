#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
#include "Sources/MainWindow/VQX3ClientMainViewController.h"

inline const QString VQX3AutomationNavigationRightButtonIdentifier =
    QStringLiteral("VQX3AutomationNavigationRightButtonIdentifier");
inline const QString VQX3AutomationNavigationTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationNavigationTitleTextFieldIdentifier");
inline const QString VQX3AutomationNavigationViewControllerBackButtonIdentifier =
    QStringLiteral("VQX3AutomationNavigationViewControllerBackButtonIdentifier");
inline const QString VQX3AutomationNavigationIdentifier = QStringLiteral("VQX3AutomationNavigationIdentifier");
class VQX3HoverButton;
class VQX3NavigationController;
class VQX3TextLabel;

// Told about backward navigation and asked before the bar refreshes.
class VQX3NavigationControllerDelegate {
public:
    virtual ~VQX3NavigationControllerDelegate() = default;
    virtual void navigationControllerDidNavigateBackToController(VQX3NavigationController&, QWidget*) {}
    virtual bool shouldRefreshNavigationBar() { return true; }
};

// A screen that knows the navigation controller that pushed it.
class VQX3NavigatingViewController : public QWidget {
    Q_OBJECT
public:
    explicit VQX3NavigatingViewController(QWidget* parent = nullptr) : QWidget(parent) {}
    VQX3NavigationController* navigationController() const { return m_navigationController; }
    void setNavigationController(VQX3NavigationController* controller) { m_navigationController = controller; }

private:
    QPointer<VQX3NavigationController> m_navigationController;
};

// Shows one content screen at a time in the main view's data area and keeps the
// screens that lead to it. The root shows under the dial bar; deeper screens under
// this controller's own bar, with a back button and the screen's title.
class VQX3NavigationController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NavigationController");
    inline static constexpr int BarHeight = 34;

    explicit VQX3NavigationController(QWidget* parent = nullptr);
    ~VQX3NavigationController() override;

    VQX3ClientMainViewController* mainViewController() const { return m_mainViewController; }
    void setMainViewController(VQX3ClientMainViewController* controller) { m_mainViewController = controller; }
    QWidget* dialBarViewController() const { return m_dialBarViewController; }
    void setDialBarViewController(QWidget* dialBar) { m_dialBarViewController = dialBar; }
    void setDelegate(VQX3NavigationControllerDelegate* delegate) { m_delegate = delegate; }
    VQX3HoverButton* backButton() const { return m_backButton; }
    VQX3HoverButton* rightButton() const { return m_rightButton; }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    QList<QWidget*> viewControllerStack() const;

    void setRootViewController(QWidget* controller);
    void pushViewController(QWidget* controller);
    void popViewController();
    void back() { popViewController(); }
    QWidget* rootViewController() const;
    void refreshNavigationBar();
    void setCurrentControllerView();
    // The root screens' toolbar: the dial bar's view, or nullptr.
    virtual QWidget* defaultToolbarView() const { return m_dialBarViewController; }
    void setBackButtonTitle(const QString& title);
    void setRightButtonTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<VQX3ClientMainViewController> m_mainViewController;
    QPointer<QWidget> m_dialBarViewController;
    VQX3NavigationControllerDelegate* m_delegate = nullptr;
    QList<QPointer<QWidget>> m_stack;
    VQX3HoverButton* m_backButton = nullptr;
    VQX3HoverButton* m_rightButton = nullptr;
    VQX3TextLabel* m_titleTextField = nullptr;
};

// The limited form's navigation: root screens have no toolbar.
class VQX3RazuRuModeNavigationController : public VQX3NavigationController {
    Q_OBJECT
public:
    using VQX3NavigationController::VQX3NavigationController;
    QWidget* defaultToolbarView() const override { return nullptr; }
};
