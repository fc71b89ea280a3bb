#pragma once

// Deriving the key from the password costs most of a run of a fault sweep, which opens its
// databases thousands of times. While QuickKeys lives, every database this process keys
// uses fewer rounds: the files a sweep starts from are rewritten with them, and the
// delivered database the program's checks read is a copy rewritten likewise.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace qvr::testing {

class QuickKeys {
public:
    // Rewrites `files` (keyed with the usual rounds) with the quick ones.
    explicit QuickKeys(const QStringList& files);
    ~QuickKeys();
    QuickKeys(const QuickKeys&) = delete;
    QuickKeys& operator=(const QuickKeys&) = delete;

private:
    QTemporaryDir m_folder;
    QByteArray m_deliveredBefore;
    int m_usualRounds = 0;
};

} // namespace qvr::testing
