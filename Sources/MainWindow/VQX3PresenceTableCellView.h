#pragma once

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/Foundation/Notifications.h"

#include <QImage>
#include <QWidget>

inline const QString VQX3AutomationPresenceTableCellViewActivePresenceImageIdentifier =
    QStringLiteral("VQX3AutomationPresenceTableCellViewActivePresenceImageIdentifier");
inline const QString VQX3AutomationPresenceTableCellViewIdentifier =
    QStringLiteral("VQX3AutomationPresenceTableCellViewIdentifier");
inline const QString VQX3AutomationPresenceTableCellViewPresenceIconImageIdentifier =
    QStringLiteral("VQX3AutomationPresenceTableCellViewPresenceIconImageIdentifier");
inline const QString VQX3AutomationPresenceTableCellViewPresenceTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationPresenceTableCellViewPresenceTitleTextFieldIdentifier");

class QLabel;

// One presence choice: the state's icon and title, a mark on the current choice and
// a row background that shows the hover state. A cell bound to a contact follows the
// contact's presence.
class VQX3PresenceTableCellView : public QWidget {
public:
    explicit VQX3PresenceTableCellView(QWidget* parent = nullptr);
    ~VQX3PresenceTableCellView() override;

    void setPresenceTitle(const QString& title);
    void setPresenceIcon(const QImage& image);
    void setActivePresenceImageVisible(bool visible);
    void setHighlightedColor(const QColor& color);
    // Title and icon of a presence state.
    void setPresenceState(KXPresenceState state);
    // Shows the contact's presence now and after every change.
    void bindToContact(const VQX3ContactPtr& contact);

    QLabel* presenceTitleTextField() const { return m_title; }
    QLabel* presenceIconImage() const { return m_icon; }
    QLabel* activePresenceImage() const { return m_active; }
    QColor highlightedColor() const { return m_highlight; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_active = nullptr;
    QColor m_highlight;
    std::weak_ptr<VQX3Contact> m_contact;
    ObserverToken m_presenceObserver;
};
