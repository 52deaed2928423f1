#pragma once

#include <memory>

// Keeps one observation of an observable SDK property registered for as long as it
// is held; dropping it ends the observation.
using KXKeyValueObservation = std::shared_ptr<void>;
