#pragma once

class QWidget;
class VQX3NavigationController;

namespace VQX3MeetingsScreenPresenter {

// Shows a screen a meetings screen asks for: pushed on the navigation stack when there
// is one, otherwise as a window of the owner's that is deleted when closed.
void present(QWidget* owner, VQX3NavigationController* navigation, QWidget* screen);

} // namespace VQX3MeetingsScreenPresenter
