#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class VQX3CallSession;
class VQX3CallsSession;

inline const QString VQX3AutomationDialInInformationCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationDialInInformationCloseButtonIdentifier");
inline const QString VQX3AutomationDialInInformationWindowIdentifier =
    QStringLiteral("VQX3AutomationDialInInformationWindowIdentifier");
inline const QString VQX3AutomationDialInInformationTextIdentifier =
    QStringLiteral("VQX3AutomationDialInInformationTextIdentifier");
inline const QString VQX3AutomationDialInInformationErrorIdentifier =
    QStringLiteral("VQX3AutomationDialInInformationErrorIdentifier");

// The dial-in information of one conference call, asked for once when the window is
// first shown; one window per call, closed when the call ends.
class VQX3DialInInformationWindowController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialInInformationWindowController");

    explicit VQX3DialInInformationWindowController(std::weak_ptr<VQX3CallSession> callSession);
    ~VQX3DialInInformationWindowController();

    static std::shared_ptr<VQX3DialInInformationWindowController>
    dialInInfoWindowControllerForCallSession(VQX3CallsSession& userSession,
                                             const std::shared_ptr<VQX3CallSession>& callSession);

    void showWindow();
    QWidget* window();
    QString text() const;
    bool isLoading() const;
    // The failure shown when the information could not be fetched; empty otherwise.
    QString errorText() const;

private:
    void loadWindow();
    void windowDidLoad();
    std::weak_ptr<VQX3CallSession> m_callSession;
    QPointer<QWidget> m_window;
    QLabel* m_titleLabel = nullptr;
    QPlainTextEdit* m_textView = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QLabel* m_errorLabel = nullptr;
    bool m_windowMade = false;
    bool m_loaded = false;
    ObserverToken m_callEndToken;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
