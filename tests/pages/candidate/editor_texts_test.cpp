// The candidate pages as a person first sees them: every caption and every item of a
// drop-down readable in the program's font, and the new candidate's birth-date calendar.
#include "data/engine/query.h"
#include "pages/candidate/candidate_add_page.h"
#include "shell/page_registry.h"
#include "support/candidate_fixture.h"
#include "widgets/db_editors.h"
#include "widgets/popup_editors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// The texts on `page` that its widgets cut, as "object: text".
QStringList cutTexts(const QWidget& page)
{
    // Word-wrapped labels, empty ones, and ones containing '<' that may be rich text are skipped;
    // a label's need is its widest line, compared with its contents width.
    QStringList cut;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&page) || label->wordWrap() || label->text().isEmpty()
            || label->text().contains(QLatin1Char('<')))
            continue;
        int needed = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            needed = std::max(needed, label->fontMetrics().horizontalAdvance(line));
        if (label->contentsRect().width() < needed)
            cut << QStringLiteral("label: %1 (%2 < %3)")
                       .arg(label->text())
                       .arg(label->contentsRect().width())
                       .arg(needed);
    }
    for (const QComboBox* box : page.findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(&page))
            continue;
        // The option is built as the box would paint itself, so the style returns the edit field
        // without frame and arrow; every item is measured against it, since any item may be the
        // one shown.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = box->rect();
        option.editable = box->isEditable();
        const QRect field
            = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        for (int i = 0; i < box->count(); ++i) {
            const int needed = box->fontMetrics().horizontalAdvance(box->itemText(i));
            if (field.width() < needed)
                cut << QStringLiteral("%1: %2 (%3 < %4)")
                           .arg(box->objectName(), box->itemText(i))
                           .arg(field.width())
                           .arg(needed);
        }
    }
    return cut;
}

// Resizing to the size hint measures the page at its natural size, and processing events lets the
// layouts settle before widths are read.
void showAtItsOwnSize(QWidget& page)
{
    page.resize(page.sizeHint());
    page.show();
    QCoreApplication::processEvents();
}

class EditorTextsTest : public CandidateFixture {
protected:
    std::unique_ptr<CandidateAddPage> openAddPage()
    {
        return std::unique_ptr<CandidateAddPage>(
            static_cast<CandidateAddPage*>(createPage(pageClass<CandidateAddPage>(), 0)));
    }
};

} // namespace

TEST_F(EditorTextsTest, TheNewCandidatePageAndTheEditorsTabsCutNoText)
{
    auto page = openAddPage();
    showAtItsOwnSize(*page);
    EXPECT_EQ(cutTexts(*page), QStringList());
    auto* gender = child<QComboBox>(*page, "genderList");
    // At least four 男 wide, so the gender box is not shrunk to a sliver.
    EXPECT_GE(gender->width(), gender->fontMetrics().horizontalAdvance(QStringLiteral("男男男男"))) << "not a tiny box";

    // Each tab is made current and events processed, so its widgets are laid out before they are
    // measured.
    auto* sheets = child<QTabWidget>(editor.get(), "tabWidget");
    showAtItsOwnSize(*editor);
    for (int i = 0; i < sheets->count(); ++i) {
        SCOPED_TRACE(sheets->tabText(i).toStdString());
        sheets->setCurrentIndex(i);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutTexts(*sheets->widget(i)), QStringList());
    }
}

TEST_F(EditorTextsTest, TheBirthDateCalendarOpensIn1950AndWritesNothingUntilADateIsChosen)
{
    auto page = openAddPage();
    showAtItsOwnSize(*page);
    QApplication::setActiveWindow(page.get());
    auto* birthDate = child<DBDateEdit>(*page, "birthDateEdit");
    auto* candidate = child<Query>(*page, "candidateQuery");
    Field& stored = candidate->field(QStringLiteral("出生日期"));
    // open clicks the date edit's tool button and returns the popup Qt reports as active, or null
    // if none opened.
    const auto open = [&]() -> QWidget* {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the last calendar is gone
        QTest::mouseClick(birthDate->findChild<QToolButton*>(), Qt::LeftButton);
        return QApplication::activePopupWidget();
    };
    const auto button = [](QWidget* popup, const char* caption) -> QPushButton* {
        for (QPushButton* b : popup->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(caption))
                return b;
        return nullptr;
    };

    // An empty field opens on January 1950, writes nothing, and Esc closes it still empty.
    QWidget* popup = open();
    ASSERT_NE(popup, nullptr);
    auto* calendar = popup->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->yearShown(), 1950);
    EXPECT_EQ(calendar->monthShown(), 1);
    EXPECT_TRUE(stored.isNull()) << "opening writes nothing";
    EXPECT_EQ(birthDate->lineEdit()->text(), QString());
    ASSERT_NE(button(popup, kDateTodayCaption), nullptr);
    ASSERT_NE(button(popup, kDateClearCaption), nullptr);
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_FALSE(birthDate->popupVisible());
    EXPECT_TRUE(stored.isNull()) << "Esc leaves the field as it was";
    EXPECT_EQ(birthDate->lineEdit()->text(), QString());

    popup = open();
    ASSERT_NE(popup, nullptr);
    // 今天-style choice writes today's date to the field and shows it as yyyy/MM/dd.
    QTest::mouseClick(button(popup, kDateTodayCaption), Qt::LeftButton);
    EXPECT_EQ(stored.asDateTime().date(), QDate::currentDate());
    EXPECT_EQ(birthDate->lineEdit()->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));

    popup = open();
    ASSERT_NE(popup, nullptr);
    // With a date stored, the calendar opens on that date, not on 1950, and the clear button sets
    // the field back to null with empty text.
    EXPECT_EQ(popup->findChild<QCalendarWidget*>()->selectedDate(), QDate::currentDate()) << "a date opens at itself";
    QTest::mouseClick(button(popup, kDateClearCaption), Qt::LeftButton);
    EXPECT_TRUE(stored.isNull());
    EXPECT_EQ(birthDate->lineEdit()->text(), QString());
}
