/*
 * Gives each test its own copy of the delivered database, registers all pages, and installs a
 * message hook. The hook records every message text and answers it: a box with only Ok gets Ok,
 * any other box takes the next scripted button choice, then the next yes/no answer, and No when
 * both queues are empty. TearDown removes the hooks and the page registry before it closes the
 * data module.
 */
#include "shell_fixture.h"

#include "data/database_files.h"
#include "pages/page_table.h"
#include "shell/page_registry.h"
#include "widgets/dialogs.h"

namespace qvr::testing {

using namespace qvr::widgets;

void ShellFixture::SetUp()
{
    databasePath = copyDeliveredDatabase(folder);
    dataModule = std::make_unique<data::DataModule>();
    // open returns an empty string on success; any other text stops the setup here.
    ASSERT_TRUE(dataModule->open(databasePath, data::databasePassword()).isEmpty());
    registerAllPages();
    setMessageHook([this](const QString& text, MessageIcon, MessageButtons buttons) {
        messages << text;
        if (buttons == MessageButtons::Ok)
            return MessageResult::Ok;
        if (!m_choices.empty()) {
            const MessageResult choice = m_choices.front();
            m_choices.pop_front();
            return choice;
        }
        bool yes = false;
        if (!m_answers.empty()) {
            yes = m_answers.front();
            m_answers.pop_front();
        }
        return yes ? MessageResult::Yes : MessageResult::No;
    });
}

void ShellFixture::TearDown()
{
    setMessageHook({});
    setDialogHook({});
    setFileDialogHook({});
    clearPageRegistry();
    dataModule.reset();
}

void ShellFixture::setSetting(const QString& key, const QString& value)
{
    dataModule->setSetting(key, value);
}

QVariant ShellFixture::scalar(const QString& sql, const data::Params& params)
{
    return dataModule->connection()->scalar(sql, params);
}

} // namespace qvr::testing
