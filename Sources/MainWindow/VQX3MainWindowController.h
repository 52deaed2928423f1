#pragma once

#include <QString>

#include <functional>
#include <memory>

// The main window's controller. Until the main window is built it holds what the
// rest of the program relies on: the termination-signal block that logs the forced
// quit and cleans up before the process ends, which the application stores when it
// makes the controller.
class VQX3MainWindowController : public std::enable_shared_from_this<VQX3MainWindowController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MainWindowController");
    inline static const QString WindowNibName = QStringLiteral("VQX3MainWindow");

    explicit VQX3MainWindowController(QString windowNibName);
    static std::shared_ptr<VQX3MainWindowController> initWithWindowNibName(const QString& windowNibName);

    QString windowNibName() const { return m_windowNibName; }
    // The block to run on SIGTERM; it holds the controller weakly.
    std::function<void()> sigtermCompletionHandler();
    void cleanBeforeLogout();

private:
    QString m_windowNibName;
};
