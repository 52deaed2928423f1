#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QVariantAnimation;
class VQX3ContinuousActionController;
class VQX3MouseClickHandlerView;
class VQX3MouseClickHandlerViewDelegate;
class VQX3ProgressIndicator;
class VQX3TextLabel;
class VQX3ToggleButton;

// A collapsible section: a header (disclosure triangle, title, separator) over a
// content area whose height animates between 0 and contentViewHeight(). "disclosed"
// means collapsed, as the sections have always called it. A press anywhere on the
// header acts like a click on the triangle.
class VQX3DisclosureViewController : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    VQX3DisclosureViewController(const QString& title, qint64 featureType, QWidget* parent = nullptr);
    ~VQX3DisclosureViewController() override;

    bool disclosed() const { return m_disclosed; }
    void setDisclosed(bool disclosed) { m_disclosed = disclosed; }
    bool separatorLineHidden() const { return m_separatorLineHidden; }
    void setSeparatorLineHidden(bool hidden);
    qint64 featureType() const { return m_featureType; }
    double viewsLeadingOffset() const { return m_viewsLeadingOffset; }
    void setViewsLeadingOffset(double offset);
    VQX3DisclosureViewController* enclosedViewController() const { return m_enclosedViewController; }
    void setEnclosedViewController(VQX3DisclosureViewController* outer) { m_enclosedViewController = outer; }
    QString featureTitle() const { return m_featureTitle; }
    // The height the content takes when shown; sections with content override it.
    virtual double contentViewHeight() const { return m_contentViewHeight; }
    void setContentViewHeight(double height) { m_contentViewHeight = height; }
    // The content area's height now (animated).
    double currentContentHeight() const;
    // Where the section's content goes.
    QScrollArea* scrollView() const { return m_scrollView; }
    QWidget* contentView() const { return m_contentView; }
    VQX3ToggleButton* toggleButton() const { return m_toggleButton; }
    VQX3TextLabel* featureTitleTextField() const { return m_featureTitleTextField; }
    VQX3MouseClickHandlerView* mouseClickHandlerView() const { return m_mouseClickHandlerView; }
    QWidget* headerViewSeparatorLine() const { return m_headerViewSeparatorLine; }
    QWidget* contentViewSeparatorLine() const { return m_contentViewSeparatorLine; }

    void toggleDisclosure();
    void updateContentViewSize();
    void updateContentViewSizeWithCompletionHandler(Callback completion);
    virtual void updateContentViewSizeWithAdditionalSizeUpdateBlock(Callback additional, Callback completion);
    void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_disclosed = true;
    bool m_separatorLineHidden = false;
    qint64 m_featureType;
    double m_viewsLeadingOffset = 0;
    double m_contentViewHeight = 0;
    QPointer<VQX3DisclosureViewController> m_enclosedViewController;
    QString m_featureTitle;
    QWidget* m_header = nullptr;
    VQX3ToggleButton* m_toggleButton = nullptr;
    VQX3TextLabel* m_featureTitleTextField = nullptr;
    VQX3MouseClickHandlerView* m_mouseClickHandlerView = nullptr;
    QWidget* m_headerViewSeparatorLine = nullptr;
    QWidget* m_contentViewSeparatorLine = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QWidget* m_contentView = nullptr;
    QPointer<QVariantAnimation> m_animation;
    std::shared_ptr<Callback> m_pendingCompletion; // the running resize's, until it has run
    std::shared_ptr<VQX3MouseClickHandlerViewDelegate> m_clickRelay;
};

class VQX3ContinuousActionControllerDelegate {
public:
    virtual ~VQX3ContinuousActionControllerDelegate() = default;
    virtual void continuousActionControllerDidTriggerAction(VQX3ContinuousActionController* controller) = 0;
};

// A text-only action for work that takes a while: the action title while idle, the
// progress title beside a running spinner while the work runs. Presses go to the
// delegate while user interaction is enabled; Space or Return on the focused control
// and a screen reader's press action go there as a press does.
class VQX3ContinuousActionController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContinuousActionController");

    explicit VQX3ContinuousActionController(QWidget* parent = nullptr);
    ~VQX3ContinuousActionController() override;

    bool inProgress() const { return m_inProgress; }
    void setInProgress(bool inProgress);
    bool userInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled);
    QString progressTitle() const { return m_progressTitle; }
    void setProgressTitle(const QString& title);
    QString actionTitle() const { return m_actionTitle; }
    void setActionTitle(const QString& title);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);
    QColor disabledTitleColor() const { return m_disabledTitleColor; }
    void setDisabledTitleColor(const QColor& color);
    QFont titleFont() const;
    void setTitleFont(const QFont& font);
    std::weak_ptr<VQX3ContinuousActionControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3ContinuousActionControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    VQX3TextLabel* titleLabel() const { return m_titleLabel; }
    VQX3ProgressIndicator* spinner() const { return m_spinner; }
    bool spinnerAnimating() const;
    VQX3MouseClickHandlerView* clickView() const { return m_clickView; }

    void updateTitle();
    void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView* view);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_inProgress = false;
    bool m_userInteractionEnabled = true;
    QString m_progressTitle, m_actionTitle;
    std::weak_ptr<VQX3ContinuousActionControllerDelegate> m_delegate;
    QColor m_titleColor, m_disabledTitleColor;
    VQX3ProgressIndicator* m_spinner = nullptr;
    VQX3TextLabel* m_titleLabel = nullptr;
    VQX3MouseClickHandlerView* m_clickView = nullptr;
    std::shared_ptr<VQX3MouseClickHandlerViewDelegate> m_clickRelay;
};
