#pragma once

#include <QString>
#include <QWidget>

class VQX3HoverButton;

inline const QString VQX3AutomationCallLogDetailsToolbarViewControllerIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsToolbarViewControllerIdentifier");
inline const QString VQX3AutomationCallLogDetailsBackButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsBackButtonIdentifier");

// The main window's side of the details toolbar.
class VQX3CallLogDetailsToolbarDelegate {
public:
    virtual ~VQX3CallLogDetailsToolbarDelegate() = default;
    // Back to the call-history list.
    virtual void closeCallLogDetails() = 0;
};

// The bar above the call details with the back button.
class VQX3CallLogDetailsToolbarViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogDetailsToolbarViewController");

    // The delegate (the main window) outlives the bar.
    explicit VQX3CallLogDetailsToolbarViewController(VQX3CallLogDetailsToolbarDelegate* delegate,
                                                     QWidget* parent = nullptr);

    VQX3HoverButton* backButton() const { return m_backButton; }
    void backButtonAction();

private:
    VQX3CallLogDetailsToolbarDelegate* m_delegate = nullptr;
    VQX3HoverButton* m_backButton = nullptr;
};
