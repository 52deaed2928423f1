#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Sources/Configuration/VQX3ConfigurationItemWithValue.h"

#include <functional>
#include <memory>
#include <optional>

// One follower row of the presence settings: the follower's name and a drop-down that
// offers Allow and Block and shows the follower's state. A change that the server
// confirmed locks the row with "Moved to Allow List" or "Moved to Block List".
// The row's value is the follower's state: 1 allowed, 0 blocked, none while pending.
class VQX3ConfigurationItemWatcher : public VQX3ConfigurationItemWithValue {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationItemWatcher");
    using Completion = std::function<void(const std::optional<Error>&)>;
    using ChangeHandler = std::function<void(bool allow, Completion completion)>;
    // How the shown state is drawn: a theme colour at an opacity, upright or oblique.
    struct TitleStyle {
        QString colorKey;
        double opacity = 1.0;
        bool oblique = false;
        bool operator==(const TitleStyle&) const = default;
    };

    static std::shared_ptr<VQX3ConfigurationItemWatcher> itemFromWatcher(const KXPresenceWatcherPtr& watcher,
                                                                         ChangeHandler handler);

    KXPresenceWatcherPtr watcher() const { return m_watcher; }
    QString lockedTitle() const { return m_lockedTitle; }
    bool processing() const { return m_processing; }

    void setupAsAllowed(bool allowed);
    void showErrorForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item);
    // The choice of an entry (1 allow, 0 block), as the drop-down reports it.
    void choose(bool allow, const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item = nullptr);
    // The position of the entry the row's value selects: 0 allow, 1 block, -1 none.
    qint64 selectedIndex() const;
    static TitleStyle titleStyle(const QString& lockedTitle, qint64 index);

    // VQX3CustomComboBoxDelegate
    void itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) override;
    std::optional<QString> selectedTitleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item,
                                                qint64 index) override;
    // Right-aligned in every case, in the colour and slant of titleStyle().
    std::optional<VQX3CustomComboBoxTitleStyle>
    selectedTitleStyleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item, qint64 index) override;
    std::optional<bool> shouldHandleMouseDown() override { return !m_processing; }
    std::optional<double> popoverWidth() override { return 100.0; }
    std::optional<bool> drawBorder() override { return false; }
    std::optional<bool> shouldHideArrow() override { return !m_lockedTitle.isNull(); }

private:
    KXPresenceWatcherPtr m_watcher;
    ChangeHandler m_changeHandler;
    QString m_lockedTitle;
    bool m_processing = false;
};
