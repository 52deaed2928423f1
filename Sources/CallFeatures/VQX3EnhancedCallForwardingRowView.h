#pragma once

#include <QString>
#include <QWidget>

inline const QString VQX3AutomationEnhancedForwardingRowIdentifier =
    QStringLiteral("VQX3AutomationEnhancedForwardingRowIdentifier");

class QCheckBox;
class QLineEdit;
class VQX3CallForwardingStatus;
class VQX3TextLabel;

// What a forwarding condition's row tells the dialog; the first argument is the row's
// forwarding type (0 unconditional, 1 busy, 2 no answer).
class VQX3EnhancedCallForwardingRowViewDelegate {
public:
    virtual ~VQX3EnhancedCallForwardingRowViewDelegate() = default;
    virtual void callForwardingWithTypeDidChangeInternalCallsDestination(int type, const QString& destination) = 0;
    virtual void callForwardingWithTypeDidChangeExternalCallsDestination(int type, const QString& destination) = 0;
    virtual void callForwardingWithTypeDidChangeInternalCallsEnabled(int type, bool enabled) = 0;
    virtual void callForwardingWithTypeDidChangeExternalCallsEnabled(int type, bool enabled) = 0;
};

// One condition of enhanced call forwarding: its title on a grey band, then a switch and
// a destination for internal calls and another pair for external calls. A destination
// can be typed only while its switch is on; every change goes to the delegate.
class VQX3EnhancedCallForwardingRowView : public QWidget {
    Q_OBJECT
public:
    inline static constexpr int RowHeight = 108;

    explicit VQX3EnhancedCallForwardingRowView(QWidget* parent = nullptr);

    // Shows the condition; no status shows it off and empty, no title an empty band.
    void configureWithCallForwardingType(int type, const VQX3CallForwardingStatus* status, const QString& title);
    int callForwardingType() const { return m_callForwardingType; }
    void setRowViewDelegate(VQX3EnhancedCallForwardingRowViewDelegate* delegate) { m_rowViewDelegate = delegate; }

    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    QWidget* titleContainerView() const { return m_titleContainerView; }
    QCheckBox* internalCallsCheckBox() const { return m_internalCallsCheckBox; }
    QCheckBox* externalCallsCheckBox() const { return m_externalCallsCheckBox; }
    QLineEdit* internalCallsDestinationTextField() const { return m_internalCallsDestinationTextField; }
    QLineEdit* externalCallsDestinationTextField() const { return m_externalCallsDestinationTextField; }

    void internalCheckboxClicked();
    void externalCheckboxClicked();

private:
    void controlTextDidChange(QLineEdit* field);

    int m_callForwardingType = 0;
    VQX3EnhancedCallForwardingRowViewDelegate* m_rowViewDelegate = nullptr;
    QWidget* m_titleContainerView = nullptr;
    VQX3TextLabel* m_titleTextField = nullptr;
    QCheckBox* m_internalCallsCheckBox = nullptr;
    QCheckBox* m_externalCallsCheckBox = nullptr;
    QLineEdit* m_internalCallsDestinationTextField = nullptr;
    QLineEdit* m_externalCallsDestinationTextField = nullptr;
};
