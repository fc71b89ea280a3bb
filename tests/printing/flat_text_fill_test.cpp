// Filling a flat OpenDocument text before the office loads it: what goes into the runs of
// text, which rows may go without the office, and when the office must fill instead.
#include "printing/flat_text_fill.h"
#include "printing/word_filling.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

using qvr::printing::PlaceholderFill;

namespace {

// A body of paragraphs and one table, in the shape the office writes.
QByteArray flatText(const char* body)
{
    // Wraps the body in the document, body and text elements of a flat OpenDocument file, with the
    // three namespace prefixes the bodies use.
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"o\" xmlns:text=\"t\" xmlns:table=\"tb\"><office:body><office:text>")
        + body + "</office:text></office:body></office:document>";
}

TEST(FlatTextFill, ValuesGoInAsTextAndAreNeverReadAgain)
{
    PlaceholderFill fill;
    // The value holds single and double spaces, markup characters, a tab, CR LF, a lone LF and a
    // control character, each needing its own XML form.
    fill.replace(QStringLiteral("$候$姓名$"), QStringLiteral("张 三  & <李> \"四\"\t五\r\n六\n七\x01"));
    // The value of this placeholder is itself a placeholder. It must be written once and not
    // expanded again.
    fill.replace(QStringLiteral("$候$单位$"), QStringLiteral("$候$姓名$"));
    // Registering the same placeholder again does not change it: the first value stays.
    fill.replace(QStringLiteral("$候$姓名$"), QStringLiteral("第二个值不算"));
    // The placeholder inside an attribute and the one inside a comment must stay as they are, and
    // so must the unregistered $候$没有$.
    QByteArray xml = flatText("<text:p a=\"$候$姓名$ > x\">$候$姓名$和$候$单位$，$候$没有$</text:p>"
                              "<!-- $候$姓名$ -->");
    // Two replacements are counted, for the name and the unit in the paragraph's text.
    EXPECT_EQ(fill.applyToFlatXml(xml), 2);
    // Each space becomes <text:s/> (two spaces give two), the tab becomes <text:tab/>, CR LF and a
    // lone LF each give one line-break, and the control character is dropped.
    EXPECT_TRUE(xml.contains(
        "<text:p a=\"$候$姓名$ > x\">张<text:s/>三<text:s/><text:s/>&amp;<text:s/>&lt;李&gt;<text:s/>\"四\""
        "<text:tab/>五<text:line-break/>六<text:line-break/>七和$候$姓名$，$候$没有$</text:p>"
        "<!-- $候$姓名$ -->"))
        << xml.constData();
}

TEST(FlatTextFill, PlaceholdersSplitAcrossRunsAreLeftToTheOffice)
{
    // A placeholder counts as whole when it lies inside one text run. One cut by the start or end
    // of a span does not.
    const struct {
        const char* body;
        bool whole;
    } cases[] = {
        {"<text:p>$候$姓名$ <text:span>$候$单位$</text:span></text:p>", true},
        {"<text:p>$候$姓<text:span>名$</text:span></text:p>", false},
        {"<text:p>$候$<text:span>姓</text:span>名$</text:p>", false},
        {"<text:p>没有占位符</text:p>", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvr::printing::placeholdersAreWhole(flatText(c.body)), c.whole) << c.body;
}

TEST(FlatTextFill, OnlyARowOfItsOwnCellsIsRemovedWithoutTheOffice)
{
    const char* row = "<table:table-row><table:table-cell><text:p>部门<text:bookmark text:name=\"遴选部门\"/></text:p>"
                      "</table:table-cell><table:table-cell table:number-columns-spanned=\"2\"><text:p>x</text:p>"
                      "</table:table-cell><table:covered-table-cell/></table:table-row>";
    const QByteArray plain
        = QByteArray("<table:table table:name=\"T\"><table:table-row><table:table-cell/><table:table-cell/>"
                     "<table:table-cell/></table:table-row>")
        + row + "</table:table>";
    const QByteArray underASpan = QByteArray(
        "<table:table table:name=\"T\"><table:table-row><table:table-cell/><table:table-cell/>"
        "<table:table-cell table:number-rows-spanned=\"2\"/></table:table-row>"
        "<table:table-row><table:table-cell><text:p><text:bookmark text:name=\"遴选部门\"/></text:p>"
        "</table:table-cell><table:table-cell/><table:covered-table-cell/></table:table-row></table:table>");
    QByteArray holdingASpan = plain;
    holdingASpan.replace("number-columns-spanned=\"2\"",
                         "number-rows-spanned=\"2\" table:number-columns-spanned=\"2\"");
    const struct {
        const char* what;
        QByteArray body;
        bool removed;
    } cases[] = {
        {"a row of its own", plain, true},
        {"a row a cell above spans into", underASpan, false},
        {"a row with a cell spanning below", holdingASpan, false},
        {"no such bookmark", QByteArray(plain).replace("遴选部门", "别的"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = flatText(c.body.constData());
        QByteArray xml = before;
        // The row goes only when the bookmark exists and no span reaches into or out of the row.
        // Then exactly the row's bytes are removed; otherwise the XML stays byte for byte.
        EXPECT_EQ(qvr::printing::removeTableRowAtBookmark(xml, QStringLiteral("遴选部门")), c.removed);
        if (c.removed)
            EXPECT_EQ(xml, QByteArray(before).replace(row, ""));
        else
            EXPECT_EQ(xml, before);
    }
}

} // namespace
