#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class VQX3CallSession;

// The call menus' items that a call session answers: the items it may disable and the
// items that show an on/off state, each with the query of the session that answers it.
struct VQX3CallMenuFeatures {
    using FeatureQuery = std::function<bool(const VQX3CallSession&)>;
    // The items whose availability the session answers, and the query of each; an
    // item without a query here stays as the menu built it.
    static const QStringList& featuresToDisable();
    static const std::map<QString, FeatureQuery>& featuresToDisableSelectorMap();
    // The items that show an on/off state, and the state query of each.
    static const QStringList& featureStatesToUpdate();
    static const std::map<QString, FeatureQuery>& featureStatesToUpdateSelectorMap();
};
