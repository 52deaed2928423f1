#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

inline const QString VQX3AutomationQIBSearchSettingsMenuViewControllerIdentifier =
    QStringLiteral("VQX3AutomationQIBSearchSettingsMenuViewControllerIdentifier");

// The content of the small popover of the main window's search field: the "Messages"
// label over the "Search All Messages" switch. The popover's owner wires the switch.
class VQX3QIBSearchSettingsMenuViewController : public QWidget {
public:
    inline static const QString SearchMessagesButtonIdentifier =
        QStringLiteral("VQX3AutomationMainWindowDashboardMenuSearchMessagesButtonIdentifier");

    explicit VQX3QIBSearchSettingsMenuViewController(QWidget* parent = nullptr);

    QCheckBox* searchMessagesButton() const;
    QLabel* meaagesLabel() const;

private:
    QPointer<QCheckBox> m_searchMessagesButton;
    QPointer<QLabel> m_messagesLabel;
};
