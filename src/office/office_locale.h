#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace qvr::office {

// Environment variables to give LibreOffice so that it runs in a UTF-8 locale that exists.
// A locale that is named but not generated (LANG=zh_CN.UTF-8 on a machine without it)
// leaves LibreOffice in plain ASCII, and then every save under a Chinese file name fails.
// Empty when the program's own locale is fine; otherwise LC_ALL and LANG set to the first
// installed of zh_CN.UTF-8 and C.UTF-8.
QList<QPair<QByteArray, QByteArray>> officeLocaleOverrides();

} // namespace qvr::office
