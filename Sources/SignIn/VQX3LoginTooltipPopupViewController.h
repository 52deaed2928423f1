#pragma once

#include <QString>
#include <QWidget>

inline const QString VQX3AutomationLoginTooltipPopupDescriptionTextFieldIdentifier =
    QStringLiteral("VQX3AutomationLoginTooltipPopupDescriptionTextFieldIdentifier");
inline const QString VQX3AutomationLoginTooltipPopupViewIdentifier =
    QStringLiteral("VQX3AutomationLoginTooltipPopupViewIdentifier");

class QLabel;

// The content of the sign-in window's information popover: one line of advice, in white
// on the popover's dark background, about configuring by e-mail address.
class VQX3LoginTooltipPopupViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3LoginTooltipPopupViewController");

    explicit VQX3LoginTooltipPopupViewController(QWidget* parent = nullptr);

    QLabel* descriptionTextField() const { return m_description; }

private:
    QLabel* m_description = nullptr;
};
