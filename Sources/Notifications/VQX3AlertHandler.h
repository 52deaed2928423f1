#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The process-wide alert service: alerts over the application's windows.
class VQX3AlertHandler {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AlertHandler");
    using ButtonHandler = std::function<void(int index)>;

    static VQX3AlertHandler& sharedInstance();

    // Shows a titled alert; the handler gets the pressed button's index.
    void showAlertWithTitle(const QString& title, const QString& message, const QStringList& buttonNames,
                            const QString& preferredWindowIdentifier, const QString& emblemImage,
                            ButtonHandler buttonHandler);
    void closeAllAlerts();

    int openAlertCount() const { return m_openAlerts; }

private:
    int m_openAlerts = 0;
};
