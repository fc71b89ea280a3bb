#pragma once

// What the targets share: text from the fuzzer's bytes, and a check that stops the run.

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace qvr::fuzz {

// Text the way it reaches the program from a file or the keyboard: UTF-16 code units, so that
// lone surrogates, noncharacters and control characters come too, not only what UTF-8 decodes to.
inline QString unitsText(FuzzedDataProvider& data, size_t maxUnits)
{
    const std::string bytes = data.ConsumeRandomLengthString(maxUnits * 2);
    return QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2));
}

inline QString utf8Text(FuzzedDataProvider& data, size_t maxBytes)
{
    return QString::fromStdString(data.ConsumeRandomLengthString(maxBytes));
}

// Inputs of the text targets are the text, a NUL, then the fuzzer's other choices: a seed can be
// a plain piece of text, and the text never eats the choices. Without a NUL it is all text.
struct TextAndChoices {
    std::string text;
    FuzzedDataProvider choices;
};

inline TextAndChoices splitAtNul(const uint8_t* bytes, size_t size)
{
    const auto* nul = static_cast<const uint8_t*>(std::memchr(bytes, 0, size));
    const size_t textSize = nul ? size_t(nul - bytes) : size;
    const size_t rest = nul ? size - textSize - 1 : 0;
    return {std::string(reinterpret_cast<const char*>(bytes), textSize),
            FuzzedDataProvider(nul ? nul + 1 : bytes + size, rest)};
}

// A broken promise of the code under test: libFuzzer keeps the input that led here.
[[noreturn]] inline void broken(const char* what, const QString& detail = QString())
{
    std::fprintf(stderr, "broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline void expect(bool holds, const char* what, const QString& detail = QString())
{
    if (!holds)
        broken(what, detail);
}

} // namespace qvr::fuzz
