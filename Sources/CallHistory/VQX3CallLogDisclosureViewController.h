#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class VQX3LineView;
class VQX3ToggleButton;

inline const QString VQX3AutomationCallLogDisclosureViewControllerIdentifier =
    QStringLiteral("VQX3AutomationCallLogDisclosureViewControllerIdentifier");
inline const QString VQX3AutomationCallLogDisclosureHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogDisclosureHeaderViewIdentifier");
inline const QString VQX3AutomationCallLogDisclosureTitleIdentifier =
    QStringLiteral("VQX3AutomationCallLogDisclosureTitleIdentifier");
inline const QString VQX3AutomationCallLogDisclosureToggleButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogDisclosureToggleButtonIdentifier");
inline const QString VQX3AutomationCallLogDisclosureContentWrapperIdentifier =
    QStringLiteral("VQX3AutomationCallLogDisclosureContentWrapperIdentifier");

// A titled section whose content collapses and expands with an animation when its
// chevron is pressed. It starts expanded; an empty title reads "Group".
class VQX3CallLogDisclosureViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogDisclosureViewController");
    static constexpr int AnimationDuration = 200;

    // The content view is re-parented into the section.
    VQX3CallLogDisclosureViewController(QWidget* contentView, const QString& title, QWidget* parent = nullptr);
    ~VQX3CallLogDisclosureViewController() override;

    bool isDisclosed() const { return m_disclosed; }
    // Whether the zero-height rule holds the content closed (set at the start of the
    // animation, so it answers the final state at once).
    bool isCollapseActive() const { return m_collapseActive; }
    QString groupTitle() const { return m_groupTitle; }
    QWidget* contentWrapperView() const { return m_contentWrapperView; }
    QWidget* contentView() const { return m_contentView; }
    QWidget* headerView() const;
    VQX3ToggleButton* toggleButton() const { return m_toggleButton; }
    QLabel* groupNameTextField() const { return m_groupNameTextField; }
    // Keeps the controller that owns the content view alive with the section.
    void setContentViewController(QWidget* controller);

    void toggleDisclosure();

private:
    bool m_disclosed = true;
    bool m_collapseActive = false;
    QWidget* m_contentWrapperView = nullptr;
    VQX3LineView* m_headerView = nullptr;
    VQX3ToggleButton* m_toggleButton = nullptr;
    QLabel* m_groupNameTextField = nullptr;
    QPointer<QWidget> m_contentViewController;
    QPointer<QWidget> m_contentView;
    QString m_groupTitle;
    QPointer<QPropertyAnimation> m_animation;
};
