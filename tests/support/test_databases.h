#pragma once

#include "data/engine/connection.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qvr::testing {

inline const QString kTestPassword = QStringLiteral("test-password");

// A temporary folder removed with the object.
class TempFolder {
public:
    TempFolder();
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A new encrypted database in the folder, made from the SQL script, with the column
// rules of its tables installed as the delivered database has them.
std::unique_ptr<qvr::data::Connection> makeDatabase(const TempFolder& folder, const QString& script,
                                                    const QString& name = QStringLiteral("test.db"));

// A private copy of the delivered database in the folder; returns its path.
QString copyDeliveredDatabase(const TempFolder& folder);

// A hash of the file's bytes (empty when it cannot be read): equal hashes, an unchanged file.
QByteArray fileFingerprint(const QString& path);

} // namespace qvr::testing
