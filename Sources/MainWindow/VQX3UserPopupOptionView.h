#pragma once

#include <QWidget>

inline const QString VQX3AutomationUserDetailsPoupOptionButtonIdentifier =
    QStringLiteral("VQX3AutomationUserDetailsPoupOptionButtonIdentifier");

class QLabel;
class QMenu;
class QToolButton;

// One option row of the user popup: a caption above a pop-up button whose menu the
// popup's controller gives. The button keeps each item's enabled state as given.
class VQX3UserPopupOptionView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3UserPopupOptionView(QWidget* parent = nullptr);

    QLabel* descriptionTextField() const { return m_description; }
    QToolButton* optionButton() const { return m_optionButton; }
    // Shows the menu in the button: its selected item's title and image on the button.
    void setMenu(QMenu* menu);
    QMenu* menu() const;
    // The item the button shows (the menu's selected one); null when none is.
    QAction* selectedItem() const;
    // Selects an item of a menu (by default the one the button shows).
    void selectItem(QAction* item, QMenu* menu = nullptr);
    // Shows the selected item's title and image again (after it was retitled).
    void synchronizeTitleAndSelectedItem();

private:
    QLabel* m_description = nullptr;
    QToolButton* m_optionButton = nullptr;
};
