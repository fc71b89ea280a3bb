/*
 * Gives office tests a fixture that owns a fresh temporary folder for each test and writes text
 * files into it. Tests build their inputs as flat OpenDocument text through writeFodt. It wraps a
 * body and optional scripts in a complete document and writes it through writeFile, and the full
 * path it returns is what the office layer is then asked to open.
 */
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvr::office::test {

// Each test works in its own temporary folder; documents are written there as
// flat OpenDocument files, which LibreOffice loads like any other document.
class OfficeTest : public ::testing::Test {
protected:
    // Made anew for each test object and, by QTemporaryDir's default, removed with its contents
    // when the fixture is destroyed, so no file carries over to another test.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    QString writeFile(const QString& name, const QString& content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        return file.fileName();
    }

    // A text document whose office:text holds body; scripts goes inside office:scripts.
    QString writeFodt(const QString& name, const QString& body, const QString& scripts = QString()) const
    {
        // The two-argument arg fills %1 and %2 in one pass, so a percent sign followed by a digit
        // inside scripts is not taken for the body's marker; both are inserted as raw XML and must
        // be well formed.
        return writeFile(
            name,
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                           " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                           " xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\""
                           " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                           " xmlns:ooo=\"http://openoffice.org/2004/office\""
                           " xmlns:dom=\"http://www.w3.org/2001/xml-events\""
                           " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
                           "<office:scripts>%1</office:scripts>\n"
                           "<office:body><office:text>%2</office:text></office:body></office:document>\n")
                .arg(scripts, body));
    }
};

} // namespace qvr::office::test
