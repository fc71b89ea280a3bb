/*
 * Tests the widgets of CandidateInfoTab against the Candidate and ExtraInfo datasets: photo
 * import, the country, province and district rules, the cascading discipline lists, the
 * nomination-history check lists, and length limits. Editors are found by object name. choose()
 * imitates a user's pick, so handlers connected to activated run as they would for a real choice.
 * answerFileDialog replaces the file dialog with a hook that records each title and returns a
 * fixed path; an empty path stands for a cancelled dialog. column() runs its own query so that
 * expected keys and names come from the database rather than from the widgets.
 */
#include "data/engine/client_dataset.h"
#include "data/engine/query.h"
#include "pages/candidate/tabs/candidate_info_tab.h"
#include "support/candidate_fixture.h"
#include "widgets/db_editors.h"
#include "widgets/dialogs.h"
#include "widgets/popup_editors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class CandidateInfoTabTest : public CandidateFixture {
protected:
    CandidateInfoTab* info() const { return tab<CandidateInfoTab>(); }
    // Looks up the tab's lookup list by object name.
    DBLookupComboBox* list(const char* name) const { return child<DBLookupComboBox>(info(), name); }
    DBComboBox* districtBox(const char* name) const { return child<DBComboBox>(info(), name); }
    DBCheckComboBox* historyBox(const char* name) const { return child<DBCheckComboBox>(info(), name); }
    // The native place's and the birthplace's country, province and district editors.
    struct PlaceEditors {
        DBLookupComboBox* nativeCountry;
        DBLookupComboBox* nativeProvince;
        DBComboBox* nativeDistrict;
        DBLookupComboBox* birthCountry;
        DBLookupComboBox* birthProvince;
        DBComboBox* birthDistrict;
    };
    // The order matches the structured bindings used in the tests.
    PlaceEditors placeEditors() const
    {
        return {list("nativeCountryList"), list("nativeProvinceList"), districtBox("nativeDistrictBox"),
                list("birthCountryList"),  list("birthProvinceList"),  districtBox("birthDistrictBox")};
    }
    ClientDataSet& candidate() const { return dataSet(QStringLiteral("Candidate")); }
    // Reads the record buffer, so unposted edits are visible too.
    QVariant value(const QString& field) const { return candidate().field(field).value(); }

    // Picks the item with this key as the user would.
    static void choose(DBLookupComboBox* box, const QVariant& key)
    {
        const int index = box->findData(key);
        // ASSERT in a void helper returns only from the helper, so the calling test goes on after
        // the failure.
        ASSERT_GE(index, 0) << box->objectName().toStdString() << " offers no " << key.toString().toStdString();
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
        // real pick would.
        emit box->activated(index);
    }
    // The keys a list offers, without the empty choice of an optional field.
    static QList<QVariant> keys(const DBLookupComboBox* box)
    {
        QList<QVariant> result;
        // Index 0 is skipped when the list has an empty choice, so key(box, 0) is the first real
        // key.
        for (int i = box->hasEmptyChoice() ? 1 : 0; i < box->count(); ++i)
            result << box->itemData(i);
        return result;
    }
    // QList::value returns an invalid QVariant when i is out of range, which is what the
    // discipline test asserts against.
    static QVariant key(const DBLookupComboBox* box, int i) { return keys(box).value(i); }
    QList<QVariant> column(const QString& sql, const Params& params = {}) const
    {
        // Binds every parameter, then collects column 0 of each row in query order.
        Query query(dataModule->connection());
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        QList<QVariant> values;
        for (; !query.atEnd(); query.next())
            values << query.field(0).value();
        return values;
    }
    static void enter(QWidget* editor)
    {
        // Sends FocusIn directly without real focus; the district boxes refill their lists on this
        // event.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(editor, &in);
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    static QStringList ticked(const DBCheckComboBox* box)
    {
        QStringList texts;
        // Pairs each item with its check state by index, so the texts come out in item order.
        const QList<bool> states = box->checkStates();
        for (int i = 0; i < box->items().size(); ++i)
            if (states[i])
                texts << box->items()[i];
        return texts;
    }
    QString jpeg(int width, int height)
    {
        // Writes a solid-colour JPEG at quality 95 into the fixture's folder; the colour is
        // checked later with a tolerance of 6 to allow for JPEG loss.
        const QString path = folder.path(QStringLiteral("photo_%1x%2.jpg").arg(width).arg(height));
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(30, 120, 210));
        EXPECT_TRUE(image.save(path, "JPG", 95));
        return path;
    }
    void answerFileDialog(const QString& path)
    {
        // Records each title, with " (save)" appended for save dialogs, and returns the same path
        // every time.
        setFileDialogHook([this, path](const QString& title, bool saving) {
            dialogTitles << title + (saving ? QStringLiteral(" (save)") : QString());
            return path;
        });
    }
    QStringList dialogTitles;
};

} // namespace

