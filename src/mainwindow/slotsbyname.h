#pragma once

class QObject;

// The on_<objectName>_<signal> connection that forms make at the end of
// setupUi. It differs from QMetaObject::connectSlotsByName in two ways:
// - slots such as on_traitButton_clicked that name no object are left alone
//   without a warning (they are connected explicitly elsewhere); a warning is
//   printed only when the object exists but has no such signal;
// - before Qt 6.7, QCheckBox has no checkStateChanged(Qt::CheckState), so a
//   slot asking for it is driven by stateChanged(int) instead.
namespace SlotsByName {

void connect(QObject *receiver);

} // namespace SlotsByName
