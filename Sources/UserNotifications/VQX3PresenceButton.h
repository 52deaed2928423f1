#pragma once

#include "VQX3EngagementBarButton.h"

#include <QImage>
#include <QRectF>

inline const QString VQX3AutomationPresenceButtonBackgroundImageViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceButtonBackgroundImageViewIdentifier");
inline const QString VQX3AutomationPresenceButtonForegroundImageViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceButtonForegroundImageViewIdentifier");
inline const QString VQX3AutomationPresenceButtonPresenceBadgeViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceButtonPresenceBadgeViewIdentifier");

class QLabel;
class VQX3RoundImageView;

// The engagement bar's own-presence button: its round background ("engbar-avatar-n",
// "-h", "-d") over the whole button, the user's picture ("current_user_avatar") round and
// inset from the edges, and the presence badge over the top left corner.
class VQX3PresenceButton : public VQX3EngagementBarButton {
public:
    explicit VQX3PresenceButton(const QString& imageBaseName, QWidget* parent = nullptr);

    void setPresenceStatusImage(const QImage& image) override;
    void setPresenceStatusImageAccessibilityDescription(const QString& text);
    void setForegroundImageAccessibilityDescription(const QString& text);
    void setBackgroundImageAccessibilityDescription(const QString& text);

    QLabel* presenceBadgeView() const { return m_badge; }
    VQX3RoundImageView* foregroundImageView() const { return m_foreground; }
    QLabel* backgroundImageView() const { return m_background; }

    // Frames in the button's coordinates (points, origin bottom left): the
    // foreground inset by 6 on every side and the 14 by 14 badge at (0, 22).
    static QRectF foregroundFrame(const QRectF& bounds);
    static QRectF badgeFrame();
    // The background picture of the button's state; null when the bundle has none.
    QImage backgroundPicture() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutViews();
    // Parts of the button a screen reader names; the button draws its background and the
    // badge, the round view its picture.
    QLabel* m_background = nullptr;
    VQX3RoundImageView* m_foreground = nullptr;
    QLabel* m_badge = nullptr;
};
