/*
 * Wraps one Writer text document held by Impl and gives the rest of the program plain Qt calls for
 * editing, reading, storing and showing it. open() and create() load the component through
 * loadDocument; after that, most methods reach it through Impl::textDocument(), which throws
 * OfficeError once the document is closed or released. Each office call runs inside guarded() or
 * guardedStore(), so UNO and standard exceptions surface only as OfficeError with a message for
 * the user. saveAs() records the path that save() needs. close(), release() and the destructor end
 * the object's hold on the document.
 */
#include "word_document.h"
#include "uno_support.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XReplaceDescriptor.hpp>
#include <com/sun/star/util/XReplaceable.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/util/XSearchable.hpp>

namespace qvr::office {

using namespace css;

namespace {

// Upper bound applied with QString::left in both replace() and replacePlaceholders(): a
// 300-character value keeps only its first 254 characters.
constexpr int kMaxReplacement = 254;

// Inserts text at the cursor, turning each line break into a paragraph break.
void insertParagraphs(const uno::Reference<text::XText>& text, const uno::Reference<text::XTextCursor>& cursor,
                      const QString& value)
{
    // CRLF is folded before lone CR. In the other order, "\r\n" would become "\n\n" and add an
    // empty paragraph.
    QString normal = value;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // split() keeps empty parts, so "a\n\nb" gives "a", "" and "b": two breaks with an empty
    // paragraph between them. An empty value inserts nothing at all.
    const QStringList lines = normal.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A break goes before every line except the first, so a trailing newline ends the inserted
        // text with a break.
        if (i > 0)
            text->insertControlCharacter(cursor.get(), text::ControlCharacter::PARAGRAPH_BREAK, false);
        // An empty line contributes only its break. The false argument keeps the insert from
        // replacing anything the cursor spans.
        if (!lines[i].isEmpty())
            text->insertString(cursor.get(), toUno(lines[i]), false);
    }
}

// Adds one entry per cell, with the cell's whole text, in the order getCellNames() returns the
// names.
void appendTableText(const uno::Reference<text::XTextTable>& table, QStringList& out)
{
    const uno::Sequence<rtl::OUString> names = table->getCellNames();
    for (const rtl::OUString& name : names) {
        const uno::Reference<text::XText> cell(table->getCellByName(name), uno::UNO_QUERY_THROW);
        out << fromUno(cell->getString());
    }
}

} // namespace

// doc is empty once the document is closed or released. savedPath is set only by a successful
// saveAs() on this object.
struct WordDocument::Impl {
    uno::Reference<lang::XComponent> doc;
    QString savedPath;

    // The gate most methods pass through. A component that is not a text document makes
    // UNO_QUERY_THROW throw a UNO exception, which the caller's guarded() turns into OfficeError.
    uno::Reference<text::XTextDocument> textDocument() const
    {
        if (!doc.is())
            throw OfficeError(QStringLiteral("文档已关闭"));
        return uno::Reference<text::XTextDocument>(doc, uno::UNO_QUERY_THROW);
    }

    // hasByName is checked first, so a missing bookmark gives a message naming it rather than the
    // office's lookup error. The result is the bookmark's anchor range.
    uno::Reference<text::XTextRange> bookmark(const QString& name) const
    {
        const uno::Reference<text::XBookmarksSupplier> supplier(textDocument(), uno::UNO_QUERY_THROW);
        const uno::Reference<container::XNameAccess> marks = supplier->getBookmarks();
        if (!marks->hasByName(toUno(name)))
            throw OfficeError(QStringLiteral("文档中没有书签 %1").arg(name));
        const uno::Reference<text::XTextContent> mark(marks->getByName(toUno(name)), uno::UNO_QUERY_THROW);
        return mark->getAnchor();
    }
};

// Only open() and create() build objects, and each of them sets doc right after this constructor.
WordDocument::WordDocument() : m_impl(std::make_unique<Impl>())
{
}

// A moved-from object has a null m_impl. The destructor and isOpen() both check for that.
WordDocument::WordDocument(WordDocument&&) noexcept = default;
WordDocument& WordDocument::operator=(WordDocument&&) noexcept = default;

