#pragma once

#include <QPointF>
#include <QScrollArea>
#include <QSizeF>

class VQX3CenteredClipView;

// The document of a magnifying scroll view: it draws its content at its own size
// (contentSize) and the scroll view scales it; input reaches it in content coordinates.
class VQX3MagnifiedDocumentView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3MagnifiedDocumentView(QWidget* parent = nullptr) : QWidget(parent) {}

    virtual QSizeF contentSize() const = 0;
    double magnification() const { return m_magnification; }
    void setMagnification(double magnification);
    // From the widget's pixels to content coordinates.
    QPointF contentPoint(const QPointF& widgetPoint) const { return widgetPoint / m_magnification; }

protected:
    // Paints the content at magnification 1 (the painter is scaled already).
    virtual void paintContent(QPainter& painter) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    double m_magnification = 1.0;
};

// A scroll view that magnifies its document between the collaboration limits. Its clip
// view (the viewport) is a centred clip view, which fills its background colour and
// keeps a document smaller than the view centred while centring is on.
class VQX3MagnifyingScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit VQX3MagnifyingScrollView(QWidget* parent = nullptr);

    VQX3MagnifiedDocumentView* documentView() const;
    void setDocumentView(VQX3MagnifiedDocumentView* document);
    // Clamped to the limits; keeps the given content point in the middle of the view.
    void setMagnification(double magnification, const QPointF& centeredAtContentPoint);
    void setMagnification(double magnification);
    double magnification() const { return m_magnification; }
    bool centersDocumentView() const;
    void setCentersDocumentView(bool centers);
    VQX3CenteredClipView* clipView() const { return m_clipView; }
    // The visible part of the document, in content coordinates.
    QRectF documentVisibleRect() const;
    // Scrolls so that the content point is the visible rectangle's origin.
    void scrollPoint(const QPointF& contentPoint);

    // The magnification at which the whole content fits a view of that size.
    static double fitFactor(const QSizeF& view, const QSizeF& content);

signals:
    void magnificationChanged(double magnification);

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Where the clip view's centring puts the document for the current scroll position.
    void placeDocument();
    double m_magnification = 1.0;
    VQX3CenteredClipView* m_clipView = nullptr;
};
