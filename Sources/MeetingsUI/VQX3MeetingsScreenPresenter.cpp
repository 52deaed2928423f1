/*
 * Lets callers show a screen without knowing whether their host has a navigation stack.
 */
#include "VQX3MeetingsScreenPresenter.h"

#include "Sources/MainWindow/VQX3NavigationController.h"

namespace VQX3MeetingsScreenPresenter {

void present(QWidget* owner, VQX3NavigationController* navigation, QWidget* screen) {
    if (navigation) {
        navigation->pushViewController(screen);
        return;
    }
    // Qt::Window keeps the screen a separate top-level window although the owner becomes its
    // parent.
    screen->setParent(owner, Qt::Window);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
}

} // namespace VQX3MeetingsScreenPresenter
