#pragma once

#include "Platform/VornuKexcore/Conference/KXParticipant.h"

#include <QHash>
#include <QString>

#include <memory>

// The participants one collaboration names in its events: one object per name, so that
// the same participant compares equal from event to event; the local user apart.
class KXCollaborationParticipants {
public:
    explicit KXCollaborationParticipants(QString localName)
        : m_local(std::make_shared<KXParticipant>(QStringLiteral("local"), std::move(localName), QString(), true)) {}
    std::shared_ptr<KXParticipant> localUser() const { return m_local; }
    std::shared_ptr<KXParticipant> participant(const QString& name) {
        if (name.isEmpty()) {
            return nullptr;
        }
        auto& slot = m_remote[name];
        if (!slot) {
            slot = std::make_shared<KXParticipant>(QStringLiteral("remote-%1").arg(m_remote.size()), name, QString(),
                                                   false);
        }
        return slot;
    }

private:
    std::shared_ptr<KXParticipant> m_local;
    QHash<QString, std::shared_ptr<KXParticipant>> m_remote;
};
