#pragma once

#include <QImage>
#include <QSize>

// One picture of a video stream as it travels from a camera, a far end or the SIP
// agent's decoder to the views: an image, shared as QImage is (a copy costs a reference,
// not the pixels). A frame without a picture blanks the sink it reaches.
class KXVideoFrame {
public:
    KXVideoFrame() = default;
    explicit KXVideoFrame(QImage image) : m_image(std::move(image)) {}

    bool isValid() const { return !m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }
    const QImage& image() const { return m_image; }
    QImage toImage() const { return m_image; }

private:
    QImage m_image;
};
