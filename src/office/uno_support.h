#pragma once

// Shared by the office layer's sources only: callers never see UNO types.

#include "office_process.h"

#include <QString>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <initializer_list>
#include <utility>

namespace qvr::office {

inline rtl::OUString toUno(const QString& s)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

inline QString fromUno(const rtl::OUString& s)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s.getStr()), s.getLength());
}

inline rtl::OUString ascii(const char* s)
{
    return rtl::OUString::createFromAscii(s);
}

css::beans::PropertyValue property(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> properties(std::initializer_list<css::beans::PropertyValue> list);

// A file:// URL for a local path, made absolute.
rtl::OUString fileUrl(const QString& path);

struct OfficeAccess {
    static css::uno::Reference<css::frame::XDesktop2> desktop(OfficeProcess& process);
};

// Loads a document hidden, with macros never run and links never updated.
// An empty path opens a blank document of the given factory ("swriter", "scalc").
css::uno::Reference<css::lang::XComponent> loadDocument(const QString& path, bool asTemplate, const char* blankFactory);

// Writes a copy to the file; the document stays what it was.
void storeDocument(const css::uno::Reference<css::lang::XComponent>& document, const QString& path, const char* filter);
// Writes the document to the file and makes that file its own: its window's title is the
// file's name, and saving writes the file. Another document of ours that belongs to the file
// is closed first, unless it holds unsaved changes: then nothing is stored (OfficeError).
void storeDocumentAs(const css::uno::Reference<css::lang::XComponent>& document, const QString& path,
                     const char* filter);
// Where the document was last stored as its own file; empty when never.
QString documentLocation(const css::uno::Reference<css::lang::XComponent>& document);
void closeDocument(css::uno::Reference<css::lang::XComponent>& document);
void showDocument(const css::uno::Reference<css::lang::XComponent>& document);

// Our sentence first; what LibreOffice said (in English) after it, on a line of its own.
inline QString withOfficeDetail(const QString& what, const QString& detail)
{
    const QString trimmed = detail.trimmed();
    if (trimmed.isEmpty())
        return what;
    return what + QStringLiteral("。\n详细信息：") + trimmed;
}

// Runs an office call and turns every UNO or runtime failure into OfficeError.
template <class F> auto guarded(const QString& what, F&& f) -> decltype(f())
{
    try {
        return std::forward<F>(f)();
    } catch (const OfficeError&) {
        throw;
    } catch (const css::uno::Exception& e) {
        throw OfficeError(withOfficeDetail(what, fromUno(e.Message)));
    } catch (const std::exception& e) {
        throw OfficeError(withOfficeDetail(what, QString::fromUtf8(e.what())));
    }
}

// Why a file could not be stored, in words for the user: which file in which folder, what
// most likely stands in the way, and LibreOffice's own text after it.
QString storeFailureText(const QString& path, const QString& detail);

// Runs a store into the file and turns every failure into OfficeError with
// storeFailureText().
template <class F> void guardedStore(const QString& path, F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const OfficeError&) {
        throw;
    } catch (const css::uno::Exception& e) {
        throw OfficeError(storeFailureText(path, fromUno(e.Message)));
    } catch (const std::exception& e) {
        throw OfficeError(storeFailureText(path, QString::fromUtf8(e.what())));
    }
}

} // namespace qvr::office
