/*
 * Wires a receiver's on_ slots to signals by comparing names at run time. connect() gathers the
 * objects once and fits each slot name to an object name and a signal name; connectSignal() then
 * looks that signal up in the object's meta-object. An object created or named after the call is
 * not considered.
 */
#include "mainwindow/slotsbyname.h"

#include <QCheckBox>
#include <QMetaMethod>
#include <QObject>

namespace SlotsByName {

namespace {

bool connectSignal(QObject *sender, QObject *receiver, const QMetaMethod &slot,
                   const QByteArray &signalName)
{
    const QMetaObject *senderMeta = sender->metaObject();
    for (int i = 0; i < senderMeta->methodCount(); ++i) {
        const QMetaMethod signal = senderMeta->method(i);
        if (signal.methodType() != QMetaMethod::Signal || signal.name() != signalName)
            continue;
        // Overloads share a name: the first whose arguments the slot can take wins. A slot may
        // take fewer, so one without parameters fits clicked(bool).
        if (!QMetaObject::checkConnectArgs(signal, slot))
            continue;
        return QObject::connect(sender, signal, receiver, slot);
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 7, 0)
    auto *checkBox = qobject_cast<QCheckBox *>(sender);
    if (checkBox && signalName == "checkStateChanged" && slot.parameterCount() == 1 &&
        slot.parameterType(0) == qMetaTypeId<Qt::CheckState>()) {
        // With the receiver as context, the connection ends when it is destroyed, so the captured
        // pointer is not used after that.
        QObject::connect(checkBox, &QCheckBox::stateChanged, receiver, [receiver, slot](int state) {
            slot.invoke(receiver, Qt::DirectConnection,
                        Q_ARG(Qt::CheckState, Qt::CheckState(state)));
        });
        return true;
    }
#endif
    return false;
}

} // namespace

void connect(QObject *receiver)
{
    QList<QObject *> objects = receiver->findChildren<QObject *>();
    // findChildren() leaves out the receiver itself, which a slot may name too.
    objects.append(receiver);
    // Every slot is matched against every object: the names are read once.
    QList<QByteArray> objectNames;
    objectNames.reserve(objects.size());
    for (const QObject *object : std::as_const(objects))
        objectNames.append(object->objectName().toLatin1());

    const QMetaObject *meta = receiver->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod slot = meta->method(i);
        const QByteArray name = slot.name();
        if (slot.methodType() != QMetaMethod::Slot || !name.startsWith("on_"))
            continue;

        bool objectFound = false;
        bool connected = false;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            QObject *object = objects.at(i);
            const QByteArray &objectName = objectNames.at(i);
            // Object names may hold underscores, as dna_checkBox does, so they are compared whole.
            // For on_addCharacter_clicked the 12 letters from index 3 match, index 15 is the
            // underscore and the signal starts at 16; the length test comes first to keep at() in
            // range.
            if (objectName.isEmpty() || name.size() <= 3 + objectName.size() + 1 ||
                name.mid(3, objectName.size()) != objectName ||
                name.at(3 + objectName.size()) != '_')
                continue;
            objectFound = true;
            if (connectSignal(object, receiver, slot, name.mid(3 + objectName.size() + 1))) {
                connected = true;
                break;
            }
        }
        if (objectFound && !connected)
            qWarning("No matching signal for %s", slot.methodSignature().constData());
    }
}

} // namespace SlotsByName
