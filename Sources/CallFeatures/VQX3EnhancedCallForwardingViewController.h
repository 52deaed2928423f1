#pragma once

#include "VQX3EnhancedCallForwardingStatus.h"

#include "Platform/Foundation/Notifications.h"

#include <QDialog>
#include <QString>

#include <array>

inline const QString VQX3AutomationEnhancedForwardingCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationEnhancedForwardingCancelButtonIdentifier");
inline const QString VQX3AutomationEnhancedForwardingOKButtonIdentifier =
    QStringLiteral("VQX3AutomationEnhancedForwardingOKButtonIdentifier");
inline const QString VQX3AutomationEnhancedForwardingInternalIdentifier =
    QStringLiteral("VQX3AutomationEnhancedForwardingInternalIdentifier");
inline const QString VQX3AutomationEnhancedForwardingExternalIdentifier =
    QStringLiteral("VQX3AutomationEnhancedForwardingExternalIdentifier");
inline const QString VQX3AutomationEnhancedForwardingInternalDestinationIdentifier =
    QStringLiteral("VQX3AutomationEnhancedForwardingInternalDestinationIdentifier");
inline const QString VQX3AutomationEnhancedForwardingExternalDestinationIdentifier =
    QStringLiteral("VQX3AutomationEnhancedForwardingExternalDestinationIdentifier");

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The dialog that shows and changes an extension's enhanced call forwarding: three
// conditions (unconditional, busy, no answer), each with a switch and a destination for
// internal and for external calls. It edits a working copy and sends it on OK when it
// differs from the server's. A change reported for another extension leaves it alone,
// and a change of its own extension replaces the copy only while the user has not
// edited it. OK is offered only while every switched-on condition has a destination
// made of dial characters.
class VQX3EnhancedCallForwardingViewController : public QDialog {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedCallForwardingViewController");

    // An empty extension is the user's own.
    explicit VQX3EnhancedCallForwardingViewController(const QString& extension, QWidget* host = nullptr);

    static VQX3EnhancedCallForwardingViewController* showSheet(const QString& extension, QWidget* host);

    const VQX3EnhancedCallForwardingStatus& currentCallForwardingStatus() const { return m_current; }
    bool hasUnconfirmedEdits() const { return m_edited; }
    QCheckBox* internalCallsCheckBox(int type) const { return m_rows.at(type).internalCheckBox; }
    QCheckBox* externalCallsCheckBox(int type) const { return m_rows.at(type).externalCheckBox; }
    QLineEdit* internalCallsDestinationTextField(int type) const { return m_rows.at(type).internalField; }
    QLineEdit* externalCallsDestinationTextField(int type) const { return m_rows.at(type).externalField; }
    QPushButton* okButton() const { return m_okButton; }
    bool destinationsValid() const;

    void okButtonClicked();
    void cancelButtonClicked() { reject(); }

private:
    void addForwardingRow(QVBoxLayout* column, int type, const QString& title, const QString& placeholder);
    void addButtons(QVBoxLayout* column);
    struct Row {
        QCheckBox* internalCheckBox = nullptr;
        QCheckBox* externalCheckBox = nullptr;
        QLineEdit* internalField = nullptr;
        QLineEdit* externalField = nullptr;
    };
    VQX3CallForwardingStatus* callForwardingStatusForType(int type);
    void updateCurrentCallForwardingStatus();
    void showStatus();
    void rowChanged(int type);
    bool isAnyCallForwardingEnabled() const;
    void enhancedCallForwardingStatusNotification(const Notification& notification);

    QString m_extension;
    VQX3EnhancedCallForwardingStatus m_current;
    std::array<Row, 3> m_rows;
    QPushButton* m_okButton = nullptr;
    bool m_edited = false;
    bool m_showing = false;
    ObserverToken m_token;
};
