#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QPropertyAnimation;
class QWidget;

// The start-up splash screen: the program's name on an opaque card with rounded corners in the middle of
// the screen. It fades in over 0.2 s when shown and out over 0.2 s when closed, and
// its window closes when the fade-out is done.
class VQX3SplashScreenWindowController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3SplashScreenWindowController");
    static constexpr int FadeDuration = 200; // milliseconds
    static constexpr double CornerRadius = 6.0;

    VQX3SplashScreenWindowController();
    ~VQX3SplashScreenWindowController() override;

    QWidget* window() const;
    void showWindow();
    void close();
    // Shown and not on its way out.
    bool isVisible() const;
    bool isFadingOut() const { return m_fadingOut; }

private:
    void fadeTo(double opacity, bool closeWhenDone);

    std::unique_ptr<QLabel> m_window;
    QPointer<QPropertyAnimation> m_fade;
    bool m_fadingOut = false;
};
