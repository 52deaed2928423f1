#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class KXVideoSink;

inline const QString VQX3AutomationQIBRecordingPreviewIdentifier =
    QStringLiteral("VQX3AutomationQIBRecordingPreviewIdentifier");

// The picture area of the capture sheet: the camera's live picture or the recorded
// video while it plays (through its video sink), or a still photo, scaled to fit with
// its aspect kept, on the sheet's dark background.
class VQX3QIBCapturePreviewView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3QIBCapturePreviewView(QWidget* parent = nullptr);

    // Where the camera's or the played video's pictures go; they are shown on the main
    // thread as they arrive.
    std::shared_ptr<KXVideoSink> videoSink() const;
    // A still picture in place of the moving one (none: the moving one again).
    void setStillImage(const QImage& image);
    QImage stillImage() const { return m_still; }
    // What is shown now: the still picture, or else the last frame of the sink.
    QImage currentImage() const { return m_still.isNull() ? m_frame : m_still; }
    void clear();
    // Where a picture of that size goes in an area of that size.
    static QRectF fittedRect(const QSizeF& picture, const QSizeF& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Sink;
    void showFrame(const QImage& frame);

    std::shared_ptr<Sink> m_sink;
    QImage m_frame;
    QImage m_still;
};