TEST_F(CandidateInfoTabTest, PhotoIsKeptAtMost320PixelsWideAsA24BitBitmap)
{
    struct Case {
        int width, height;
        QSize stored;
    } cases[] = {
        {640, 480, {320, 240}}, {1000, 1333, {320, 427}}, {300, 200, {300, 200}}, // narrow enough: kept as it is
    };
    ClientDataSet& extra = dataSet(QStringLiteral("ExtraInfo"));
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        answerFileDialog(jpeg(c.width, c.height));
        // Only the first case goes through the double click; the later ones call choosePhoto
        // directly.
        if (first) // the double click is what asks
            QTest::mouseDClick(child<DBImage>(info(), "photoImage"), Qt::LeftButton);
        else
            info()->choosePhoto();
        first = false;
        const QByteArray stored = extra.field(QStringLiteral("照片")).asBytes();
        // 54 bytes is the 14-byte BMP file header plus the 40-byte info header.
        ASSERT_GT(stored.size(), 54);
        EXPECT_EQ(stored.left(2), QByteArray("BM"));
        // Byte 28 is the bits-per-pixel field of the info header (14 + 14).
        EXPECT_EQ(quint8(stored[28]), 24);
        const QImage picture = QImage::fromData(stored, "BMP");
        EXPECT_EQ(picture.size(), c.stored);
        const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_NEAR(centre.blue(), 210, 6);
        EXPECT_NEAR(centre.red(), 30, 6);
        EXPECT_EQ(extra.state(), DataSetState::Browse) << "the row is posted";
    }
    // All three picks opened an open dialog with this title; none was a save dialog.
    EXPECT_EQ(dialogTitles, QStringList(3, QStringLiteral("选择照片文件")));
    EXPECT_TRUE(saveEnabled());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 照片 FROM 候选人补充信息 WHERE 候选人ID = :id"),
                       {{QStringLiteral("id"), candidateId}})
                    .isNull())
        << "nothing is written before the save";

    save();
    const QImage saved = QImage::fromData(scalar(QStringLiteral("SELECT 照片 FROM 候选人补充信息 WHERE 候选人ID = :id"),
                                                 {{QStringLiteral("id"), candidateId}})
                                              .toByteArray(),
                                          "BMP");
    // The last pick, 300x200, is the one that gets saved.
    EXPECT_EQ(saved.size(), QSize(300, 200));
}

