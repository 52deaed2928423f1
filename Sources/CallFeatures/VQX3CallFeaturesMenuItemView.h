#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

inline const QString VQX3AutomationCallFeaturesMenuItemViewCheckmarkImageViewIdentifier =
    QStringLiteral("VQX3AutomationCallFeaturesMenuItemViewCheckmarkImageViewIdentifier");
inline const QString VQX3AutomationCallFeaturesMenuItemViewDestinationTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallFeaturesMenuItemViewDestinationTextFieldIdentifier");
inline const QString VQX3AutomationCallFeaturesMenuItemViewHoverBgViewIdentifier =
    QStringLiteral("VQX3AutomationCallFeaturesMenuItemViewHoverBgViewIdentifier");
inline const QString VQX3AutomationCallFeaturesMenuItemViewIconImageViewIdentifier =
    QStringLiteral("VQX3AutomationCallFeaturesMenuItemViewIconImageViewIdentifier");
inline const QString VQX3AutomationCallFeaturesMenuItemViewTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationCallFeaturesMenuItemViewTitleTextFieldIdentifier");

class QAction;
class QLabel;
class QVBoxLayout;
class VQX3ImageView;
class VQX3TextLabel;

// What an entry of the incoming-call-features menu asks about its description line.
class VQX3CallFeaturesMenuItemViewDelegate {
public:
    virtual ~VQX3CallFeaturesMenuItemViewDelegate() = default;
    virtual bool isDescriptionVisibleForItemType(int itemType) const = 0;
    virtual QString descriptionForItemType(int itemType) const = 0;
};

// One entry of the incoming-call-features menu: a check mark while the feature is on,
// its icon, its title and, for the forwarding entries while they are on, a second line
// with the destination. It highlights under the pointer; a click closes the menu and
// then runs the entry's action.
class VQX3CallFeaturesMenuItemView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeaturesMenuItemView");

    VQX3CallFeaturesMenuItemView(const QString& title, const QImage& iconImage, const QImage& alternateIconImage,
                                 int itemType, std::weak_ptr<VQX3CallFeaturesMenuItemViewDelegate> delegate,
                                 bool enabled, QWidget* parent = nullptr);

    // Shows or hides the check mark and lays out the description line again.
    void markEnabled(bool enabled);

    int itemType() const { return m_itemType; }
    void setItemType(int itemType) { m_itemType = itemType; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // The icons take effect at once in the look the entry has.
    QImage iconImage() const { return m_iconImage; }
    void setIconImage(const QImage& image);
    QImage alternateIconImage() const { return m_alternateIconImage; }
    void setAlternateIconImage(const QImage& image);
    std::weak_ptr<VQX3CallFeaturesMenuItemViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3CallFeaturesMenuItemViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // The entry whose action a click runs; its menu is closed first.
    void setAction(QAction* action) { m_action = action; }

    QWidget* hoverBgView() const { return m_hoverBgView; }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    VQX3TextLabel* destinationTextField() const { return m_destinationTextField; }
    VQX3ImageView* checkmarkImageView() const { return m_checkmarkImageView; }
    VQX3ImageView* iconImageView() const { return m_iconImageView; }

    // The entry's width for its text: the text in the menu font of size 13 plus the
    // check mark and margins, and the icon when there is one.
    static int widthForText(const QString& text, bool hasIcon);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupLayout();
    void updateDescription();
    void setHovered(bool hovered);

    int m_itemType = 0;
    QString m_title;
    QImage m_iconImage;
    QImage m_alternateIconImage;
    std::weak_ptr<VQX3CallFeaturesMenuItemViewDelegate> m_delegate;
    QPointer<QAction> m_action;
    QWidget* m_hoverBgView = nullptr;
    VQX3TextLabel* m_titleTextField = nullptr;
    VQX3TextLabel* m_destinationTextField = nullptr;
    VQX3ImageView* m_checkmarkImageView = nullptr;
    VQX3ImageView* m_iconImageView = nullptr;
    QVBoxLayout* m_textColumn = nullptr;
    bool m_hovered = false;
};
