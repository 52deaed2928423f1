#pragma once

#include <QString>
#include <QWidget>

// The home screen (the dashboard of the day). Its delegate is the main window
// controller; until its sections are built it greets the user.
class VQX3NexboardViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardViewController");
    VQX3NexboardViewController(void* delegate, void* callLogDetailsDelegate, QWidget* parent = nullptr);
};
