#pragma once

#include "Sources/Toolkit/VQX3MenuItemViews.h"

#include <QColor>
#include <QImage>

#include <memory>

class VQX3ImageView;
class VQX3MenuNode;
class VQX3TextLabel;

inline const QString VQX3AutomationContactContextMenuItemViewIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuItemViewIdentifier");
inline const QString VQX3AutomationContactContextMenuItemViewThumbnailImageViewIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuItemViewThumbnailImageViewIdentifier");
inline const QString VQX3AutomationContactContextMenuItemViewTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuItemViewTitleTextFieldIdentifier");
inline const QString VQX3AutomationContactContextMenuItemViewDescriptionTextFieldIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuItemViewDescriptionTextFieldIdentifier");
inline const QString VQX3AutomationContactContextMenuItemViewHighlightedIconImageViewIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuItemViewHighlightedIconImageViewIdentifier");
inline const QString VQX3AutomationContactContextMenuItemViewSeparatorIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuItemViewSeparatorIdentifier");

// One row of a contact's menu (menu nodes of type 9): a thumbnail that marks the chosen
// entry, a short title in capitals, a description, and an icon shown while the pointer
// is over an enabled row. The richer contact-menu rows derive from it.
class VQX3ContactContextMenuItemView : public VQX3MenuItemView {
    Q_OBJECT
public:
    static constexpr qint64 MenuNodeType = 9;
    static constexpr qint64 NewConversationMenuNodeType = 11;
    static constexpr qint64 ExistingConversationMenuNodeType = 12;
    inline static const QString DefaultThumbnailName = QStringLiteral("default-endpoint");

    explicit VQX3ContactContextMenuItemView(std::shared_ptr<VQX3MenuNode> node);
    // Lets the menus make this row for types 9, 11 and 12 (again is harmless).
    static void registerWithMenuItemViewFactory();

    std::shared_ptr<VQX3MenuNode> menuItem() const override { return m_menuItem; }
    void updateStateWithHighlightedState(bool highlighted) override;

    VQX3ImageView* thumbnailImageView() const { return m_thumbnailImageView; }
    QImage thumbnailImage() const { return m_thumbnailImage; }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    VQX3TextLabel* descriptionTextField() const { return m_descriptionTextField; }
    VQX3ImageView* highlightedIconImageView() const { return m_highlightedIconImageView; }
    QColor normalTextColor() const { return m_normalTextColor; }
    QColor disabledTextColor() const { return m_disabledTextColor; }
    QColor highlightedTextColor() const { return m_highlightedTextColor; }

protected:
    void setupThumbnailImageView();
    void setupTitleTextField();
    void setupDescriptionTextField();
    void setupIcon();
    void drawSeparatorLine();
    void setupConstraints();
    void resizeEvent(QResizeEvent* event) override;

    std::shared_ptr<VQX3MenuNode> m_menuItem;
    VQX3ImageView* m_thumbnailImageView = nullptr;
    QImage m_thumbnailImage;
    VQX3TextLabel* m_titleTextField = nullptr;
    VQX3TextLabel* m_descriptionTextField = nullptr;
    VQX3ImageView* m_highlightedIconImageView = nullptr;
    QWidget* m_separator = nullptr;
    QColor m_normalTextColor;
    QColor m_disabledTextColor;
    QColor m_highlightedTextColor;

private:
    void build();
};
