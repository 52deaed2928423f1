#pragma once

#include <QEvent>

#include <initializer_list>

class QObject;

// The program's watchers of all of its events share one application event filter.
// Qt hands every event of the main thread to each application filter in turn, paints
// and update requests included; a watcher registered here is handed only the kinds it
// watches, so an event of a kind that no one watches costs one look-up.
namespace VQX3ApplicationEvents {

// From now on, events of the given kinds sent to any object of the main thread go to
// watcher->eventFilter first, as they would to an application event filter: one that
// answers true stops the event. Watchers of one kind are asked the latest first. The
// watcher lives on the main thread; it is dropped when it is destroyed. Does nothing
// without an application.
void watch(QObject* watcher, std::initializer_list<QEvent::Type> kinds);

} // namespace VQX3ApplicationEvents
