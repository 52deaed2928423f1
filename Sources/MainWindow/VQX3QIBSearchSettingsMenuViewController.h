#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

inline const QString VQX3AutomationQIBSearchSettingsMenuViewControllerIdentifier =
    QStringLiteral("VQX3AutomationQIBSearchSettingsMenuViewControllerIdentifier");

// The content of the small popover of the main window's Messages tab: the "Messages"
// label and the "Search All Messages" switch (a titled check box, toggled with Space),
// on white with a light grey border. The popover's owner wires the switch.
class VQX3QIBSearchSettingsMenuViewController : public QWidget {
public:
    inline static const QString SearchMessagesButtonIdentifier =
        QStringLiteral("VQX3AutomationMainWindowDashboardMenuSearchMessagesButtonIdentifier");

    explicit VQX3QIBSearchSettingsMenuViewController(QWidget* parent = nullptr);

    QCheckBox* searchMessagesButton() const;
    QLabel* meaagesLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QCheckBox> m_searchMessagesButton;
    QPointer<QLabel> m_messagesLabel;
};
