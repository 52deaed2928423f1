#pragma once

#include "VQX3HoverTracking.h"

#include <QImage>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QWidgetAction;
class VQX3ImageView;
class VQX3TextLabel;

class VQX3LineAppearanceMenuItemViewDelegate {
public:
    virtual ~VQX3LineAppearanceMenuItemViewDelegate() = default;
    // Whether the menu closes after the item is clicked; it does unless told otherwise.
    virtual bool shouldCloseMenuOnMenuItemClick(QAction*) { return true; }
};

// The view of a platform menu item (a QWidgetAction's default widget): check mark,
// optional icon and title, its own hover background and hover icon. A click runs the
// item's action and closes the menu unless the delegate keeps it open. The menu's arrow
// keys bring the focus to it, which shows as the hover look; Return or Space is its click.
class VQX3StatefulIconMenuItemView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    VQX3StatefulIconMenuItemView(const QString& title, const QImage& iconImage, const QImage& alternateIconImage,
                                 std::weak_ptr<VQX3LineAppearanceMenuItemViewDelegate> delegate,
                                 QWidget* parent = nullptr);

    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    void setHoverBackgroundColor(const QColor& color);
    QString title() const { return m_title; }
    QImage iconImage() const { return m_iconImage; }
    QImage alternateIconImage() const { return m_alternateIconImage; }
    std::weak_ptr<VQX3LineAppearanceMenuItemViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3LineAppearanceMenuItemViewDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    QWidget* hoverBgView() const { return m_hoverBgView; }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    VQX3ImageView* checkmarkImageView() const { return m_checkmarkImageView; }
    // Null for an item without an icon.
    VQX3ImageView* iconImageView() const { return m_iconImageView; }

    void applyProperHighlight();
    // The click: runs the enclosing menu item's action, then closes the menu or not.
    void handleMouseUp();

protected:
    void hoverDidBegin() override { applyProperHighlight(); }
    void hoverDidEnd() override { applyProperHighlight(); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupLayout();
    QWidgetAction* enclosingMenuItem(QMenu** menu) const;
    QWidget* m_hoverBgView = nullptr;
    VQX3TextLabel* m_titleTextField = nullptr;
    VQX3ImageView* m_checkmarkImageView = nullptr;
    VQX3ImageView* m_iconImageView = nullptr;
    QImage m_normalCheckImage, m_hoverCheckImage;
    std::weak_ptr<VQX3LineAppearanceMenuItemViewDelegate> m_delegate;
    QImage m_iconImage, m_alternateIconImage;
    QString m_title;
    bool m_enabled = true;
    bool m_checked = false;
};
