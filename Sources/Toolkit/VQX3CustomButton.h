#pragma once

#include "Sources/Support/VQX3AttributedString.h"
#include "VQX3ControlParts.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPushButton>

class QPainter;

// Draws a push button in the program's looks for a button type: a rounded shape,
// idle a vertical gradient inside a 1-point darker rim, pressed the darker colour
// over the whole shape. Type 0 is the default button, 1 the cancel button; any
// other type draws like the default button.
class VQX3CustomButtonCell {
public:
    enum ButtonType : int { Default = 0, Cancel = 1 };
    inline static const double CornerRadius = 3.0;
    inline static const float ShadeValue = 0.12f;

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    int vqx3ButtonType() const { return m_buttonType; }
    void setVQX3ButtonType(int type) { m_buttonType = type; }
    // The fill colour, taken from the type at every bezel drawing.
    QColor backgroundColor() const { return m_backgroundColor; }

    // Each looks the theme up anew.
    QColor getColorForButtonType() const;
    QColor getTextColorForButtonType() const;
    QFont getFontNameAndSizeForButtonType() const;

    void drawBezelWithFrame(QPainter* painter, const QRectF& frame, bool highlighted);
    void drawTitle(QPainter* painter, const QString& title, const QRectF& frame) const;

private:
    QColor m_color;
    int m_buttonType = Default;
    QColor m_backgroundColor;
};

// A push button drawn by a VQX3CustomButtonCell.
class VQX3CustomButton : public QPushButton {
    Q_OBJECT
public:
    explicit VQX3CustomButton(const QString& title = QString(), QWidget* parent = nullptr);
    VQX3CustomButtonCell* cell() { return &m_cell; }
    void setVQX3ButtonType(int type);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VQX3CustomButtonCell m_cell;
};

// The box of a check box: the selection image (or the button's own image) while
// checked, nothing in any other state.
class VQX3CustomCheckboxButtonCell {
public:
    QImage selectionImage() const { return m_selectionImage; }
    void setSelectionImage(const QImage& image) { m_selectionImage = image; }
    // One shared transparent image, made on first use.
    static const QImage& emptyImage();
    // The image drawn for the state, given the button's own image.
    QImage imageForState(Qt::CheckState state, const QImage& image) const;

private:
    QImage m_selectionImage;
};

// A check box drawn by a VQX3CustomCheckboxButtonCell, its title after the box.
class VQX3CustomCheckboxButton : public QCheckBox {
    Q_OBJECT
public:
    explicit VQX3CustomCheckboxButton(const QString& title = QString(), QWidget* parent = nullptr);
    VQX3CustomCheckboxButtonCell* cell() { return &m_cell; }
    // The button's own image.
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // What the box shows now.
    QImage shownImage() const { return m_cell.imageForState(checkState(), m_image); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    VQX3CustomCheckboxButtonCell m_cell;
    QImage m_image;
};

// Keeps a disabled button's title in its own colours: while the button is enabled
// the title it is given is drawn, while disabled its own attributed title.
class VQX3TextColorButtonCell : public VQX3ButtonCell {
public:
    VQX3AttributedString attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(const VQX3AttributedString& title) { m_attributedTitle = title; }
    // The given text and colour while enabled or without an own title.
    void titleToDraw(bool enabled, QString* title, QColor* color) const override;

private:
    VQX3AttributedString m_attributedTitle;
};
