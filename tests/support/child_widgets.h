#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

namespace qvr::testing {

// A page's child widget by its object name, as a test reaches what the page keeps private.
// A missing child fails the test (and the caller then stops on the null pointer).
template <class Widget> Widget* child(const QObject& parent, const char* name)
{
    auto* found = parent.findChild<Widget*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no child named " << name;
    return found;
}

template <class Widget> Widget* child(const QObject* parent, const char* name)
{
    return child<Widget>(*parent, name);
}

} // namespace qvr::testing