TEST_F(CandidateInfoTabTest, APhotoThatCannotBeReadChangesNothing)
{
    const QString notJpeg = folder.path(QStringLiteral("notes.jpg"));
    QFile file(notJpeg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, not a picture");
    file.close();
    ClientDataSet& extra = dataSet(QStringLiteral("ExtraInfo"));
    // A file that is not an image and a cancelled dialog must both leave the row in Browse with
    // nothing pending and show no message.
    for (const QString& answer : {notJpeg, QString()}) { // a text file, a cancelled dialog
        SCOPED_TRACE(answer.toStdString());
        answerFileDialog(answer);
        info()->choosePhoto();
        EXPECT_EQ(extra.state(), DataSetState::Browse);
        EXPECT_FALSE(extra.hasPendingChanges());
        EXPECT_TRUE(extra.field(QStringLiteral("照片")).isNull());
    }
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(saveEnabled());
}

TEST_F(CandidateInfoTabTest, AForeignCountryDisablesAndClearsOnlyItsOwnPlace)
{
    const auto [nativeCountry, nativeProvince, nativeDistrict, birthCountry, birthProvince, birthDistrict]
        = placeEditors();
    // With no country chosen, the province and district editors start disabled.
    EXPECT_FALSE(nativeProvince->isEnabled()) << "no country yet";
    EXPECT_FALSE(birthDistrict->isEnabled());

    choose(nativeCountry, 1);
    choose(birthCountry, 1);
    EXPECT_TRUE(nativeProvince->isEnabled());
    EXPECT_TRUE(nativeDistrict->isEnabled());
    choose(nativeProvince, 1);
    choose(birthProvince, 2);
    candidate().field(QStringLiteral("籍贯地区")).setValue(QStringLiteral("东城区"));
    candidate().field(QStringLiteral("出生地地区")).setValue(QStringLiteral("和平区"));

    // Key 2 for the native country clears and disables only the native province and district.
    choose(nativeCountry, 2);
    EXPECT_TRUE(value(QStringLiteral("籍贯省市ID")).isNull());
    EXPECT_TRUE(value(QStringLiteral("籍贯地区")).isNull());
    EXPECT_FALSE(nativeProvince->isEnabled());
    EXPECT_FALSE(nativeDistrict->isEnabled());
    EXPECT_EQ(nativeProvince->currentText(), QString());
    EXPECT_EQ(value(QStringLiteral("出生地省市ID")).toInt(), 2) << "the other place is left alone";
    EXPECT_EQ(value(QStringLiteral("出生地地区")).toString(), QStringLiteral("和平区"));
    EXPECT_TRUE(birthProvince->isEnabled());

    // Going back to key 1 enables the editors again but does not restore the cleared values.
    choose(nativeCountry, 1);
    EXPECT_TRUE(nativeProvince->isEnabled());
    EXPECT_TRUE(nativeDistrict->isEnabled());
    EXPECT_TRUE(value(QStringLiteral("籍贯省市ID")).isNull()) << "back home, still empty";

    // Losing the change brings the loaded (empty) countries back, and with them the rule.
    editor->cancelChanges();
    EXPECT_FALSE(nativeProvince->isEnabled());
    EXPECT_FALSE(birthProvince->isEnabled());
}

TEST_F(CandidateInfoTabTest, DisciplineListsFollowTheLevelAboveAndADivisionChangeClearsAllThree)
{
    DBLookupComboBox* firstDiscipline = list("firstDisciplineList");
    DBLookupComboBox* secondDiscipline = list("secondDisciplineList");
    DBLookupComboBox* thirdDiscipline = list("thirdDisciplineList");
    const QString firstLevels = QStringLiteral("SELECT ID FROM 视图一级学科 WHERE 学部ID = :d ORDER BY 编码");
    const QString children = QStringLiteral("SELECT ID FROM 字典学科 WHERE 父学科ID = :p ORDER BY 编码");
    // The discipline lists are filled for the candidate's division, which the fixture sets to 1.
    ASSERT_EQ(value(QStringLiteral("拟提名学部ID")).toInt(), 1);
    EXPECT_EQ(keys(firstDiscipline), column(firstLevels, {{QStringLiteral("d"), 1}}));
    EXPECT_EQ(secondDiscipline->count(), 0) << "nothing below an empty level";

    const QVariant level1 = key(firstDiscipline, 1);
    choose(firstDiscipline, level1);
    // The second list is refilled from the first level's children while the row is still being
    // edited.
    EXPECT_EQ(keys(secondDiscipline), column(children, {{QStringLiteral("p"), level1}}))
        << "the list follows before the row is posted";
    const QVariant level2 = key(secondDiscipline, 0);
    choose(secondDiscipline, level2);
    const QVariant level3 = key(thirdDiscipline, 0);
    ASSERT_TRUE(level3.isValid());
    choose(thirdDiscipline, level3);
    // Posting the row copies the deepest level set, here the third, into 学科ID.
    candidate().submit();
    EXPECT_EQ(value(QStringLiteral("学科ID")), level3);

    // A new second level takes the third with it, and only the third.
    choose(secondDiscipline, key(secondDiscipline, 1));
    EXPECT_TRUE(value(QStringLiteral("三级学科ID")).isNull());
    EXPECT_EQ(value(QStringLiteral("一级学科ID")), level1);
    choose(secondDiscipline, level2);
    choose(thirdDiscipline, level3);

    // The division is chosen in the editor's header.
    choose(child<DBLookupComboBox>(editor.get(), "proposedDivisionList"), 2);
    // A new division nulls all three levels, reloads the first list for division 2 with no
    // selection, and empties the two lists below.
    for (const char* level : {"一级学科ID", "二级学科ID", "三级学科ID"})
        EXPECT_TRUE(value(QString::fromUtf8(level)).isNull()) << level;
    EXPECT_EQ(keys(firstDiscipline), column(firstLevels, {{QStringLiteral("d"), 2}}));
    EXPECT_EQ(firstDiscipline->currentIndex(), -1);
    EXPECT_EQ(secondDiscipline->count(), 0);
    EXPECT_EQ(thirdDiscipline->count(), 0);

    save();
    // COALESCE is null only when all four columns are, so 学科ID was cleared too.
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT COALESCE(一级学科ID, 二级学科ID, 三级学科ID, 学科ID) FROM 候选人 WHERE ID = :id"),
               {{QStringLiteral("id"), candidateId}})
            .isNull());
}

