#pragma once

#include "Sources/Toolkit/VQX3MenuItemViews.h"

#include <QColor>

#include <memory>

class QLabel;
class VQX3ElidedLabel;
class VQX3MenuNode;

inline const QString VQX3AutomationTap2CallContextMenuItemViewIdentifier =
    QStringLiteral("VQX3AutomationTap2CallContextMenuItemViewIdentifier");
inline const QString VQX3AutomationTap2CallContextMenuItemViewSelectedItemImageViewIdentifier =
    QStringLiteral("VQX3AutomationTap2CallContextMenuItemViewSelectedItemImageViewIdentifier");
inline const QString VQX3AutomationTap2CallContextMenuItemViewTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationTap2CallContextMenuItemViewTitleTextFieldIdentifier");
inline const QString VQX3AutomationTap2CallContextMenuItemViewSelectionImageViewIdentifier =
    QStringLiteral("VQX3AutomationTap2CallContextMenuItemViewSelectionImageViewIdentifier");
inline const QString VQX3AutomationTap2CallContextMenuItemViewSeparatorIdentifier =
    QStringLiteral("VQX3AutomationTap2CallContextMenuItemViewSeparatorIdentifier");

// One number of the tap-to-call number menu (menu nodes of type 13): the mark of the
// preferred number, the type in bold, the number, and the call icon while the pointer
// is over an enabled row.
class VQX3Tap2CallContextMenuItemView : public VQX3MenuItemView {
    Q_OBJECT
public:
    explicit VQX3Tap2CallContextMenuItemView(std::shared_ptr<VQX3MenuNode> node);
    // Lets the menus make this row for type 13 (once is enough).
    static void registerWithMenuFactory();

    std::shared_ptr<VQX3MenuNode> menuItem() const override { return m_menuItem; }
    void updateStateWithHighlightedState(bool highlighted) override;
    bool itemChecked() const { return m_itemChecked; }
    VQX3ElidedLabel* titleTextField() const { return m_titleTextField; }
    VQX3ElidedLabel* descriptionTextField() const { return m_descriptionTextField; }
    QLabel* selectedItemImageView() const { return m_selectedItemImageView; }
    QLabel* selectionImageView() const { return m_selectionImageView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<VQX3MenuNode> m_menuItem;
    bool m_itemChecked = false;
    QLabel* m_selectedItemImageView = nullptr;
    VQX3ElidedLabel* m_titleTextField = nullptr;
    VQX3ElidedLabel* m_descriptionTextField = nullptr;
    QLabel* m_selectionImageView = nullptr;
    QWidget* m_separator = nullptr;
    QColor m_normalTextColor;
    QColor m_disabledTextColor;
    QColor m_highlightedTextColor;
};
