#include "VQX3CallLogJoinPanel.h"

#include "Platform/Foundation/SharedInstances.h"

namespace VQX3CallLogJoinPanel {

namespace {
Factory& installedFactory() {
    static SharedSlot<Factory> factory;
    return *factory;
}
} // namespace

void install(Factory factory) { installedFactory() = std::move(factory); }

Panel make(VQX3CallLogJoinPanelDelegate* delegate, QWidget* parent) {
    const Factory& factory = installedFactory();
    return factory ? factory(delegate, parent) : Panel();
}

} // namespace VQX3CallLogJoinPanel