// A moved-from object skips close(), since it has no Impl.
WordDocument::~WordDocument()
{
    if (m_impl)
        close();
}

WordDocument WordDocument::open(const QString& path)
{
    // The suffix is the text after the last dot, lower-cased: "Form.DOTX" gives "dotx" and loads
    // as a template.
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    const bool isTemplate
        = suffix == QLatin1String("dot") || suffix == QLatin1String("dotx") || suffix == QLatin1String("ott");
    WordDocument result;
    // If loading fails, it throws here, before result holds anything.
    result.m_impl->doc = loadDocument(path, isTemplate, "swriter");
    // When the throw below fires, result's destructor runs during unwinding and closes the loaded
    // component.
    const bool isText = guarded(QStringLiteral("无法打开文档 %1").arg(path), [&] {
        return uno::Reference<text::XTextDocument>(result.m_impl->doc, uno::UNO_QUERY).is();
    });
    // A spreadsheet or a drawing under a document's name: it must not stay open unseen.
    if (!isText)
        throw OfficeError(QStringLiteral("%1 不是文字文档").arg(path));
    return result;
}

WordDocument WordDocument::create()
{
    WordDocument result;
    result.m_impl->doc = loadDocument(QString(), false, "swriter");
    return result;
}

// Default ReplaceOptions: every occurrence, matching case, literal text.
int WordDocument::replaceAll(const QString& find, const QString& replacement)
{
    return replace(find, replacement, ReplaceOptions());
}

