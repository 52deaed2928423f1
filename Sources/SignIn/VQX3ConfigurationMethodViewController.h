#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationLoginAutomaticConfigurationButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginAutomaticConfigurationButtonIdentifier");
inline const QString VQX3AutomationLoginManualConfigurationButtonIdentifier =
    QStringLiteral("VQX3AutomationLoginManualConfigurationButtonIdentifier");
inline const QString VQX3AutomationConfigurationMethodViewIdentifier =
    QStringLiteral("VQX3AutomationConfigurationMethodViewIdentifier");

class QLabel;
class VQX3HoverButton;
class VQXLClient;

// The content of the sign-in window's settings popover: offers the other automatic
// configuration method (e-mail address or web address) and manual configuration, and
// restarts the client library's configuration with the chosen method and the same
// starting arguments.
class VQX3ConfigurationMethodViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationMethodViewController");

    VQX3ConfigurationMethodViewController(std::shared_ptr<VQXLClient> client, QWidget* parent = nullptr);

    void updateAutomaticConfigurationButtonTitle();
    void switchToOtherAutomaticConfiguration();
    void switchToManualConfiguration();

    QLabel* descriptionTextField() const { return m_description; }
    VQX3HoverButton* automaticConfigurationButton() const { return m_automatic; }
    VQX3HoverButton* manualConfigurationButton() const { return m_manual; }
    // Closes the window that shows the chooser.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

private:
    void switchTo(int method);

    std::weak_ptr<VQXLClient> m_client;
    QLabel* m_description = nullptr;
    VQX3HoverButton* m_automatic = nullptr;
    VQX3HoverButton* m_manual = nullptr;
    std::function<void()> m_closeHandler;
};
