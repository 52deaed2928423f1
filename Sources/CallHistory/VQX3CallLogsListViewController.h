#pragma once

#include <QString>
#include <QWidget>

// The call-history list of the main window.
class VQX3CallLogsListViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogsListViewController");
    explicit VQX3CallLogsListViewController(QWidget* parent = nullptr);
};
