#include "VQX3Application.h"

#include "Sources/App/VQX3AppDelegate.h"

VQX3Application::VQX3Application(int& argc, char** argv)
    : QApplication(argc, argv), m_delegate(std::make_shared<VQX3AppDelegate>()) {
    VQX3AppDelegate::setInstance(m_delegate);
    setQuitOnLastWindowClosed(false);
}

VQX3Application::~VQX3Application() = default;
