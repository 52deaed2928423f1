#pragma once

#include <QPushButton>
#include <QRect>

// The details' navigation buttons ("Location Details", "Invitees"): no border, the
// title indented from the left and the image ("configuration-next") at the right end.
class VQX3MeetingButtonCell : public QPushButton {
    Q_OBJECT
public:
    static constexpr int TitleIndent = 46;
    static constexpr int ImageShift = 24;

    // The frames the title and the image are drawn in, from the frames a plain
    // button with its image at the right would give them.
    static QRect titleRect(const QRect& titleFrame);
    static QRect imageRect(const QRect& imageFrame);

    VQX3MeetingButtonCell(const QString& title, const QImage& image, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