TEST_F(CandidateInfoTabTest, HistoryTextAndTicksConvertBothWays)
{
    struct Case {
        // null stands for a database NULL, which the box shows as no ticks and empty text.
        const char* stored; // null: no value
        QStringList qelmar;
    } cases[] = {
        {"2003,2005", {QStringLiteral("2003"), QStringLiteral("2005")}},
        {"1995", {QStringLiteral("1995")}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "null");
        dataModule->connection()->execute(
            QStringLiteral("UPDATE 候选人 SET Qelmar提名历史 = :h WHERE ID = :id"),
            {{QStringLiteral("h"), c.stored ? QVariant(QString::fromUtf8(c.stored)) : QVariant()},
             {QStringLiteral("id"), candidateId}});
        // The editor is reopened for each case so that it reads the value just written.
        openEditor(candidateId);
        EXPECT_EQ(ticked(historyBox("qelmarHistoryBox")), c.qelmar);
        EXPECT_EQ(historyBox("qelmarHistoryBox")->displayText(), c.stored ? QString::fromUtf8(c.stored) : QString());
    }

    DBCheckComboBox* qelmar = historyBox("qelmarHistoryBox");
    DBCheckComboBox* tesvon = historyBox("tesvonHistoryBox");
    EXPECT_EQ(qelmar->items().first(), QStringLiteral("1994"));
    EXPECT_EQ(tesvon->items().first(), QStringLiteral("1991")) << "each list has its own years";
    // Years may be ticked in any order; the stored text joins them in item order.
    qelmar->setCheckedItems({QStringLiteral("2009"), QStringLiteral("1995")});
    tesvon->setCheckedItems({QStringLiteral("1991")});
    EXPECT_EQ(value(QStringLiteral("Qelmar提名历史")).toString(), QStringLiteral("1995,2009")) << "in item order";
    EXPECT_EQ(value(QStringLiteral("Tesvon提名历史")).toString(), QStringLiteral("1991"));
    // Unticking everything leaves the field with no text and no ticks.
    tesvon->setCheckedItems({});
    EXPECT_EQ(value(QStringLiteral("Tesvon提名历史")).toString(), QString());
    EXPECT_TRUE(ticked(tesvon).isEmpty());

    save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Qelmar提名历史 FROM 候选人 WHERE ID = :id"),
                     {{QStringLiteral("id"), candidateId}})
                  .toString(),
              QStringLiteral("1995,2009"));
}

TEST_F(CandidateInfoTabTest, DistrictListsComeFromTheirOwnProvinceOnEntry)
{
    const auto [nativeCountry, nativeProvince, nativeDistrict, birthCountry, birthProvince, birthDistrict]
        = placeEditors();
    const QString districts = QStringLiteral("SELECT 名称 FROM 字典省市地区 WHERE 属地ID = :p ORDER BY 编码");
    choose(nativeCountry, 1);
    enter(nativeDistrict);
    // Without a province, entering the box gives an empty list, yet free text can still be typed.
    EXPECT_EQ(nativeDistrict->count(), 0) << "no province, no districts";
    QTest::keyClicks(nativeDistrict->lineEdit(), QStringLiteral("Area 51"));
    candidate().submit();
    EXPECT_EQ(value(QStringLiteral("籍贯地区")).toString(), QStringLiteral("Area 51"))
        << "typed text is stored as typed";

    choose(birthCountry, 1);
    choose(birthProvince, 2);
    candidate().field(QStringLiteral("出生地地区")).setValue(QStringLiteral("某区"));
    choose(nativeProvince, 1);
    // Entering each box refills it from its own province: native from 1, birthplace from 2.
    enter(nativeDistrict);
    enter(birthDistrict);
    QStringList expected;
    for (const QVariant& name : column(districts, {{QStringLiteral("p"), 1}}))
        expected << name.toString();
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(items(nativeDistrict), expected);
    expected.clear();
    for (const QVariant& name : column(districts, {{QStringLiteral("p"), 2}}))
        expected << name.toString();
    EXPECT_EQ(items(birthDistrict), expected);
    // Refilling keeps the shown text and does not mark the box as modified.
    EXPECT_EQ(birthDistrict->currentText(), QStringLiteral("某区")) << "refilling keeps the value shown";
    EXPECT_EQ(value(QStringLiteral("出生地地区")).toString(), QStringLiteral("某区"));
    EXPECT_FALSE(birthDistrict->editModified());
}

TEST_F(CandidateInfoTabTest, SpecialityTakesAtMost25Characters)
{
    DBTextEdit* speciality = child<DBTextEdit>(info(), "specialityEdit");
    // Typing 30 characters stops at the editor's limit of 25.
    QTest::keyClicks(speciality, QString(30, QLatin1Char('x')));
    candidate().submit();
    EXPECT_EQ(value(QStringLiteral("专业专长")).toString(), QString(25, QLatin1Char('x')));
    EXPECT_EQ(speciality->maxLength(), 25) << "showing the value keeps the limit below the column's 50";
}
