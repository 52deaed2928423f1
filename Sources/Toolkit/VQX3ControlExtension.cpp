#include "VQX3ControlExtension.h"

#include <QMetaMethod>
#include <QWidget>

namespace VQX3ControlExtension {

void releaseActionAndTarget(QWidget* control) {
    if (!control) {
        return;
    }
    const QMetaObject* meta = control->metaObject();
    // The signals QObject itself declares (destroyed, objectNameChanged) stay.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal) {
            QObject::disconnect(control, method, nullptr, QMetaMethod());
        }
    }
}

} // namespace VQX3ControlExtension
