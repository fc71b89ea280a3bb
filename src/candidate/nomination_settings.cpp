/*
 * Writes the nomination choice into the settings store and into the rows that depend on it, with
 * each public call inside its own transaction. store() writes the settings first, then reads the
 * department back as stored and copies it into the committee and selection-unit tables.
 * applyToCandidates() reads the stored channel and department, plus the unit texts when there is a
 * named unit, and writes them into every candidate row. Because the values are read back through
 * storedInteger and setting(), the rows get what the store holds rather than the choice's fields.
 */
#include "nomination_settings.h"

#include "data/data_module.h"
#include "data/engine/engine_error.h"
#include "data/engine/transaction.h"

#include <functional>

namespace qvr::candidate {

using data::DataModule;

namespace {

// On any exception, including one thrown by commit, the transaction is rolled back and the
// settings are reloaded so the store matches the database again; the exception is then rethrown to
// the caller.
void inOneTransaction(DataModule& data, const std::function<void()>& writes)
{
    data::Transaction transaction(*data.connection());
    try {
        writes();
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        data.reloadSettings();
        throw;
    }
}

} // namespace

// The rows are written with what the store holds after the write, as the rest of the
// program reads it.
int NominationSettings::storedInteger(const QString& key)
{
    // Example: " 12 " trims to 12, while "" or "abc" throws a DataError that quotes the text.
    const QString text = m_data.setting(key);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw data::DataError(QStringLiteral("“%1”不是有效的整数值").arg(text));
    return value;
}

void NominationSettings::store(const NominationChoice& choice)
{
    inOneTransaction(m_data, [&] {
        const bool department = choice.hasDepartment();
        m_data.setSetting(QStringLiteral("遴选部门类别ID"), QString::number(choice.channel));
        // On the academicians' channel (channel 1) the department is stored as -1 and the three
        // unit texts are stored as empty.
        m_data.setSetting(QStringLiteral("遴选部门ID"), QString::number(department ? choice.department : -1));
        const data::Params stored{{QStringLiteral("dept"), storedInteger(QStringLiteral("遴选部门ID"))}};
        m_data.connection()->execute(QStringLiteral("UPDATE 遴选委员会 SET 遴选部门ID=:dept"), stored);
        m_data.connection()->execute(QStringLiteral("UPDATE 遴选单位信息 SET 遴选部门ID=:dept"), stored);
        m_data.setSetting(QStringLiteral("是否提名单位"),
                          choice.hasNamedUnit() ? QStringLiteral("1") : QStringLiteral("0"));
        m_data.setSetting(QStringLiteral("提名单位名称"), department ? choice.unitName : QString());
        m_data.setSetting(QStringLiteral("提名单位负责人"), department ? choice.unitHead : QString());
        m_data.setSetting(QStringLiteral("提名单位材料审查负责人"), department ? choice.materialChecker : QString());
    });
}

void NominationSettings::applyToCandidates(const NominationChoice& choice)
{
    inOneTransaction(m_data, [&] {
        // The channel and department come from the settings store, not from `choice`; only
        // choice.hasNamedUnit() decides which columns are written.
        data::Params values{{QStringLiteral("channel"), storedInteger(QStringLiteral("遴选部门类别ID"))},
                            {QStringLiteral("dept"), storedInteger(QStringLiteral("遴选部门ID"))}};
        // Without a named unit, the candidates' three unit columns are left as they are.
        if (!choice.hasNamedUnit()) {
            m_data.connection()->execute(QStringLiteral("UPDATE 候选人 SET 提名渠道ID=:channel, 遴选部门ID=:dept "),
                                         values);
            return;
        }
        values.insert(QStringLiteral("name"), m_data.setting(QStringLiteral("提名单位名称")));
        values.insert(QStringLiteral("inCharge"), m_data.setting(QStringLiteral("提名单位负责人")));
        values.insert(QStringLiteral("checker"), m_data.setting(QStringLiteral("提名单位材料审查负责人")));
        m_data.connection()->execute(
            QStringLiteral("UPDATE 候选人 SET 提名渠道ID=:channel, 遴选部门ID=:dept, 提名单位名称=:name, "
                           "提名单位负责人=:inCharge, 提名单位材料审查负责人=:checker"),
            values);
    });
}

} // namespace qvr::candidate
