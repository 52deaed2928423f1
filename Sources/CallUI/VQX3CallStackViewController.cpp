#include "VQX3CallStackViewController.h"

VQX3CallStackViewController::VQX3CallStackViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setFixedHeight(0);
}
