#pragma once

#include <QString>

// The ready-titled buttons: "OK", "Dismiss" and "Cancel".
enum class VQX3AlertButtonType : int { Ok = 0, Dismiss = 1, Cancel = 2 };

// One button of an alert: its title, whether it can be pressed and whether it is the
// main (default) button.
struct VQX3AlertButtonModel {
    QString title;
    bool enabled = true;
    bool mainButton = false;

    VQX3AlertButtonModel() = default;
    VQX3AlertButtonModel(QString buttonTitle, bool isEnabled = true, bool isMain = false)
        : title(std::move(buttonTitle)), enabled(isEnabled), mainButton(isMain) {}
};
