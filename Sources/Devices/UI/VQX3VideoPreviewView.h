#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class KXVideoSink;

// The camera preview: shows the last frame that reached its sink, fitted into the view
// with its aspect kept, centred on the view's background. Frames may come from any
// thread; the view repaints on the main thread.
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Sink;
    std::shared_ptr<Sink> m_sink;
};
