#pragma once

#include <QString>
#include <QWidget>

// The Join Meeting screen of the meeting-only forms.
class VQX3JoinMeetingViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3JoinMeetingViewController");
    explicit VQX3JoinMeetingViewController(QWidget* parent = nullptr);
};
