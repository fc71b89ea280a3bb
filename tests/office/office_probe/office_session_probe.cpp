// A small program that uses LibreOffice the way the desktop program does and ends through
// the same office session, so that tests can watch what its exit leaves behind.
//   office_session_probe idle        opens and closes a document, then ends
//   office_session_probe keep-open   leaves a document open when it ends
//   office_session_probe end-all     ends LibreOffice whatever is open
// Prints the process group of the LibreOffice it used on standard output.
#include "office/office_process.h"
#include "office/word_document.h"

#include <QCoreApplication>
#include <cstdio>

using namespace qvr::office;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("idle");
    OfficeSession session(OfficeEnding::KeepUserDocuments);
    try {
        OfficeProcess::shared().start();
        std::printf("%lld\n", static_cast<long long>(OfficeProcess::shared().processGroup()));
        std::fflush(stdout);
        if (mode == QLatin1String("end-all")) {
            OfficeProcess::shared().shutdown();
            return 0;
        }
        auto* document = new WordDocument(WordDocument::create());
        document->appendText(QStringLiteral("正文"));
        // Left open, as a document the user is still reading would be.
        if (mode != QLatin1String("keep-open"))
            delete document;
    } catch (const OfficeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
