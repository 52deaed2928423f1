#pragma once

#include <QLabel>
#include <QWidget>

inline const QString VQX3AutomationCellWithCheckBoxIdentifier =
    QStringLiteral("VQX3AutomationCellWithCheckBoxIdentifier");

class VQX3Switch;

// A settings row with a title and an on/off switch.
class VQX3CellWithCheckBox : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CellWithCheckBox");
    explicit VQX3CellWithCheckBox(QWidget* parent = nullptr);

    QLabel* menuItemLabel() const { return m_menuItemLabel; }
    VQX3Switch* switchCheckBox() const { return m_switchCheckBox; }
    void setMenuLabel(const QString& text);
    void setChecked(bool checked);

private:
    QLabel* m_menuItemLabel = nullptr;
    VQX3Switch* m_switchCheckBox = nullptr;
};
