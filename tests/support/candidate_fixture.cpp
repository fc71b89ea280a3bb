/*
 * Builds on the shell fixture. SetUp sets one setting, inserts a candidate row plus one row in
 * each of three companion tables, and opens the candidate edit page on that candidate. The
 * companion rows share the candidate's ID and a fresh identity text. TearDown drops the editor,
 * then the month popup, and only then lets the base teardown close the data module, so the page is
 * gone while its data is still open. Tests reach the page's data sets and tabs through the editor
 * member.
 */
#include "candidate_fixture.h"

#include "core/identity_text.h"
#include "data/engine/client_dataset.h"
#include "shell/page_registry.h"
#include "widgets/action.h"

namespace qvr::testing {

void CandidateFixture::SetUp()
{
    ShellFixture::SetUp();
    monthPicker = std::make_unique<MonthPopup>();
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("1"));
    candidateId = insertCandidate(QStringLiteral("测试人"), QStringLiteral("110101196001010011"));
    openEditor(candidateId);
}

void CandidateFixture::TearDown()
{
    editor.reset();
    monthPicker.reset();
    ShellFixture::TearDown();
}

int CandidateFixture::insertCandidate(const QString& name, const QString& idNumber, const QString& deleted)
{
    auto* db = dataModule->connection();
    const QString uuid = data::newIdentityText();
    db->execute(QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 出生日期, 拟提名学部ID, "
                               "提名渠道ID, 候选人UUID, 是否删除) VALUES ('2011', :name, '居民身份证', :number, '男', "
                               "'1960-01-01 00:00:00', 1, 1, :uuid, :deleted)"),
                {{QStringLiteral("name"), name},
                 {QStringLiteral("number"), idNumber},
                 {QStringLiteral("uuid"), uuid},
                 {QStringLiteral("deleted"), deleted}});
    // The companion rows need the new candidate's ID, so it is read straight after the insert,
    // before any other statement runs.
    const int id = int(db->lastInsertId());
    for (const char* table : {"候选人补充信息", "候选人工作单位", "候选人联系信息"})
        db->execute(QStringLiteral("INSERT INTO %1 (候选人ID, 增选年度, 候选人UUID) VALUES (:id, '2011', :uuid)")
                        .arg(QString::fromUtf8(table)),
                    {{QStringLiteral("id"), id}, {QStringLiteral("uuid"), uuid}});
    return id;
}

void CandidateFixture::openEditor(int id)
{
    // The old editor is destroyed before the new page is created, so two edit pages never exist at
    // once.
    editor.reset();
    editor.reset(static_cast<CandidateEditPage*>(createPage(pageClass<CandidateEditPage>(), id)));
}

data::ClientDataSet& CandidateFixture::dataSet(const QString& stem) const
{
    return *editor->dataSet(stem);
}

bool CandidateFixture::saveEnabled()
{
    // The action's enabled state is recomputed first, so the answer reflects the current data
    // rather than its last evaluation.
    editor->saveAction()->reevaluate();
    return editor->saveAction()->isEnabled();
}

} // namespace qvr::testing
