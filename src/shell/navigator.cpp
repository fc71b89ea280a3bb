/*
 * Holds the program's single navigator pointer; setNavigator replaces it, and null clears it.
 */
#include "navigator.h"

namespace qvr {

namespace {
Navigator* programNavigator = nullptr;
} // namespace

Navigator* navigator()
{
    return programNavigator;
}

void setNavigator(Navigator* navigator)
{
    programNavigator = navigator;
}

} // namespace qvr
