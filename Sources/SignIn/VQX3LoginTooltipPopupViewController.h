#pragma once

#include <QString>
#include <QWidget>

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
