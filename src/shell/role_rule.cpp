#include "role_rule.h"

#include "data/engine/engine_error.h"
#include "data/global_data.h"

namespace qvr {

using data::GlobalData;

bool IsNominatingInstallation()
{
    return GlobalData->GetSetting(QStringLiteral("遴选部门类别ID")) == QLatin1String("1")
           || GlobalData->GetSetting(QStringLiteral("是否提名单位")) == QLatin1String("1");
}

bool NavigationItemEnabled(const TPageUsages& usage)
{
    if (usage.contains(TPageUsage::puAny))
        return true;
    if (IsNominatingInstallation())
        return usage.contains(TPageUsage::puAcad);
    return usage.contains(TPageUsage::puUnit) || usage.contains(TPageUsage::puChoose);
}

int SettingAsInteger(const QString& key)
{
    const QString text = GlobalData->GetSetting(key);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw data::DataError(QStringLiteral("“%1”不是有效的整数值").arg(text));
    return value;
}

} // namespace qvr
