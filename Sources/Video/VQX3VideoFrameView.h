#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class VQX3VideoRenderingView;

inline const QString VQX3AutomationVideoFrameViewContainerIdentifier =
    QStringLiteral("VQX3AutomationVideoFrameViewContainerIdentifier");
inline const QString VQX3AutomationVideoFrameViewIdentifier = QStringLiteral("VQX3AutomationVideoFrameViewIdentifier");
inline const QString VQX3AutomationVideoFrameViewHighlightIdentifier =
    QStringLiteral("VQX3AutomationVideoFrameViewHighlightIdentifier");
inline const QString VQX3AutomationVideoFrameViewHighlightingMarkerIdentifier =
    QStringLiteral("VQX3AutomationVideoFrameViewHighlightingMarkerIdentifier");
inline const QString VQX3AutomationVideoFrameViewTitleBannerIdentifier =
    QStringLiteral("VQX3AutomationVideoFrameViewTitleBannerIdentifier");
inline const QString VQX3AutomationVideoFrameViewTitleLabelIdentifier =
    QStringLiteral("VQX3AutomationVideoFrameViewTitleLabelIdentifier");

// One tile of the video grid: black, with the video kept at its own shape in the
// middle, a white border and marker while the participant talks, and a banner with
// the participant's name.
class VQX3VideoFrameView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoFrameView");
    static constexpr int BannerHeight = 22;

    explicit VQX3VideoFrameView(QWidget* parent = nullptr);

    VQX3VideoRenderingView* contentView() const { return m_contentView; }
    void setContentView(VQX3VideoRenderingView* view);
    // The area inside the tile that receives the video; without one no video shows.
    QWidget* containerView() const { return m_containerView; }
    void setContainerView(QWidget* view);
    double widthToHeightRatio() const { return m_ratio; }
    void setWidthToHeightRatio(double ratio);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QImage highlightingMarker() const { return m_marker; }
    void setHighlightingMarker(const QImage& marker);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool showsTitle() const { return m_showsTitle; }
    void setShowsTitle(bool shows);
    QLabel* titleLabel() const { return m_titleLabel; }
    QWidget* titleBanner() const { return m_titleBanner; }
    QWidget* highlightFrame() const { return m_frame; }
    // Places the video inside the tile by the shapes of both.
    void updateContentLayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateUI();

    QPointer<VQX3VideoRenderingView> m_contentView;
    QPointer<QWidget> m_containerView;
    QMetaObject::Connection m_ratioConnection;
    double m_ratio;
    QString m_title;
    QImage m_marker;
    bool m_highlighted = false;
    bool m_showsTitle = true;
    QWidget* m_frame = nullptr;
    QLabel* m_markerView = nullptr;
    QWidget* m_titleBanner = nullptr;
    QLabel* m_titleLabel = nullptr;
};
