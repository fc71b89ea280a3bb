#include "office/office_process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests of one program share a LibreOffice process; it ends with the program. Its
// profile, its own temporaries and ours go to a temporary folder of this program alone, so
// that tests run at the same time never meet each other's LibreOffice, locks or leftovers.
class OfficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_previous = qgetenv("TMPDIR");
        m_folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("office-test-XXXXXX")));
        ASSERT_TRUE(m_folder->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_folder->path()));
        qunsetenv("Temp");
    }

    void TearDown() override
    {
        qvr::office::OfficeProcess::shared().shutdown();
        if (m_previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_previous);
        m_folder.reset();
    }

private:
    QByteArray m_previous;
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Each test starts from a LibreOffice without documents: one that a test left open (a
// failure half-way, a document shown) ends, and the next test starts another.
class FreshOfficePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        qvr::office::OfficeProcess& office = qvr::office::OfficeProcess::shared();
        if (office.openDocumentCount() > 0)
            office.shutdown();
    }
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshOfficePerTest);
    return true;
}();

} // namespace
