#pragma once

class VQX3AlertHandler;
class VQX3ErrorCenter;

// What the views that tell the user of a problem ask of the signed-in user's session:
// the one alert presenter over every window (alerts queue across windows) and the
// error center's list the whole program reports into. Both are the process's: the
// application's session answers the objects the application made, and every view
// that shows an alert or posts an error is handed them through it or by its maker.
class VQX3NotificationsSession {
public:
    virtual ~VQX3NotificationsSession() = default;
    virtual VQX3AlertHandler& alertHandler() = 0;
    virtual VQX3ErrorCenter& errorCenter() = 0;
};
