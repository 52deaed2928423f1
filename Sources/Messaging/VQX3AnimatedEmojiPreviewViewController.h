#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMovie;
class QPushButton;

inline const QString VQX3AutomationQIBAnimatedEmojiPreviewImageIdentifier =
    QStringLiteral("VQX3AutomationQIBAnimatedEmojiPreviewImageIdentifier");
inline const QString VQX3AutomationQIBAnimatedEmojiPreviewCloseIdentifier =
    QStringLiteral("VQX3AutomationQIBAnimatedEmojiPreviewCloseIdentifier");

// The preview's content: the chosen emoji's image, playing or still, and a close
// button that runs the close handler.
class VQX3AnimatedEmojiPreviewViewController : public QWidget {
public:
    static constexpr int ImageSize = 56;

    explicit VQX3AnimatedEmojiPreviewViewController(QWidget* parent = nullptr);

    QLabel* imageView() const { return m_imageView; }
    // The label that shows the image (the view keeps it weakly).
    void setImageView(QLabel* imageView) { m_imageView = imageView; }
    const std::function<void()>& closeHandler() const { return m_closeHandler; }
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    void closeButtonClicked();

    // Shows the image of that name: its still picture, or the animation played with
    // the image's own timing.
    void showImageNamed(const QString& imageName, bool animated);
    // Whether the image view plays an animation now.
    bool isAnimating() const;
    // Stops the animation (the preview is closing).
    void stopAnimating();

private:
    QPointer<QLabel> m_imageView;
    QPushButton* m_close = nullptr;
    QPointer<QMovie> m_movie;
    std::function<void()> m_closeHandler;
};
