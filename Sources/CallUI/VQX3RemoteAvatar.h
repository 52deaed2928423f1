#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class VQX3ContactsManager;

// Looks up the contact of a call's far end and, once it is found with a picture, shows
// that picture on the label and hands it to keep while owner lives; a picture fetched
// later comes with the contact's reload.
void VQX3ShowRemoteAvatar(VQX3ContactsManager& contacts, const QString& remoteAddress, QLabel* avatar, QObject* owner,
                          std::function<void(const QImage&)> keep);

// A far end's picture followed: while it is held, the contact found for the address
// has its picture shown, and shown again whenever the contact's picture changes (a
// picture fetched after the lookup answered). Dropping it ends the following, and a
// lookup that answers after it was dropped shows nothing.
struct VQX3RemoteAvatarFollow {
    ObserverToken avatarChanges;
};
std::shared_ptr<VQX3RemoteAvatarFollow> VQX3FollowRemoteAvatar(VQX3ContactsManager& contacts,
                                                               const QString& remoteAddress,
                                                               std::function<void(const QImage&)> show);
