#include "office_locale.h"

#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace qvr::office {

namespace {

// True when the name (empty: as the environment names each category) opens a UTF-8
// locale for every category.
bool isUsableUtf8(const char* name)
{
    const locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return false;
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    ::freelocale(locale);
    return utf8;
}

} // namespace

QList<QPair<QByteArray, QByteArray>> officeLocaleOverrides()
{
    if (isUsableUtf8(""))
        return {};
    // C.UTF-8 comes with the C library itself.
    const QByteArray chosen = isUsableUtf8("zh_CN.UTF-8") ? "zh_CN.UTF-8" : "C.UTF-8";
    return {{"LC_ALL", chosen}, {"LANG", chosen}};
}

} // namespace qvr::office
