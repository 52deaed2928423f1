#pragma once

#include "VQX3NSLayoutConstraintExtension.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QLabel;
class VQX3LineView;

// Shows at most one content view, pinned to its edges, and switches between the
// owner's size rules for its empty and its full state while it has a parent.
class VQX3ContainerView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3ContainerView(QWidget* parent = nullptr);

    QList<VQX3SizeConstraint> fullContainerConstraintsArray() const { return m_full; }
    void setFullContainerConstraintsArray(const QList<VQX3SizeConstraint>& constraints);
    QList<VQX3SizeConstraint> emptyContainerConstraintsArray() const { return m_empty; }
    void setEmptyContainerConstraintsArray(const QList<VQX3SizeConstraint>& constraints);

    // The view becomes the only content; earlier content is removed.
    void addSubview(QWidget* view);
    QWidget* contentView() const { return m_content; }

protected:
    void childEvent(QChildEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateState();
    static void setActive(QList<VQX3SizeConstraint>& constraints, bool active);
    QList<VQX3SizeConstraint> m_full;
    QList<VQX3SizeConstraint> m_empty;
    QPointer<QWidget> m_content;
    const QObject* m_contentIdentity = nullptr; // compared only: the pointer is gone once it is deleted
};

// Covers content with a translucent background, an optional image and an optional
// wrapped message; presses and wheel events stop here.
class VQX3CoverView : public QWidget {
    Q_OBJECT
public:
    VQX3CoverView(const std::optional<QImage>& image, const QString& message, const std::optional<QColor>& textColor,
                  const QColor& bgColor, double bgAlpha, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    void setMessage(const QString& message);
    void setAlpha(double alpha);
    QWidget* backgroundView() const;
    QLabel* imageView() const { return m_imageView; }
    QLabel* messageTextField() const { return m_messageTextField; }
    // The message's frame: 10 points from each side, its centre half the image's height
    // below the cover's centre.
    static QRect messageFrame(const QSize& cover, int messageHeight, int imageHeight);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layoutContent();
    VQX3LineView* m_backgroundView = nullptr;
    QLabel* m_imageView = nullptr;
    QLabel* m_messageTextField = nullptr;
    QColor m_bgColor;
};

// A tinted, bordered layer over the whole of a host; the pointer passes through it.
class VQX3OverlayView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3OverlayView(QWidget* parent = nullptr);
    // A new overlay as the host's frontmost child, following the host's size.
    static VQX3OverlayView* addOverlayToView(QWidget* host);
    void configureLayer();

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    // The overlay's alpha value: 0 draws nothing (the overlay is then hidden), 1 draws
    // its tint and border as they are.
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha);
    // The animator's fade to an alpha value, over the platform's default 0.25 s.
    void animateAlphaValue(double alpha, double seconds = 0.25);
    // The alpha value shown, or the one a running fade ends at.
    double targetAlphaValue() const { return m_targetAlphaValue; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void updateTransparency();
    QColor m_borderColor;
    QColor m_backgroundColor;
    double m_borderWidth = 2.0;
    double m_alphaValue = 1.0;
    double m_targetAlphaValue = 1.0;
    QPointer<QVariantAnimation> m_fade;
};

// Shows or hides its content by setting its container's height (width when
// horizontal) to the content's length or to 0.
class VQX3ExpandableView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3ExpandableView(QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool horizontal() const { return m_horizontal; }
    void setHorizontal(bool horizontal) { m_horizontal = horizontal; }
    QWidget* contentView() const { return m_contentView; }
    void setContentView(QWidget* view);
    QWidget* containerView() const { return m_containerView; }
    void setContainerView(QWidget* view);
    VQX3SizeConstraint heightConstraint() const { return m_heightConstraint; }
    void setHeightConstraint(const VQX3SizeConstraint& constraint);

    double expandedDimensionLength() const;
    void updateExpandingConstraint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUp();
    bool m_expanded = false;
    bool m_horizontal = false;
    QPointer<QWidget> m_contentView;
    QPointer<QWidget> m_containerView;
    VQX3SizeConstraint m_heightConstraint;
};

// Shrinks to zero width and/or height while it has no child view.
class VQX3AutocompressingView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3AutocompressingView(QWidget* parent = nullptr);
    bool shouldCompressHorizontally() const { return m_compressHorizontally; }
    void setShouldCompressHorizontally(bool compress);
    bool shouldCompressVertically() const { return m_compressVertically; }
    void setShouldCompressVertically(bool compress);
    void updateCompressingConstraints();
    bool isCompressedHorizontally() const { return m_width.isActive(); }
    bool isCompressedVertically() const { return m_height.isActive(); }

protected:
    void childEvent(QChildEvent* event) override;

private:
    bool hasChildViews() const;
    bool m_compressHorizontally = false;
    bool m_compressVertically = false;
    VQX3SizeConstraint m_width;
    VQX3SizeConstraint m_height;
};

// A grey, centred text in an empty list or section.
class VQX3PlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3PlaceholderView(const QString& text = QString(), QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QLabel* placeholderTextField() const { return m_placeholderTextField; }

private:
    QString m_text;
    QLabel* m_placeholderTextField = nullptr;
};

// The same, as the row view of a table.
class VQX3PlaceholderRowView : public VQX3PlaceholderView {
    Q_OBJECT
public:
    using VQX3PlaceholderView::VQX3PlaceholderView;
};
