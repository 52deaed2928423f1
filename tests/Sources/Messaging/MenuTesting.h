#pragma once

#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include <QStringList>

#include <memory>

// The program's menu windows as a person meets them: the entries shown, and a click on one.
namespace MenuTesting {

inline std::shared_ptr<VQX3MenuNode> entry(const VQX3MenuWindow* window, const QString& automationIdentifier) {
    if (!window || !window->rootMenuNode()) {
        return nullptr;
    }
    for (const auto& node : window->rootMenuNode()->children()) {
        if (node && node->automationIdentifier() == automationIdentifier) {
            return node;
        }
    }
    return nullptr;
}

inline QStringList titles(const VQX3MenuWindow* window) {
    QStringList shown;
    if (window && window->rootMenuNode()) {
        for (const auto& node : window->rootMenuNode()->children()) {
            shown << node->title();
        }
    }
    return shown;
}

// Clicks the entry's row: the menu closes and the entry's handler runs. False when the
// menu has no such entry.
inline bool choose(VQX3MenuWindow* window, const QString& automationIdentifier) {
    if (!window || !window->rootMenuNode()) {
        return false;
    }
    const auto children = window->rootMenuNode()->children();
    for (qsizetype row = 0; row < children.size(); ++row) {
        if (children[row] && children[row]->automationIdentifier() == automationIdentifier) {
            window->tableController()->tableViewDidClickedRow(row);
            return true;
        }
    }
    return false;
}

} // namespace MenuTesting
