#pragma once

#include <QString>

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
