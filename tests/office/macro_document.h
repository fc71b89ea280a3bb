#pragma once

#include <QByteArray>
#include <QString>

namespace qvr::office::test {

// The content of office:scripts for a document whose loading runs Basic that writes the
// marker file: a document that must never get its macro run.
inline QString macroScripts(const QString& marker)
{
    return QStringLiteral(
               "<office:script script:language=\"ooo:Basic\"><ooo:libraries>"
               "<ooo:library-embedded ooo:name=\"Standard\"><ooo:module ooo:name=\"Module1\"><ooo:source-code>"
               "Sub Main\n  Dim n As Integer\n  n = FreeFile\n  Open \"%1\" For Output As #n\n"
               "  Print #n, \"ran\"\n  Close #n\nEnd Sub\n"
               "</ooo:source-code></ooo:module></ooo:library-embedded></ooo:libraries></office:script>"
               "<office:event-listeners>"
               "<script:event-listener script:language=\"ooo:script\" script:event-name=\"dom:load\""
               " xlink:type=\"simple\""
               " xlink:href=\"vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document\"/>"
               "</office:event-listeners>")
        .arg(marker);
}

// A whole flat text document with that macro and one paragraph of text.
inline QByteArray macroDocument(const QString& marker, const QString& paragraph)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
               " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
               " xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\""
               " xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:ooo=\"http://openoffice.org/2004/office\""
               " xmlns:dom=\"http://www.w3.org/2001/xml-events\""
               " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
               "<office:scripts>%1</office:scripts>\n"
               "<office:body><office:text><text:p>%2</text:p></office:text></office:body></office:document>\n")
        .arg(macroScripts(marker), paragraph)
        .toUtf8();
}

} // namespace qvr::office::test
