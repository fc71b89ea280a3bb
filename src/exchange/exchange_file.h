#pragma once

// What an exchange file holds and what its writer and reader share: the tables in their
// order, the settings keys, the messages, the progress callback and the error type.
#include "data/engine/connection.h"
#include "data/settings_store.h"

#include "core/error.h"
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace qvr::exchange {

inline const QString kSettingsTable = data::kSettingsTable;
inline const QString kCandidateTable = QStringLiteral("候选人");
inline const QString kCommitteeTable = QStringLiteral("遴选委员会");
inline const QString kMemberTable = QStringLiteral("遴选委员会成员");
inline const QString kUnitInfoTable = QStringLiteral("遴选单位信息");

// A selection department writes its committee tables in this order...
inline const std::array<QString, 3> kDepartmentSelectionTables{kUnitInfoTable, kCommitteeTable, kMemberTable};
// ...a nominating unit writes them empty, in this one.
inline const std::array<QString, 3> kUnitSelectionTables{kCommitteeTable, kMemberTable, kUnitInfoTable};

// The thirteen related candidate tables, in the order in which files hold them.
inline const std::array<QString, 13> kRelatedTables{
    QStringLiteral("候选人补充信息"), QStringLiteral("候选人发明专利"), QStringLiteral("候选人工作单位"),
    QStringLiteral("候选人科技奖项"), QStringLiteral("候选人联系信息"), QStringLiteral("候选人论文专著"),
    QStringLiteral("候选人社会职务"), QStringLiteral("候选人所属党派"), QStringLiteral("候选人提名院士"),
    QStringLiteral("候选人主要成果"), QStringLiteral("候选人主要兼职"), QStringLiteral("候选人主要经历"),
    QStringLiteral("候选人主要学历")};

// Every table of a file, in a selection department's order.
inline QStringList exchangeTables()
{
    QStringList tables{kSettingsTable};
    for (const QString& table : kDepartmentSelectionTables)
        tables << table;
    tables << kCandidateTable;
    for (const QString& table : kRelatedTables)
        tables << table;
    return tables;
}

// Settings keys that the exchange reads.
inline const QString kKeyVersion = data::kVersionKey;
inline const QString kKeyChannel = QStringLiteral("遴选部门类别ID");
inline const QString kKeyDepartment = QStringLiteral("遴选部门ID");
inline const QString kKeyIsUnit = QStringLiteral("是否提名单位");

// Messages the pages show as they are.
inline const QString kMissingFileMessage = QStringLiteral("找不到要导入的数据文件！");
inline const QString kVersionMessage = QStringLiteral("数据文件的版本与软件的版本不符!");
inline const QString kCommitteeQuestion = QStringLiteral("数据文件包含遴选部门或遴选委员会信息，是否导入？");
inline const QString kCancelledMessage = QStringLiteral("操作已取消");

inline QString replaceQuestion(const QString& name, const QString& idNumber)
{
    return QStringLiteral("候选人%1[证件号码：%2]的信息已存在，是否替换现有数据？").arg(name, idNumber);
}

inline QString cannotWriteMessage(const QString& path)
{
    return QStringLiteral("无法向文件 %1 中写入数据").arg(path);
}

// Called as the work goes on with the steps done and the steps in all; returning false
// cancels the work, which then ends with ExchangeCancelled and changes nothing.
using ProgressCallback = std::function<bool(int done, int total)>;

// Ends an export or import; the message is ready to show to the user. Whatever the
// operation had done is undone.
class ExchangeError : public Error {
public:
    explicit ExchangeError(const QString& message) : Error(message) { }
};

// The user cancelled through the progress callback.
class ExchangeCancelled : public ExchangeError {
public:
    ExchangeCancelled() : ExchangeError(kCancelledMessage) { }
};

using data::readSetting;

// The role rule: the academicians' channel or a concrete nominating unit.
inline bool isNominatingUnit(data::Connection& connection)
{
    return readSetting(connection, kKeyChannel) == QStringLiteral("1")
        || readSetting(connection, kKeyIsUnit) == QStringLiteral("1");
}

} // namespace qvr::exchange
