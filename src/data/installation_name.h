#pragma once

#include <QDate>
#include <QString>

namespace qvr::data {

class Connection;

// The name the installation goes by, as its settings give it: the nominating unit, else the
// selection department, else the nominating channel; empty when none is set.
QString installationName(Connection& connection);

// A name for a file the installation writes on `day`: "教育部-数据备份-20261218" (the
// installation left out when it has no name), characters no file name may hold replaced.
QString datedFileName(const QString& installation, const QString& what, const QDate& day = QDate::currentDate());

} // namespace qvr::data
