#pragma once

#include <QLabel>
#include <QWidget>

inline const QString VQX3AutomationCellWithCheckBoxIdentifier =
    QStringLiteral("VQX3AutomationCellWithCheckBoxIdentifier");

class VQX3LineView;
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
    // Enables or disables the switch and the title, and dims the title ("VQX3BlueGray"
    // at 0.4 while disabled).
    void setEnabled(bool enabled);
    VQX3LineView* rowSeparatorView() const { return m_rowSeparatorView; }
    void setRowSeparatorVisibility(bool visible);

private:
    QLabel* m_menuItemLabel = nullptr;
    VQX3Switch* m_switchCheckBox = nullptr;
    VQX3LineView* m_rowSeparatorView = nullptr;
};
