#pragma once

#include "data/data_module.h"
#include "test_databases.h"
#include "widgets/message_box.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace qvr::testing {

// A private copy of the delivered database behind a data module, the pages registered,
// and message boxes answered from a script (and recorded) instead of shown.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void setSetting(const QString& key, const QString& value);
    QVariant scalar(const QString& sql, const data::Params& params = {});
    // Answers the next Yes/No questions in order; an unscripted question answers No.
    void answer(std::initializer_list<bool> yesNo) { m_answers.insert(m_answers.end(), yesNo); }
    // Answers the next questions with these buttons (保存 / 不保存 / 取消 and the like); taken
    // before the Yes/No answers.
    void answer(std::initializer_list<widgets::MessageResult> choices) { m_choices.insert(m_choices.end(), choices); }

    TempFolder folder;
    QString databasePath;
    std::unique_ptr<data::DataModule> dataModule;
    QStringList messages; // every message shown, in order
    std::deque<bool> m_answers;
    std::deque<widgets::MessageResult> m_choices;
};

} // namespace qvr::testing
