#pragma once

#include "VQX3ErrorNotification.h"

#include <QFont>
#include <QString>

// The texts of the error-center list: a title line and a description per entry,
// chosen by the entry's type, its data and the current configuration.
class VQX3ErrorCenterViewController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorCenterViewController");

    struct EntryText {
        QString title;
        QString description;
    };
    static EntryText textForNotification(const VQX3ErrorNotificationPtr& notification);
    // The styled text of a row (rich text): the title in "VQX3BlueGray", a line
    // break, the description in "VQX3MidGray"; the description alone without title.
    static QString attributedDescriptionForNotification(const VQX3ErrorNotificationPtr& notification);
    static QString credentialErrorDescriptionForNotification(const VQX3ErrorNotificationPtr& notification);
    static QFont notificationDescriptionFont();
    static constexpr double NotificationMaximumLineHeight = 15;
};
