#pragma once

#include "VQX3ConfigurationItemWithValue.h"

#include <QStringList>

#include <memory>

class VQX3ConfigurationItemTelecommuter;

// The other-phones list that owns the entries hears every edit of one.
class VQX3ConfigurationItemTelecommuterDelegate {
public:
    virtual ~VQX3ConfigurationItemTelecommuterDelegate() = default;
    virtual void didChangePhoneForTCItem(VQX3ConfigurationItemTelecommuter& item, const QString& phone) = 0;
    virtual void didChangeLabelForTCItem(VQX3ConfigurationItemTelecommuter& item, const QString& label,
                                         qint64 labelIndex) = 0;
    virtual void addCustomLabelForTCItem(VQX3ConfigurationItemTelecommuter& item) = 0;
    virtual void removeTCItem(VQX3ConfigurationItemTelecommuter& item) = 0;
};

// One other phone as a settings row: a label chosen from a menu (the labels, then
// "Custom..." and "Remove Phone") and a number that takes only dialable characters.
// Its value is the index of the chosen label in the menu (null when the label is not
// among them). What was loaded is kept, so that an edited entry can be told apart.
class VQX3ConfigurationItemTelecommuter : public VQX3ConfigurationItemWithValue {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationItemTelecommuter");
    // The value of the "Custom..." entry of the label menu.
    static constexpr double NewLabelValue = -1;

    static std::shared_ptr<VQX3ConfigurationItemTelecommuter> itemWithLabel(const QString& label, const QString& phone,
                                                                            const QStringList& labels);
    static QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>> processLabelItems(const QStringList& labels);
    // New label choices; the chosen index is left as it was.
    void setupLabels(const QStringList& labels);

    qint64 itemType() const override { return TypeTelecommuterDevice; }
    static QString placeholderPhone();
    std::optional<double> popoverWidth() override { return 160; }
    std::optional<bool> drawBorder() override { return false; }
    std::optional<bool> showTooltip() override { return true; }
    QString description() const;

    // The characters a number may hold besides decimal digits and blanks; the alert
    // about a refused number names them too.
    inline static const QString PhoneSymbols = QStringLiteral("+*#");
    static bool isPhoneCharacter(QChar c);

    QString phone() const { return m_phone; }
    // Takes only digits, PhoneSymbols and blanks (an empty text too) and tells the
    // delegate; anything else is ignored.
    void setPhone(const QString& phone);
    bool isDirty() const;
    void setDirty(bool dirty) { m_dirty = dirty; }
    bool isInvalid() const { return m_invalid; }
    void setInvalid(bool invalid) { m_invalid = invalid; }
    bool isActivated() const { return m_activated; }
    void setActivated(bool activated) { m_activated = activated; }
    bool shouldShowBottomLine() const { return m_shouldShowBottomLine; }
    void setShouldShowBottomLine(bool show) { m_shouldShowBottomLine = show; }
    QString initialPhone() const { return m_initialPhone; }
    void setInitialPhone(const QString& phone) { m_initialPhone = phone; }
    QString initialLabel() const { return m_initialLabel; }
    void setInitialLabel(const QString& label) { m_initialLabel = label; }
    std::shared_ptr<VQX3ConfigurationItemTelecommuterDelegate> tcDelegate() const { return m_tcDelegate.lock(); }
    void setTcDelegate(std::weak_ptr<VQX3ConfigurationItemTelecommuterDelegate> delegate) {
        m_tcDelegate = std::move(delegate);
    }
    std::shared_ptr<VQX3XSDConfigurationSelectionItem> newLabelItem();
    void setNewLabelItem(std::shared_ptr<VQX3XSDConfigurationSelectionItem> item) { m_newLabelItem = std::move(item); }
    std::shared_ptr<VQX3XSDConfigurationSelectionItem> removePhoneItem();
    void setRemovePhoneItem(std::shared_ptr<VQX3XSDConfigurationSelectionItem> item) {
        m_removePhoneItem = std::move(item);
    }

    // A label menu entry was picked: "Remove Phone" (no value), "Custom..." (-1) or a label.
    void itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) override;

private:
    QString m_phone;
    QString m_initialPhone;
    QString m_initialLabel;
    bool m_dirty = false;
    bool m_invalid = false;
    bool m_activated = false;
    bool m_shouldShowBottomLine = false;
    std::weak_ptr<VQX3ConfigurationItemTelecommuterDelegate> m_tcDelegate;
    std::shared_ptr<VQX3XSDConfigurationSelectionItem> m_newLabelItem;
    std::shared_ptr<VQX3XSDConfigurationSelectionItem> m_removePhoneItem;
};
