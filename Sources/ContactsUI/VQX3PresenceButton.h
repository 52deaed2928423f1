#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

inline const QString VQX3AutomationPresenceButtonBackgroundImageViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceButtonBackgroundImageViewIdentifier");
inline const QString VQX3AutomationPresenceButtonForegroundImageViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceButtonForegroundImageViewIdentifier");
inline const QString VQX3AutomationPresenceButtonIdentifier = QStringLiteral("VQX3AutomationPresenceButtonIdentifier");
inline const QString VQX3AutomationPresenceButtonPresenceBadgeViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceButtonPresenceBadgeViewIdentifier");

class QLabel;

// The engagement bar's presence button: a foreground picture inset from the edges
// and the presence badge over its left edge.
class VQX3PresenceButton : public QWidget {
public:
    explicit VQX3PresenceButton(QWidget* parent = nullptr);

    void setPresenceStatusImage(const QImage& image);
    QImage presenceStatusImage() const { return m_statusImage; }
    void setPresenceStatusImageAccessibilityDescription(const QString& text);
    void setForegroundImage(const QImage& image);
    void setForegroundImageAccessibilityDescription(const QString& text);
    void setBackgroundImageAccessibilityDescription(const QString& text);

    QLabel* presenceBadgeView() const { return m_badge; }
    QLabel* foregroundImageView() const { return m_foreground; }
    QLabel* backgroundImageView() const { return m_background; }

    // Frames in the button's coordinates (points, origin bottom left): the
    // foreground inset by 6 on every side and the 14 by 14 badge at (0, 22).
    static QRectF foregroundFrame(const QRectF& bounds);
    static QRectF badgeFrame();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    QLabel* m_background = nullptr;
    QLabel* m_foreground = nullptr;
    QLabel* m_badge = nullptr;
    QImage m_statusImage;
};
