#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVariantAnimation;
class VQX3ImageView;

// A sliding information strip (icon and text) that slides in from below the bottom
// edge of its view and out again. The strip's offset from the bottom edge is 0 when
// shown and minus the view's height when hidden; it starts hidden.
class VQX3TooltipViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3TooltipViewController");
    static constexpr int AnimationDuration = 300; // ms

    explicit VQX3TooltipViewController(QWidget* parent = nullptr);
    ~VQX3TooltipViewController() override;

    void showViewAnimated(bool animated, const QString& text);
    void hideViewAnimated(bool animated);
    void show(bool show, bool animated);

    QWidget* slidingView() const { return m_slidingView; }
    VQX3ImageView* infoIcon() const { return m_infoIcon; }
    QLabel* infoLabel() const { return m_infoLabel; }
    // The constant between the strip's bottom edge and the view's bottom edge.
    double slidingViewBottomEdgeConstant() const { return m_bottomEdge; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBottomEdge(double constant);

    QWidget* m_slidingView = nullptr;
    VQX3ImageView* m_infoIcon = nullptr;
    QLabel* m_infoLabel = nullptr;
    QPointer<QVariantAnimation> m_animation;
    double m_bottomEdge = 0;
};
