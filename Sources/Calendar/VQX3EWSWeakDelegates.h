#pragma once

// The delegates of a calendar record: held weakly, each once, told in the order they
// were added. A missing delegate is logged as an invalid parameter of its owner.

#include "Platform/KXU/VQX3Log.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

template <class Delegate>
class VQX3EWSWeakDelegates {
public:
    void add(const QString& className, const std::shared_ptr<Delegate>& delegate) {
        if (!delegate) {
            VQX3Log::invalidParameter(className, QStringLiteral("addDelegate:"), QStringLiteral("delegate"));
            return;
        }
        for (const auto& held : m_delegates) {
            if (held.lock() == delegate) {
                return;
            }
        }
        m_delegates.push_back(delegate);
    }

    // Drops delegate and those that are gone.
    void remove(const QString& className, const std::shared_ptr<Delegate>& delegate) {
        if (!delegate) {
            VQX3Log::invalidParameter(className, QStringLiteral("removeDelegate:"), QStringLiteral("delegate"));
            return;
        }
        std::erase_if(m_delegates, [&](const auto& held) { return held.lock() == delegate || held.expired(); });
    }

    // Tells the delegates alive now; one added or removed meanwhile changes only the next round.
    template <class Tell>
    void tell(Tell&& tell) const {
        const auto delegates = m_delegates;
        for (const auto& weak : delegates) {
            if (const auto delegate = weak.lock()) {
                tell(*delegate);
            }
        }
    }

private:
    std::vector<std::weak_ptr<Delegate>> m_delegates;
};
