#pragma once

#include "VQX3AlertButtonModel.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class VQX3Alert;

inline const QString VQX3AlertWindowIdentifier = QStringLiteral("VQX3AlertWindowIdentifier");
inline const QString VQX3AutomationAlertViewIdentifierFormat = QStringLiteral("VQX3AutomationAlertView%@Identifier");

// What the alert tells its host handler about its appearance.
class VQX3AlertDelegate {
public:
    virtual ~VQX3AlertDelegate() = default;
    virtual void alertWillAppear(VQX3Alert&) {}
    virtual void alertDidDisappear(VQX3Alert&) {}
    virtual void alertParentWindowWillClose(const std::shared_ptr<VQX3Alert>&) {}
};

// One in-window alert: a panel laid over its host window like a sheet, which reports
// the index of the pressed button to its handler once. Closing it again reports
// nothing.
class VQX3Alert : public std::enable_shared_from_this<VQX3Alert> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Alert");
    using ButtonHandler = std::function<void(qint64 index)>;
    using DontShowAgainHandler = std::function<void(qint64 index, bool dontShowAgain)>;
    // The program closed the alert.
    static constexpr qint64 ClosedByProgramIndex = 2147483647;
    // A progress alert closed through its handle.
    static constexpr qint64 ClosedByHandleIndex = 999;

    VQX3Alert(QString title, QString message, QString emblemImage, QList<VQX3AlertButtonModel> buttonModels,
              DontShowAgainHandler dontShowAgainHandler, ButtonHandler buttonHandler);
    ~VQX3Alert();
    VQX3Alert(const VQX3Alert&) = delete;
    VQX3Alert& operator=(const VQX3Alert&) = delete;

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString emblemImage() const { return m_emblemImage; }
    QList<VQX3AlertButtonModel> buttonModels() const { return m_buttonModels; }

    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    QString preferredWindowIdentifier() const { return m_preferredIdentifier; }
    void setPreferredWindowIdentifier(const QString& identifier) { m_preferredIdentifier = identifier; }
    QWidget* windowToDisplayAlert() const { return m_host; }
    void setWindowToDisplayAlert(QWidget* window) { m_host = window; }
    void setDelegate(std::weak_ptr<VQX3AlertDelegate> delegate) { m_delegate = std::move(delegate); }
    bool restoreAfterParentWindowCloses() const { return m_restore; }
    void setRestoreAfterParentWindowCloses(bool restore) { m_restore = restore; }
    int restoreRetryAttempts() const { return m_retryAttempts; }
    void setRestoreRetryAttempts(int attempts) { m_retryAttempts = attempts; }
    QString backgroundColorKey() const { return m_backgroundColorKey; }
    void setBackgroundColorKey(const QString& key) { m_backgroundColorKey = key; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    void setShowsProgress(bool progress) { m_progress = progress; }

    // Lays the panel over the window; the window is dimmed through the delegate.
    void showInWindow(QWidget* window);
    // Runs the button handler with the index the first time; false once closed.
    bool close(qint64 index);
    bool isShown() const;
    bool isClosed() const { return m_closed; }
    // The panel while shown.
    QWidget* panel() const { return m_panel; }
    // Presses a button as the user would.
    void pressButton(int index);

private:
    void buildPanel(QWidget* host);
    void hostWillClose();

    QString m_title;
    QString m_message;
    QString m_emblemImage;
    QList<VQX3AlertButtonModel> m_buttonModels;
    DontShowAgainHandler m_dontShowAgainHandler;
    ButtonHandler m_buttonHandler;
    QString m_identifier = VQX3AlertWindowIdentifier;
    QString m_preferredIdentifier;
    QString m_backgroundColorKey = QStringLiteral("VQX3AlertBackgroundColor");
    double m_cornerRadius = 0;
    bool m_progress = false;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_panel;
    QPointer<QObject> m_hostWatcher;
    std::weak_ptr<VQX3AlertDelegate> m_delegate;
    // An alert on screen keeps itself alive, as a shown window does, until it closes.
    std::shared_ptr<VQX3Alert> m_selfWhileShown;
    bool m_restore = false;
    int m_retryAttempts = 0;
    bool m_closed = false;
    bool m_dontShowAgain = false;
};
