#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

class VQX3WhiteboardToolsColorView;

class VQX3WhiteboardToolsColorViewDelegate {
public:
    virtual ~VQX3WhiteboardToolsColorViewDelegate() = default;
    virtual void setPickedColor(const QColor& color) = 0;
};

// One colour swatch of the colour popover: a press moves the shared "picked" mark into
// it and reports its colour.
class VQX3WhiteboardToolsColorView : public QAbstractButton {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3WhiteboardToolsColorView");

    VQX3WhiteboardToolsColorView(const QColor& color, VQX3WhiteboardToolsColorViewDelegate* delegate,
                                 QWidget* pickedColorIndicator, QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_color; }
    void addSelectedIndicator();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    VQX3WhiteboardToolsColorViewDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_indicator;
};
