#pragma once

#include "VQX3XSDConfigurationItem.h"

#include <functional>
#include <mutex>

// The "add" row at the end of a provider's sub-items: always a button.
class VQX3ConfigAddSubitemConfigurationItem : public VQX3XSDConfigurationItem {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigAddSubitemConfigurationItem");

    qint64 itemType() const override { return TypeButton; }
    // Runs the completion handler when there is one, else acts like any item.
    void buttonClicked(QObject* sender) override;

    std::function<void()> completionHandler() const;
    void setCompletionHandler(std::function<void()> handler);

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_completionHandler;
};
