/*
 * Answers role questions from the shared settings store: whether this installation nominates,
 * which navigation items it enables, and a setting read as an integer.
 */
#include "role_rule.h"

#include "data/data_module.h"
#include "data/engine/engine_error.h"

namespace qvr {

using data::DataModule;

bool isNominatingInstallation()
{
    return DataModule::shared().setting(QStringLiteral("遴选部门类别ID")) == QLatin1String("1")
        || DataModule::shared().setting(QStringLiteral("是否提名单位")) == QLatin1String("1");
}

bool navigationItemEnabled(const PageUsages& usage)
{
    // Items marked Any show for every role; otherwise a nominating installation gets only
    // academician pages, and any other installation gets unit and selection pages.
    if (usage.contains(PageUsage::Any))
        return true;
    if (isNominatingInstallation())
        return usage.contains(PageUsage::Academicians);
    return usage.contains(PageUsage::Units) || usage.contains(PageUsage::Selection);
}

int settingAsInteger(const QString& key)
{
    const QString text = DataModule::shared().setting(key);
    bool ok = false;
    // The text is trimmed first, so " 12 " reads as 12.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw data::DataError(QStringLiteral("“%1”不是有效的整数值").arg(text));
    return value;
}

} // namespace qvr
