#pragma once

#include <QApplication>

#include <memory>

class VQX3AppDelegate;

// The principal application object: the event loop and the application delegate.
class VQX3Application : public QApplication {
public:
    VQX3Application(int& argc, char** argv);
    ~VQX3Application() override;

    std::shared_ptr<VQX3AppDelegate> delegate() const { return m_delegate; }

    // The display is gone (the X server ended or the session was logged out), and Qt's
    // display plugin ends the process as soon as this returns: the object graph goes in
    // order now, threads stopped before what they use, what waits to be saved is saved,
    // and the process ends with status 1 without running exit handlers, which would
    // destroy shared objects in no order while threads still run.
    void endForLostDisplay();

private:
    void releaseEverything();

    std::shared_ptr<VQX3AppDelegate> m_delegate;
};
