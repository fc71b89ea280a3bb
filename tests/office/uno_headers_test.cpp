// The office layer talks to LibreOffice through UNO headers generated at build time;
// this checks that they compile with Qt in one translation unit and that the UNO
// runtime they link against knows the types the office layer uses.
#include <QString>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <cppu/unotype.hxx>
#include <gtest/gtest.h>
#include <rtl/ustring.hxx>

TEST(UnoHeaders, GeneratedTypesAreKnownToTheRuntime)
{
    const rtl::OUString desktop = cppu::UnoType<css::frame::XDesktop2>::get().getTypeName();
    const rtl::OUString text = cppu::UnoType<css::text::XTextDocument>::get().getTypeName();
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(desktop.getStr()), desktop.getLength()),
              QStringLiteral("com.sun.star.frame.XDesktop2"));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getStr()), text.getLength()),
              QStringLiteral("com.sun.star.text.XTextDocument"));
}
