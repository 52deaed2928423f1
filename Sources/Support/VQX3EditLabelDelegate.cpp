#include "VQX3EditLabelDelegate.h"

#include "Platform/Foundation/SharedInstances.h"

namespace {
SharedSlot<VQX3EditLabelSheet::Opener>& opener() {
    static SharedSlot<VQX3EditLabelSheet::Opener> slot;
    return slot;
}
SharedSlot<VQX3EditLabelSheet::MainWindowFinder>& mainWindowFinder() {
    static SharedSlot<VQX3EditLabelSheet::MainWindowFinder> slot;
    return slot;
}
} // namespace

void VQX3EditLabelSheet::setOpener(Opener value) { *opener() = std::move(value); }

void VQX3EditLabelSheet::setMainWindowFinder(MainWindowFinder finder) { *mainWindowFinder() = std::move(finder); }

QWidget* VQX3EditLabelSheet::mainWindow() {
    const MainWindowFinder find = *mainWindowFinder();
    return find ? find() : nullptr;
}

bool VQX3EditLabelSheet::editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item, QWidget* window,
                                          bool centered, bool background) {
    const Opener open = *opener();
    return item && open && open(item, window, centered, background);
}
