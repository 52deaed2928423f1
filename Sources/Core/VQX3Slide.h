#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// One tutorial slide: a background picture with a foreground picture drawn over it.
class VQX3Slide {
public:
    // The names are the pictures' own names; pictures read from files have none.
    VQX3Slide(QImage foregroundImage, QImage backgroundImage, QString foregroundName = QString(),
              QString backgroundName = QString());
    // A slide of two picture files, decoded when first drawn and dropped again by
    // releaseImages; the pictures get the given device pixel ratio.
    static VQX3Slide fromFiles(const QString& foregroundPath, const QString& backgroundPath,
                               qreal devicePixelRatio = 1.0);

    const QImage& foregroundImage() const {
        decodeIfNeeded();
        return m_foregroundImage;
    }
    const QImage& backgroundImage() const {
        decodeIfNeeded();
        return m_backgroundImage;
    }
    // The larger width by the larger height of the two pictures.
    QSize size() const;
    // The file the foreground is read from; empty for a slide made of pictures.
    const QString& foregroundPath() const { return m_foregroundPath; }
    // The foreground's name followed by the background's; null without a foreground name.
    QString identifier() const;
    // The composed picture, made on first use and kept.
    const QImage& imageRepresentation() const;
    // Background copied, then the foreground drawn over it, both 1:1 from the top left.
    QImage newImageRepresentation() const;

    // Drops the decoded pictures of a slide read from files (the next use decodes them
    // again); a slide made of pictures keeps them.
    void releaseImages() const;
    bool hasDecodedImages() const;

private:
    void decodeIfNeeded() const;

    QString m_foregroundPath;
    QString m_backgroundPath;
    qreal m_devicePixelRatio = 1.0;
    mutable QImage m_foregroundImage;
    mutable QImage m_backgroundImage;
    QString m_foregroundName;
    QString m_backgroundName;
    mutable QImage m_imageRepresentation;
};
