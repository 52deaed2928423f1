#pragma once

#include <QPointer>
#include <QWidget>

inline const QString VQX3AutomationUserPopupWindowIdentifier =
    QStringLiteral("VQX3AutomationUserPopupWindowIdentifier");

class VQX3UserPopupWindowController;

// The borderless window of the user popup, with a shadow and not movable. A click
// outside it closes it, as Escape does; hiding first ends any editing in it, so a
// note being typed is published before the window goes.
class VQX3UserPopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit VQX3UserPopupWindow(QWidget* parent = nullptr);

    void setWindowController(VQX3UserPopupWindowController* controller) { m_windowController = controller; }
    VQX3UserPopupWindowController* windowController() const { return m_windowController; }
    bool canBecomeKeyWindow() const { return true; }
    // Ends editing, then hides.
    void orderOut();
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<VQX3UserPopupWindowController> m_windowController;
};
