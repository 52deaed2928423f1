#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class KXVideoSink;
class QVariantAnimation;

// The camera preview: shows the last frame that reached its sink, fitted into the view
// with its aspect kept, centred on the view's background. Frames may come from any
// thread; the view repaints on the main thread. The picture is transparent until the
// first frame's size is known and then fades in; clearing the frame makes it
// transparent again, so that each new preview fades in.
class VQX3VideoPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3VideoPreviewView(QWidget* parent = nullptr);
    ~VQX3VideoPreviewView() override;

    // The sink to hand to the capturer; it stays valid as long as the view.
    std::weak_ptr<KXVideoSink> sink() const;
    // The last frame received (null before the first and after clearFrame).
    QImage currentFrame() const;
    quint64 framesReceived() const;
    void clearFrame();
    // How opaque the picture is drawn, from 0 (before the first frame) to 1.
    double previewAlpha() const { return m_alpha; }
    // The length of the fade-in.
    static constexpr int FadeInMilliseconds = 250;

signals:
    // The size of the frames reaching the sink, sent when it first arrives or changes.
    void frameSizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Sink;
    void frameArrived();
    void fadeIn();
    std::shared_ptr<Sink> m_sink;
    QSize m_reportedSize;
    double m_alpha = 0.0;
    QPointer<QVariantAnimation> m_fade;
};
