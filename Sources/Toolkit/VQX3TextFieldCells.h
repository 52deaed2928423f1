#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPainter;

// How a text is placed and drawn inside a field's bounds (top-left coordinates).
class VQX3TextCell {
public:
    virtual ~VQX3TextCell() = default;
    // Where the text goes; by default the bounds themselves.
    virtual QRectF titleRectForBounds(const QRectF& bounds, const QString& text, const QFont& font,
                                      Qt::Alignment alignment) const;
    virtual void drawInteriorWithFrame(QPainter* painter, const QRectF& frame, const QString& text, const QFont& font,
                                       const QColor& color, Qt::Alignment alignment) const;
};

// A cell with horizontal padding on the side the text is aligned to, and optionally
// its text centred vertically.
class VQX3TextFieldCell : public VQX3TextCell {
public:
    bool verticallyCentered() const { return m_verticallyCentered; }
    void setVerticallyCentered(bool centered) { m_verticallyCentered = centered; }
    double padding() const { return m_padding; }
    void setPadding(double padding) { m_padding = padding; }

    // Left alignment: moved right and narrowed by the padding; right alignment:
    // narrowed by it; any other alignment: unchanged.
    QRectF drawingRectForBounds(const QRectF& bounds, Qt::Alignment alignment) const;
    QRectF titleRectForBounds(const QRectF& bounds, const QString& text, const QFont& font,
                              Qt::Alignment alignment) const override;
    void drawInteriorWithFrame(QPainter* painter, const QRectF& frame, const QString& text, const QFont& font,
                               const QColor& color, Qt::Alignment alignment) const override;
    // The lines a centred cell draws in a rectangle of this size: the text wrapped at its
    // width, as many whole lines as its height holds (one at least), the last ending in an
    // ellipsis when text is left over.
    static QStringList visibleLines(const QString& text, const QFont& font, const QSizeF& size);

private:
    bool m_verticallyCentered = false;
    double m_padding = 0;
};

// A cell that puts its text against the bottom edge of the bounds while it fits.
class VQX3VerticalAligmentTextFieldCell : public VQX3TextCell {
public:
    QRectF titleRectForBounds(const QRectF& bounds, const QString& text, const QFont& font,
                              Qt::Alignment alignment) const override;
};

// The padded frame of a combo box's text: narrowed by the padding, and moved right
// by it unless the text is aligned right.
class VQX3ComboBoxCell {
public:
    double padding() const { return m_padding; }
    void setPadding(double padding) { m_padding = padding; }
    QRectF drawingFrame(const QRectF& frame, Qt::Alignment alignment) const;

private:
    double m_padding = 0;
};

// The magnifier of a search field sits at the field's left edge.
namespace VQX3CustomSearchFieldCell {
QRectF searchButtonRectForBounds(const QRectF& platformRect);
} // namespace VQX3CustomSearchFieldCell

// A read-only text drawn through a cell.
class VQX3CellTextField : public QWidget {
    Q_OBJECT
public:
    explicit VQX3CellTextField(std::shared_ptr<VQX3TextCell> cell, const QString& text = QString(),
                               QWidget* parent = nullptr);
    VQX3TextCell* cell() const { return m_cell.get(); }
    QString text() const { return m_text; }
    void setText(const QString& text);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    // Where the text is drawn now.
    QRectF titleRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<VQX3TextCell> m_cell;
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_textColor;
};

// A search field with the magnifier at its left edge, the text after it.
class VQX3CustomSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit VQX3CustomSearchField(QWidget* parent = nullptr);
    QRectF searchButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_magnifier;
};
