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

private:
    std::shared_ptr<VQX3AppDelegate> m_delegate;
};
