#pragma once

#include <memory>

class VQX3CallMenuManager;

// What the call menus' users ask of the signed-in user's session: the one manager of the
// user's call menus (the call stack's rows, the video component and the conference
// window's roster refresh and open the trees it keeps). The session makes it at the
// first ask and keeps it as long as the user's managers.
class VQX3CallMenusSession {
public:
    virtual ~VQX3CallMenusSession() = default;
    virtual std::shared_ptr<VQX3CallMenuManager> callMenuManager() = 0;
};
