#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// Two small drawn parts the controls are made of: an image view (centred, scaled down
// to fit, with an opacity) and a one-line text label that truncates at the tail.

class VQX3ImageView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3ImageView(QWidget* parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    // Without scaling the image is drawn at its own size, centred (and clipped).
    bool scalesDown() const { return m_scalesDown; }
    void setScalesDown(bool scales) { m_scalesDown = scales; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    double m_opacity = 1.0;
    bool m_scalesDown = true;
};

class VQX3TextLabel : public QWidget {
    Q_OBJECT
public:
    explicit VQX3TextLabel(const QString& text = QString(), QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool underlined() const { return m_underlined; }
    void setUnderlined(bool underlined);
    // The text as drawn in the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_text;
    QColor m_textColor;
    QColor m_backgroundColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_underlined = false;
};