// With how.all, the office's replaceAll gives the count. Otherwise only the first match is
// rewritten, so the result is 0 or 1. SearchWords is false, so matches inside longer words are
// replaced too.
int WordDocument::replace(const QString& find, const QString& replacement, const ReplaceOptions& how)
{
    return guarded(QStringLiteral("替换 %1 失败").arg(find), [&] {
        const uno::Reference<util::XReplaceable> replaceable(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        const uno::Reference<util::XReplaceDescriptor> descriptor = replaceable->createReplaceDescriptor();
        // Truncated once, so both branches write the same value.
        const rtl::OUString value = toUno(replacement.left(kMaxReplacement));
        descriptor->setSearchString(toUno(find));
        descriptor->setReplaceString(value);
        const uno::Reference<beans::XPropertySet> options(descriptor, uno::UNO_QUERY_THROW);
        options->setPropertyValue(ascii("SearchCaseSensitive"), uno::Any(how.matchCase));
        options->setPropertyValue(ascii("SearchRegularExpression"), uno::Any(how.wildcards));
        options->setPropertyValue(ascii("SearchWords"), uno::Any(false));
        if (how.all)
            return static_cast<int>(replaceable->replaceAll(descriptor.get()));
        // UNO_QUERY, not UNO_QUERY_THROW: no match gives a null reference and a count of 0 rather
        // than an exception.
        const uno::Reference<text::XTextRange> found(replaceable->findFirst(descriptor.get()), uno::UNO_QUERY);
        if (!found.is())
            return 0;
        found->setString(value);
        return 1;
    });
}

// A placeholder is three dollar signs around two runs of characters that are neither dollars nor
// spaces, as in "$person$name$".
int WordDocument::replacePlaceholders(const QHash<QString, QString>& values)
{
    return guarded(QStringLiteral("填写文档失败"), [&] {
        const uno::Reference<util::XSearchable> searchable(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        const uno::Reference<util::XSearchDescriptor> descriptor = searchable->createSearchDescriptor();
        // The office's [:space:] and Qt's \s below must accept the same texts. If they disagree,
        // the counts differ and the slower per-match read is used.
        descriptor->setSearchString(ascii("\\$[^$[:space:]]+\\$[^$[:space:]]+\\$"));
        const uno::Reference<beans::XPropertySet> options(descriptor, uno::UNO_QUERY_THROW);
        options->setPropertyValue(ascii("SearchRegularExpression"), uno::Any(true));
        options->setPropertyValue(ascii("SearchCaseSensitive"), uno::Any(true));
        // Every match is collected before anything is written, so values written later are never
        // matched.
        const uno::Reference<container::XIndexAccess> found = searchable->findAll(descriptor);
        // Nobody watches or undoes a fill: the views and the undo stack sit it out.
        const uno::Reference<frame::XModel> model(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        const uno::Reference<document::XUndoManagerSupplier> undoSupplier(model, uno::UNO_QUERY_THROW);
        const uno::Reference<document::XUndoManager> undo = undoSupplier->getUndoManager();
        // Unlock's destructor reverses both locks on every exit, including a throw. It unlocks
        // undo before the controllers, the opposite order to locking.
        model->lockControllers();
        undo->lock();
        // It holds references to model and undo, which are declared before it and so outlive it.
        // Its destructor swallows UNO errors because it runs during unwinding.
        struct Unlock {
            const uno::Reference<frame::XModel>& model;
            const uno::Reference<document::XUndoManager>& undo;
            ~Unlock()
            {
                try {
                    undo->unlock();
                    model->unlockControllers();
                } catch (const uno::Exception&) {
                }
            }
        } unlock{model, undo};
        // Each call to the office is a round trip: the matched texts come from one read of the
        // body (tables included, in document order) rather than one call per match. Should
        // the two disagree (a placeholder outside the body), each match is read on its own.
        const sal_Int32 count = found->getCount();
        QStringList texts;
        // The body is read once. The Qt pattern then finds the same placeholders locally, for
        // example 3 here and 3 from findAll, so texts[i] can stand for match i.
        const QString body = fromUno(m_impl->textDocument()->getText()->getString());
        static const QRegularExpression pattern(QStringLiteral("\\$[^$\\s]+\\$[^$\\s]+\\$"));
        for (const QRegularExpressionMatch& match : pattern.globalMatch(body))
            texts << match.captured();
        const bool inBodyOrder = texts.size() == count;
        // Writing the matches is two round trips each; several threads keep the office busy
        // while the answers travel, which takes about a third off a full dossier.
        constexpr int kWriters = 8;
        // replaced is atomic because every writer thread increments it.
        std::atomic<int> replaced{0};
        // Only the first exception is kept, under failureLock. Later ones are dropped.
        std::exception_ptr failure;
        std::mutex failureLock;
        // Writer t handles indices t, t+8, t+16 and so on. With 20 matches, writer 0 takes 0, 8
        // and 16, and writer 3 takes 3, 11 and 19. A failure ends only that writer's stride.
        const auto write = [&](sal_Int32 first) {
            try {
                for (sal_Int32 i = first; i < count; i += kWriters) {
                    const uno::Reference<text::XTextRange> range(found->getByIndex(i), uno::UNO_QUERY_THROW);
                    // The lookup key is the whole matched text, dollars included, so the keys in
                    // values must be like "$person$name$". Matches with no key are left as they
                    // are.
                    const auto value = values.constFind(inBodyOrder ? texts[i] : fromUno(range->getString()));
                    if (value == values.constEnd())
                        continue;
                    range->setString(toUno(value->left(kMaxReplacement)));
                    ++replaced;
                }
            } catch (...) {
                const std::lock_guard<std::mutex> guard(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        };
        std::vector<std::thread> writers;
        for (int t = 1; t < kWriters; ++t)
            writers.emplace_back(write, t);
        // The calling thread serves as writer 0 instead of idling.
        write(0);
        // Joining must come before rethrow and return: a joinable std::thread that is destroyed
        // calls std::terminate, and the lambdas refer to these locals.
        for (std::thread& writer : writers)
            writer.join();
        // The stored exception goes through guarded(), so it reaches the caller as OfficeError.
        if (failure)
            std::rethrow_exception(failure);
        return replaced.load();
    });
}

// Unlike Impl::bookmark(), a missing name gives false rather than an error.
bool WordDocument::hasBookmark(const QString& name) const
{
    return guarded(QStringLiteral("读取书签失败"), [&] {
        const uno::Reference<text::XBookmarksSupplier> supplier(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        return static_cast<bool>(supplier->getBookmarks()->hasByName(toUno(name)));
    });
}

void WordDocument::insertAfterBookmark(const QString& name, const QString& value)
{
    guarded(QStringLiteral("在书签 %1 后插入文字失败").arg(name), [&] {
        // Resolving the bookmark throws for a missing name.
        const uno::Reference<text::XTextRange> anchor = m_impl->bookmark(name);
        const uno::Reference<text::XText> text = anchor->getText();
        // The cursor is made in the anchor's own text, which may be a table cell, and collapsed at
        // the anchor's end, so the text lands there.
        const uno::Reference<text::XTextCursor> cursor = text->createTextCursorByRange(anchor->getEnd());
        insertParagraphs(text, cursor, value);
    });
}

QString WordDocument::bookmarkCell(const QString& name) const
{
    return guarded(QStringLiteral("读取书签 %1 失败").arg(name), [&] {
        const uno::Reference<beans::XPropertySet> anchor(m_impl->bookmark(name), uno::UNO_QUERY_THROW);
        // The Cell property is empty outside tables. UNO_QUERY then gives a null reference and the
        // result is an empty string.
        const uno::Reference<beans::XPropertySet> cell(anchor->getPropertyValue(ascii("Cell")), uno::UNO_QUERY);
        return cell.is() ? fromUno(cell->getPropertyValue(ascii("CellName")).get<rtl::OUString>()) : QString();
    });
}

void WordDocument::deleteBookmarkRow(const QString& name)
{
    guarded(QStringLiteral("删除书签 %1 所在的表格行失败").arg(name), [&] {
        const uno::Reference<beans::XPropertySet> anchor(m_impl->bookmark(name), uno::UNO_QUERY_THROW);
        // Both properties are queried without throwing, so a bookmark outside a table reaches the
        // message below.
        const uno::Reference<text::XTextTable> table(anchor->getPropertyValue(ascii("TextTable")), uno::UNO_QUERY);
        const uno::Reference<beans::XPropertySet> cell(anchor->getPropertyValue(ascii("Cell")), uno::UNO_QUERY);
        if (!table.is() || !cell.is())
            throw OfficeError(QStringLiteral("书签不在表格中"));
        // Cell names are column letters then the 1-based row ("B3", or "A2.1.1" in split cells).
        const QString cellName = fromUno(cell->getPropertyValue(ascii("CellName")).get<rtl::OUString>());
        // Worked through: "B3" skips one letter to "3", giving row 3 and index 2. "A2.1.1" leaves
        // "2.1.1", whose first section gives row 2.
        qsizetype i = 0;
        while (i < cellName.size() && cellName[i].isLetter())
            ++i;
        // Text that is not a number gives toInt() 0, which the check below rejects.
        const int row = cellName.mid(i).section(QLatin1Char('.'), 0, 0).toInt();
        if (row < 1)
            throw OfficeError(QStringLiteral("无法识别单元格 %1").arg(cellName));
        table->getRows()->removeByIndex(row - 1, 1);
    });
}

void WordDocument::insertDocumentAtBookmark(const QString& name, const QString& path)
{
    guarded(QStringLiteral("在书签 %1 处插入文档 %2 失败").arg(name, path), [&] {
        const uno::Reference<text::XTextRange> anchor = m_impl->bookmark(name);
        // The cursor spans the anchor range in the anchor's own text, so the insertion happens
        // where the bookmark is.
        const uno::Reference<text::XTextCursor> cursor = anchor->getText()->createTextCursorByRange(anchor);
        const uno::Reference<document::XDocumentInsertable> insertable(cursor, uno::UNO_QUERY_THROW);
        // fileUrl makes the path absolute before the office reads it.
        insertable->insertDocumentFromURL(fileUrl(path), uno::Sequence<beans::PropertyValue>());
    });
}

void WordDocument::appendText(const QString& value)
{
    guarded(QStringLiteral("追加文字失败"), [&] {
        const uno::Reference<text::XText> text = m_impl->textDocument()->getText();
        // The cursor is collapsed at the very end of the body text.
        const uno::Reference<text::XTextCursor> cursor = text->createTextCursorByRange(text->getEnd());
        // One undo step for the whole text, however many paragraphs it makes.
        const uno::Reference<document::XUndoManagerSupplier> supplier(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        const uno::Reference<document::XUndoManager> manager = supplier->getUndoManager();
        // The context is left on both paths. If the insert throws, the context is closed before
        // the exception goes on to guarded().
        manager->enterUndoContext(ascii("append"));
        try {
            insertParagraphs(text, cursor, value);
        } catch (...) {
            manager->leaveUndoContext();
            throw;
        }
        manager->leaveUndoContext();
    });
}

QString WordDocument::text() const
{
    return guarded(QStringLiteral("读取文档文字失败"), [&] {
        QStringList out;
        const uno::Reference<container::XEnumerationAccess> body(m_impl->textDocument()->getText(),
                                                                 uno::UNO_QUERY_THROW);
        // The body enumerates paragraphs and tables in document order. Elements that are neither
        // are skipped.
        const uno::Reference<container::XEnumeration> parts = body->createEnumeration();
        while (parts->hasMoreElements()) {
            const uno::Any part = parts->nextElement();
            const uno::Reference<text::XTextTable> table(part, uno::UNO_QUERY);
            if (table.is()) {
                // A table adds one line per cell, so a 2x2 table adds four lines.
                appendTableText(table, out);
                continue;
            }
            const uno::Reference<text::XTextRange> paragraph(part, uno::UNO_QUERY);
            if (paragraph.is())
                out << fromUno(paragraph->getString());
        }
        // The join puts '\n' between paragraphs and cells. A lone table cell with no paragraph
        // around it still counts as one line.
        return out.join(QLatin1Char('\n'));
    });
}

void WordDocument::moveToStart()
{
    guarded(QStringLiteral("移动到文档开头失败"), [&] {
        const uno::Reference<frame::XModel> model(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        // A document with no controller makes UNO_QUERY_THROW throw, which ends as OfficeError.
        const uno::Reference<text::XTextViewCursorSupplier> supplier(model->getCurrentController(),
                                                                     uno::UNO_QUERY_THROW);
        // false collapses any selection, leaving the cursor at the very start.
        supplier->getViewCursor()->gotoStart(false);
    });
}

int WordDocument::pageCount() const
{
    return guarded(QStringLiteral("计算页数失败"), [&] {
        const uno::Reference<frame::XModel> model(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        const uno::Reference<text::XTextViewCursorSupplier> supplier(model->getCurrentController(),
                                                                     uno::UNO_QUERY_THROW);
        const uno::Reference<text::XPageCursor> cursor(supplier->getViewCursor(), uno::UNO_QUERY_THROW);
        // This moves the view cursor to the last page, where it stays. That page's number is the
        // page count.
        cursor->jumpToLastPage();
        return static_cast<int>(cursor->getPage());
    });
}

int WordDocument::characterCountWithoutSpaces() const
{
    // Builds on text(), so the '\n' separators are whitespace and never counted: "ab c\nd" gives
    // 4.
    const QString all = text();
    int count = 0;
    for (const QChar c : all)
        if (!c.isSpace())
            ++count;
    return count;
}

QList<PlacedGraphic> WordDocument::graphics() const
{
    return guarded(QStringLiteral("读取文档中的图片失败"), [&] {
        QList<PlacedGraphic> placed;
        const uno::Reference<text::XTextGraphicObjectsSupplier> supplier(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        // Graphics come in the office's index order, one PlacedGraphic each.
        const uno::Reference<container::XIndexAccess> all(supplier->getGraphicObjects(), uno::UNO_QUERY_THROW);
        for (sal_Int32 i = 0; i < all->getCount(); ++i) {
            const uno::Reference<text::XTextContent> graphic(all->getByIndex(i), uno::UNO_QUERY_THROW);
            const uno::Reference<beans::XPropertySet> anchor(graphic->getAnchor(), uno::UNO_QUERY_THROW);
            // Outside a table, Cell is empty and the cell name stays empty.
            const uno::Reference<beans::XPropertySet> cell(anchor->getPropertyValue(ascii("Cell")), uno::UNO_QUERY);
            const awt::Size size = uno::Reference<beans::XPropertySet>(graphic, uno::UNO_QUERY_THROW)
                                       ->getPropertyValue(ascii("Size"))
                                       .get<awt::Size>();
            placed << PlacedGraphic{cell.is() ? fromUno(cell->getPropertyValue(ascii("CellName")).get<rtl::OUString>())
                                              : QString(),
                                    static_cast<int>(size.Width), static_cast<int>(size.Height)};
        }
        return placed;
    });
}

void WordDocument::undo()
{
    guarded(QStringLiteral("撤销失败"), [&] {
        const uno::Reference<document::XUndoManagerSupplier> supplier(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        const uno::Reference<document::XUndoManager> manager = supplier->getUndoManager();
        // Does nothing when there is nothing to undo.
        if (manager->isUndoPossible())
            manager->undo();
    });
}

void WordDocument::saveAs(const QString& path)
{
    guardedStore(path, [&] {
        const uno::Reference<frame::XStorable> storable(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        // Overwrite replaces an existing file. The "MS Word 97" filter writes the .doc format.
        storable->storeAsURL(
            fileUrl(path),
            properties({property("FilterName", uno::Any(ascii("MS Word 97"))), property("Overwrite", uno::Any(true))}));
    });
    // Reached only if guardedStore did not throw, so a failed store leaves savedPath as it was.
    m_impl->savedPath = path;
}

void WordDocument::save()
{
    // Only saveAs() on this object sets savedPath. A document from open() throws here even when
    // location() has a path.
    if (m_impl->savedPath.isEmpty())
        throw OfficeError(QStringLiteral("文档还没有保存过文件名"));
    // What the user's own Save does: the file and the format the document is bound to.
    guardedStore(m_impl->savedPath, [&] {
        const uno::Reference<frame::XStorable> storable(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        // store() writes to the file and filter the document is already bound to.
        storable->store();
    });
}

QString WordDocument::location() const
{
    return guarded(QStringLiteral("读取文档位置失败"), [&] {
        const uno::Reference<frame::XStorable> storable(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        // A new document, or one opened from a template, has no location and yields an empty
        // string.
        if (!storable->hasLocation())
            return QString();
        // The office gives a file URL, which is turned back into a local path.
        return QUrl(fromUno(storable->getLocation())).toLocalFile();
    });
}

bool WordDocument::isModified() const
{
    return guarded(QStringLiteral("读取文档状态失败"), [&] {
        const uno::Reference<util::XModifiable> modifiable(m_impl->textDocument(), uno::UNO_QUERY_THROW);
        return static_cast<bool>(modifiable->isModified());
    });
}

void WordDocument::exportPdf(const QString& path)
{
    guarded(QStringLiteral("无法导出 %1").arg(path), [&] {
        // Called only for its check: a closed or non-text document fails before storeDocument
        // runs. An OfficeError from storeDocument passes through guarded() unchanged.
        m_impl->textDocument();
        storeDocument(m_impl->doc, path, "writer_pdf_Export");
    });
}

void WordDocument::exportFlatXml(const QString& path)
{
    guarded(QStringLiteral("无法导出 %1").arg(path), [&] {
        m_impl->textDocument();
        storeDocument(m_impl->doc, path, "OpenDocument Text Flat XML");
    });
}

void WordDocument::show()
{
    guarded(QStringLiteral("无法显示文档"), [&] {
        m_impl->textDocument();
        showDocument(m_impl->doc);
    });
}

// Also called by the destructor whenever m_impl exists.
void WordDocument::close()
{
    closeDocument(m_impl->doc);
}

void WordDocument::release()
{
    // The reference is cleared in both cases, so isOpen() is false afterwards.
    if (OfficeProcess::headless())
        closeDocument(m_impl->doc);
    m_impl->doc.clear();
}

bool WordDocument::isOpen() const
{
    // False for a moved-from object, after release(), and whenever doc is empty.
    return m_impl && m_impl->doc.is();
}

} // namespace qvr::office
