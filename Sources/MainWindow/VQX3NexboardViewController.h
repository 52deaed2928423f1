#pragma once

#include <QString>
#include <QWidget>

// The home screen (the dashboard of the day). Its delegate is the main window
// controller. It shows the call history's History section when the history provides
// its view; otherwise it greets the user.
class VQX3NexboardViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardViewController");
    inline static const QString HistorySectionClassName = QStringLiteral("VQX3NexboardCallLogsSectionDataProvider");
    VQX3NexboardViewController(void* delegate, void* callLogDetailsDelegate, QWidget* parent = nullptr);
};
