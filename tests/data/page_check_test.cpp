// The check of every page's authentication code, on copies of the delivered database
// spoiled the ways a copy can go wrong.
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/page_check.h"
#include "support/test_databases.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// The page size this test cuts and swaps by.
constexpr qint64 kPage = 1024;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(PageCheck, EveryPageIsCheckedAndASpoiledOneIsFound)
{
    TempFolder folder;
    const QString original = copyDeliveredDatabase(folder);
    const QByteArray sound = bytesOf(original);
    const qint64 pages = sound.size() / kPage;
    // At least 21 pages, so the pages swapped below (the 3rd and the 6th) and the middle one all
    // exist.
    ASSERT_GT(pages, 20);
    const struct {
        const char* name;
        std::function<void(QByteArray&)> spoil;
        const char* finding; // empty: passes
    } cases[] = {
        {"sound", [](QByteArray&) {}, ""},
        {"one bit of the last page", [](QByteArray& b) { b[b.size() - 600] = char(b[b.size() - 600] ^ 1); }, "已损坏"},
        {"one bit of a code in the middle",
         [pages](QByteArray& b) {
             // 20 bytes before the end of page pages/2; with 40 pages, at = 20 * 1024 - 20 =
             // 20460, inside the 20th page.
             const qint64 at = (pages / 2) * kPage - 20;
             b[at] = char(b[at] ^ 0x80);
         },
         "已损坏"},
        {"two pages swapped",
         [](QByteArray& b) {
             // Swaps the 3rd and 6th pages (0-based 2 and 5); the finding is expected to name page
             // 3, the first one out of place.
             const QByteArray third = b.mid(2 * kPage, kPage);
             b.replace(2 * kPage, kPage, b.mid(5 * kPage, kPage));
             b.replace(5 * kPage, kPage, third);
         },
         "第 3 页已损坏"},
        {"cut inside a page", [](QByteArray& b) { b.chop(100); }, "不是整页"},
    };
    const QString copy = folder.path(QStringLiteral("copy.mdb"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = sound;
        c.spoil(bytes);
        writeBytes(copy, bytes);
        const QString finding = checkPageCodes(copy, databasePassword());
        // An empty finding text means the copy has to pass with no finding at all.
        if (*c.finding == 0)
            EXPECT_EQ(finding, QString());
        else
            EXPECT_TRUE(finding.contains(QString::fromUtf8(c.finding))) << finding.toStdString();
    }
}

TEST(PageCheck, AFileThatThePasswordDoesNotOpenIsRefused)
{
    TempFolder folder;
    const QString original = copyDeliveredDatabase(folder);
    // A wrong password is reported by throwing, not as a finding text.
    EXPECT_THROW(checkPageCodes(original, QStringLiteral("another password")), EngineError);
}
