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

    const QImage& foregroundImage() const { return m_foregroundImage; }
    const QImage& backgroundImage() const { return m_backgroundImage; }
    // The larger width by the larger height of the two pictures.
    QSize size() const;
    // The foreground's name followed by the background's; null without a foreground name.
    QString identifier() const;
    // The composed picture, made on first use and kept.
    const QImage& imageRepresentation() const;
    // Background copied, then the foreground drawn over it, both 1:1 from the top left.
    QImage newImageRepresentation() const;

private:
    QImage m_foregroundImage;
    QImage m_backgroundImage;
    QString m_foregroundName;
    QString m_backgroundName;
    mutable QImage m_imageRepresentation;
};
