#pragma once

#include "VQX3EnhancedCallForwardingRowView.h"
#include "VQX3EnhancedCallForwardingStatus.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Windows/VQX3SheetViewController.h"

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

class VQX3CallFeatureManager;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class VQX3TextLabel;

// The sheet that shows and changes an extension's enhanced call forwarding: three
// conditions (unconditional, busy, no answer), each with a switch and a destination for
// internal and for external calls. It edits a working copy and sends it on OK when it
// differs from the server's. A change reported for another extension leaves it alone,
// and a change of its own extension replaces the copy only while the user has not
// edited it. OK is offered only while every switched-on condition has a destination
// made of dial characters.
class VQX3EnhancedCallForwardingViewController : public VQX3SheetViewController,
                                                 public VQX3EnhancedCallForwardingRowViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedCallForwardingViewController");

    // An empty extension is the user's own.
    // The extension's forwarding is read and changed through the given manager (held
    // weakly).
    VQX3EnhancedCallForwardingViewController(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                             const QString& extension, QWidget* host = nullptr);

    static VQX3EnhancedCallForwardingViewController* showSheet(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                                               const QString& extension, QWidget* host);

    const VQX3EnhancedCallForwardingStatus& currentCallForwardingStatus() const { return m_current; }
    bool hasUnconfirmedEdits() const { return m_edited; }
    // The rows of the three conditions: 0 unconditional, 1 busy, 2 no answer.
    VQX3EnhancedCallForwardingRowView* rowView(int row) const { return m_rows.at(row); }
    QCheckBox* internalCallsCheckBox(int type) const { return m_rows.at(type)->internalCallsCheckBox(); }
    QCheckBox* externalCallsCheckBox(int type) const { return m_rows.at(type)->externalCallsCheckBox(); }
    QLineEdit* internalCallsDestinationTextField(int type) const {
        return m_rows.at(type)->internalCallsDestinationTextField();
    }
    QLineEdit* externalCallsDestinationTextField(int type) const {
        return m_rows.at(type)->externalCallsDestinationTextField();
    }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    bool destinationsValid() const;

    void okButtonClicked();
    void cancelButtonClicked() { reject(); }

    // The rows' changes.
    void callForwardingWithTypeDidChangeInternalCallsDestination(int type, const QString& destination) override;
    void callForwardingWithTypeDidChangeExternalCallsDestination(int type, const QString& destination) override;
    void callForwardingWithTypeDidChangeInternalCallsEnabled(int type, bool enabled) override;
    void callForwardingWithTypeDidChangeExternalCallsEnabled(int type, bool enabled) override;

    // The row of a table row, configured for its condition; rows outside 0 to 2 are
    // logged and shown as an empty unconditional row.
    void configureRow(VQX3EnhancedCallForwardingRowView* view, int row);
    static QString titleForRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addButtons(QVBoxLayout* column);
    VQX3CallForwardingStatus* callForwardingStatusForType(int type);
    void updateCurrentCallForwardingStatus();
    void showStatus();
    void workingCopyChanged();
    bool isAnyCallForwardingEnabled() const;
    void enhancedCallForwardingStatusNotification(const Notification& notification);

    std::weak_ptr<VQX3CallFeatureManager> m_manager;
    QString m_extension;
    VQX3EnhancedCallForwardingStatus m_current;
    std::array<VQX3EnhancedCallForwardingRowView*, 3> m_rows{};
    VQX3TextLabel* m_titleTextField = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_edited = false;
    ObserverToken m_token;
};
