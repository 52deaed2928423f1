#pragma once

#include <QString>
#include <QWidget>

// The calendar screen of the main window: the user's meetings with their join data.
class VQX3MeetingsViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingsViewController");
    explicit VQX3MeetingsViewController(QWidget* parent = nullptr);
};
