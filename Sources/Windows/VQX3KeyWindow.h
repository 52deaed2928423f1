#pragma once

#include <QPointer>
#include <QWidget>

// A borderless window that takes the keyboard focus when it shows.
class VQX3KeyWindow : public QWidget {
    Q_OBJECT
public:
    explicit VQX3KeyWindow(QWidget* parent = nullptr);
    bool canBecomeKeyWindow() const { return true; }

protected:
    void showEvent(QShowEvent* event) override;
};

// A borderless key window whose content is a view controller's view; it keeps the
// controller for as long as it shows it.
class VQX3WindowWithViewController : public VQX3KeyWindow {
    Q_OBJECT
public:
    explicit VQX3WindowWithViewController(QWidget* parent = nullptr);
    QWidget* viewController() const { return m_viewController; }
    // Replaces the content; the earlier controller is released.
    void setViewController(QWidget* controller);

private:
    QPointer<QWidget> m_viewController;
};
