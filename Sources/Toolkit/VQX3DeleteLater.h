#pragma once

#include <memory>

// The deleter of an owner that may let go of its object from inside the object's own
// event handling: the object ends once control is back in the event loop.
//   std::unique_ptr<VQX3TooltipWindow, VQX3DeleteLater> m_window;
struct VQX3DeleteLater {
    template <typename T>
    void operator()(T* object) const {
        if (object) {
            object->deleteLater();
        }
    }
};

template <typename T>
using VQX3LaterDeletedPtr = std::unique_ptr<T, VQX3DeleteLater>;
