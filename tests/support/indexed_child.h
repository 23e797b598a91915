#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Members of a control array share their name and are told apart by their "index" property, as
// lblAlarms(0..3) or chartMain(0..1).
template <class T> T* indexedChild(const QObject* window, const QString& name, int index) {
    for (T* child : window->findChildren<T*>(name))
        if (child->property("index").toInt() == index)
            return child;
    return nullptr;
}

// Every member of the array, in index order; a missing index leaves a null in its place.
template <class T> QList<T*> indexedChildren(const QObject* window, const QString& name, int count) {
    QList<T*> out;
    for (int i = 0; i < count; ++i)
        out << indexedChild<T>(window, name, i);
    return out;
}
