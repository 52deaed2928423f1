#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class VQX3XSDConfigurationItem;

class VQX3ConfigSubitemsProviderDelegate {
public:
    virtual ~VQX3ConfigSubitemsProviderDelegate() = default;
    virtual void updatedItems() = 0;
};

// Supplies the sub-items of a settings item at run time (follower lists, other
// phones); the local preferences keep each provider under a key.
class VQX3ConfigSubitemsProvider : public std::enable_shared_from_this<VQX3ConfigSubitemsProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigSubitemsProvider");

    virtual ~VQX3ConfigSubitemsProvider() = default;

    std::shared_ptr<VQX3ConfigSubitemsProviderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<VQX3ConfigSubitemsProviderDelegate>& d) { m_delegate = d; }

    virtual QList<std::shared_ptr<VQX3XSDConfigurationItem>> subitems() const { return m_subitems; }
    // Appends the add row to the caller's list when there is an add-item title, keeps
    // the list and clears the stored number of items.
    void setSubitems(QList<std::shared_ptr<VQX3XSDConfigurationItem>>& items);

    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool v) { m_isLoading = v; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool v) { m_expanded = v; }
    // The stored number, else the count of subitems().
    qint64 numberOfItems() const;
    void setNumberOfItems(std::optional<qint64> v) { m_numberOfItems = v; }
    virtual QString addItemButtonTitle() const { return m_addItemButtonTitle; }
    void setAddItemButtonTitle(const QString& v) { m_addItemButtonTitle = v; }
    bool canAddItem() const { return !addItemButtonTitle().isNull(); }
    virtual void addNewItem() {}
    // The settings window's Done: the provider stores what was edited.
    virtual void saveSubitems() {}

protected:
    // Replaces the list as it stands (the add row included, if any).
    void replaceSubitems(const QList<std::shared_ptr<VQX3XSDConfigurationItem>>& items) { m_subitems = items; }

private:
    std::weak_ptr<VQX3ConfigSubitemsProviderDelegate> m_delegate;
    QList<std::shared_ptr<VQX3XSDConfigurationItem>> m_subitems;
    bool m_isLoading = false;
    bool m_expanded = false;
    std::optional<qint64> m_numberOfItems;
    QString m_addItemButtonTitle;
};
