#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QWidget>

// Keeps a document smaller than the visible area centred in it, also while magnified.
class VQX3CenteredClipView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CenteredClipView");
    explicit VQX3CenteredClipView(const QColor& backgroundColor = QColor(Qt::transparent), QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool centersDocumentView() const { return m_centersDocumentView; }
    void setCentersDocumentView(bool centers);
    QPointF draggingStartPoint() const { return m_draggingStartPoint; }
    void setDraggingStartPoint(const QPointF& point) { m_draggingStartPoint = point; }
    double magnification() const { return m_magnification; }
    void setMagnification(double magnification);
    QWidget* documentView() const { return m_documentView; }
    void setDocumentView(QWidget* document);

    // The visible bounds for a proposed one, in document coordinates with the origin
    // at the top left: a document narrower (lower) than the visible area gets a
    // negative origin that centres it; otherwise the proposed origin stands. The size
    // is the document's.
    static QRectF constrainBoundsRect(const QRectF& proposed, const QRectF& document, const QRectF& visibleFrame,
                                      double magnification, bool centers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeDocument();
    QColor m_backgroundColor;
    bool m_centersDocumentView = true;
    QPointF m_draggingStartPoint;
    double m_magnification = 1.0;
    QPointer<QWidget> m_documentView;
};

// A clip view whose short document sits at the top; Qt's own origin is the top left.
class VQX3FlippedClipView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    bool isFlipped() const { return true; }
};

// A scroll area whose scrolling can be switched off, and which hands wheel events to
// the enclosing view once it cannot move further.
class VQX3ScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit VQX3ScrollView(QWidget* parent = nullptr);
    bool scrollingEnabled() const { return m_scrollingEnabled; }
    void setScrollingEnabled(bool enabled) { m_scrollingEnabled = enabled; }
    QPoint contentOffset() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_scrollingEnabled = true;
};

// A scroll area whose preferred size is its document's, so layouts size it to content.
class VQX3IntrinsicallySizeableScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override;
};
