// The morphology search's statements and the data editors' updates and pages.
#include "core/appdirs.h"
#include "core/diary.h"
#include "core/morphologywords.h"
#include "drugs/drugeditor.h"
#include "drugs/morphology.h"
#include "drugs/picturecheck.h"
#include "searchfixture.h"

#include <QFile>
#include <QRegularExpression>

#include "support/testfiles.h"

#include <gtest/gtest.h>

using namespace tavrex;
using tavrex::testing::SchemaDb;

namespace {

// Packs with shapes, colours and pictures.
void fillPacks(SchemaDb &f)
{
    // Four packs that differ in shape, colour and the first letter of the ATC code, so each single
    // morphology choice selects a different subset. Pack 3 has an empty equivalence group and no
    // pictures, and pack 4 an empty ALK_ID. Pack 1's tablet address carries base=800, which the
    // picture check test below expects to read back as base=300.
    f.exec(QStringLiteral(R"SQL(
INSERT INTO GY_GYOGYSZER (QMT_ID, TTT_OEP, GY_NEV, GY_KISZ, ATC_QMT, EGYENCSOPID, TT, FORMA, SZIN,
                          PIC_TABLETTA, PIC_BLISZTER, PIC_DOBOZ, ALK_ID, ADM_FI) VALUES
 ('Q000000000001', '111111111', 'KERTAB 10 mg', '30x', 'C09AA05', 'E1', '', 'kerek', 'fehér',
  'http://p/t1.jpg?base=800&x=1', 'http://p/b1.jpg', 'http://p/d1.jpg', 'A1', 'O'),
 ('Q000000000002', '222222222', 'SZOGTAB 5 mg', '20x', 'N02BE01', 'E2', '', 'szögletes', 'sárga',
  'http://p/t2.jpg', 'http://p/b2.jpg', 'http://p/d2.jpg', 'A2', 'O'),
 ('Q000000000003', '333333333', 'TARKA kapszula', '10x', 'C01AA05', '', '', 'kapszula', 'többszin',
  '', '', '', 'A3', 'O'),
 ('Q000000000004', '444444444', 'HATSZOG 1 mg', '10x', 'A02BC01', '', '', 'többszögletes', 'fehér',
  '', '', '', '', 'O');
)SQL"));
}

// Walks the query from its first row to eof and collects QMT_ID in row order, so every comparison
// below also checks the order the statement returns. The cursor is left at eof.
QStringList ids(Query &q)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.asString(QStringLiteral("QMT_ID"));
    return out;
}

} // namespace

TEST(Morphology, ListChoicesBecomeConditions)
{
    // Each case gives the list indexes for shape, colour and ATC group, and the exact fragment
    // expected. Index 0 means nothing chosen and contributes nothing.
    struct Case {
        int shape, colour, group;
        const char *expected;
    } cases[] = {
        {0, 0, 0, ""},
        {5, 0, 0, " AND FORMA = 'szögletes'"},
        {6, 0, 0, " AND FORMA = 'többszögletes'"},
        {2, 0, 0, " AND FORMA = 'kapszula'"},
        {1, 0, 0, " AND FORMA = 'kerek'"},
        {0, 14, 0, " AND SZIN like '%többszin%'"},
        {0, 2, 0, " AND SZIN like '%fehér%'"},
        {0, 0, 3, " AND g.ATC_QMT like 'C%'"},
        {1, 2, 10, " AND FORMA = 'kerek' AND SZIN like '%fehér%' AND g.ATC_QMT like 'N%'"},
        // Out of the lists: not chosen.
        {10, 15, 15, ""},
        {-1, -1, -1, ""},
    };
    // The three indexes are streamed into the failure message so a failing row of the table can be
    // identified. The mixed case fixes the order of the parts as shape, colour, then group, each
    // with its own leading " AND ". Shape is matched with =, while colour is matched with LIKE and
    // % on both sides, so a colour found inside a longer SZIN value also matches.
    for (const Case &c : cases)
        EXPECT_EQ(morphologyConditions(c.shape, c.colour, c.group), QString::fromUtf8(c.expected))
            << c.shape << ' ' << c.colour << ' ' << c.group;
    // These sizes are the bounds behind the out-of-range cases: shape 10 and colour or group 15
    // are one past the last entry, and like -1 they give an empty fragment instead of failing.
    EXPECT_EQ(morphShapeList().size(), 10);
    EXPECT_EQ(morphColourList().size(), 15);
    EXPECT_EQ(morphGroupList().size(), 15);
    EXPECT_EQ(atcMainGroups().at(14).letter, QStringLiteral("V"));
    // With nothing chosen the whole statement is empty rather than an unfiltered select, so a
    // caller has to check for that before opening it.
    EXPECT_TRUE(morphologyStatement(0, 0, 0).isEmpty());
}

TEST(Morphology, StatementsListTheMatchingPacks)
{
    SchemaDb f;
    fillPacks(f);
    // Each statement runs against the four packs from fillPacks, and ids compares the QMT_ID
    // values in the order they come back.
    Query q(&f.db);
    // The cardiovascular group alone: every pack whose ATC starts with C,
    // with or without an equivalence group.
    ASSERT_TRUE(q.open(morphologyStatement(0, 0, 3))) << q.lastError().toStdString();
    EXPECT_EQ(ids(q), (QStringList{"Q000000000001", "Q000000000003"}));
    // Colour 14 is többszin, and only pack 3 has it.
    ASSERT_TRUE(q.open(morphologyStatement(0, 14, 0)));
    EXPECT_EQ(ids(q), QStringList{"Q000000000003"});
    // Shape 6 with colour 2: packs 1 and 4 are both fehér, but only pack 4 is többszögletes.
    ASSERT_TRUE(q.open(morphologyStatement(6, 2, 0)));
    EXPECT_EQ(ids(q), QStringList{"Q000000000004"});
    // Packs 1 and 3 are both in group C, and only pack 3 is a capsule, which shows the conditions
    // are joined with AND.
    ASSERT_TRUE(q.open(morphologyStatement(2, 0, 3)));
    EXPECT_EQ(ids(q), QStringList{"Q000000000003"});
}

TEST(DrugEditor, FormsBecomeUpdatesOfAllowedColumnsOnly)
{
    const QString key = QStringLiteral("Q000000000001");
    // Builds a form that always carries qmtid = key, plus the given fields in the order they are
    // listed.
    auto form = [&](std::initializer_list<std::pair<const char *, QString>> fields) {
        LocalFormValues v;
        v.insert(QStringLiteral("qmtid"), key);
        for (const auto &[k, value] : fields)
            v.insert(QString::fromLatin1(k), value);
        return v;
    };
    // Accepted.
    FormUpdate u = updateFromLocalForm(form({{"formKind", "setDrugForm"}, {"forma", "kerek"}, {"szin", "többszin"}}));
    ASSERT_TRUE(u.update) << u.refusal.toStdString();
    EXPECT_EQ(u.update->text(), QStringLiteral("update gy_gyogyszer set forma = 'kerek', szin = 'többszin' where qmt_id = 'Q000000000001'"));
    // The picture-kind form names the current column in actualPic and the target in forma. The
    // upper-case target is still accepted, and the result is a SwapPictures update rather than a
    // plain assignment.
    u = updateFromLocalForm(form({{"formKind", "picKind"}, {"actualPic", "pic_tabletta"}, {"forma", "PIC_BLISZTER"}}));
    ASSERT_TRUE(u.update);
    EXPECT_EQ(u.update->kind, DrugUpdate::SwapPictures);
    // Erasing a picture sets its column to the empty string, not NULL.
    u = updateFromLocalForm(form({{"formKind", "erasePic"}, {"picType", "pic_doboz"}}));
    ASSERT_TRUE(u.update);
    EXPECT_EQ(u.update->text(), QStringLiteral("update gy_gyogyszer set pic_doboz = '' where qmt_id = 'Q000000000001'"));

    // Refused.
    const QList<LocalFormValues> bad = {
        form({{"formKind", "erasePic"}, {"picType", "GY_NEV"}}),
        form({{"formKind", "erasePic"}, {"picType", "pic_doboz = '', gy_nev"}}),
        form({{"formKind", "picKind"}, {"actualPic", "pic_tabletta"}, {"forma", "TTT_OEP"}}),
        form({{"formKind", "setDrugForm"}, {"forma", "kerek' , gy_nev = 'x"}, {"szin", "fehér"}}),
        form({{"formKind", "setDrugForm"}, {"forma", "kerek"}, {"szin", QString(1 << 20, QLatin1Char('a'))}}),
        form({{"formKind", "setDrugForm"}, {"forma", "kerek"}, {"szin", "fehér"}, {"gy_nev", "x"}, {"x", QString(1 << 20, QLatin1Char('a'))}}),
        form({{"formKind", "dropTable"}, {"picType", "pic_doboz"}}),
    };
    // Each form in the list must be refused. The list covers a non-picture column, a column name
    // followed by more SQL, a swap target that is not a picture column, a shape containing a
    // quote, a colour of 1 << 20 = 1048576 characters, extra fields beside an overlong one, and an
    // unknown form kind. Only the first 30 characters of picType go into the failure message.
    for (const LocalFormValues &v : bad)
        EXPECT_FALSE(updateFromLocalForm(v).update) << v.value("picType").left(30).toStdString();
    LocalFormValues noKey = form({{"formKind", "erasePic"}, {"picType", "pic_doboz"}});
    // The pack key is checked as well as the columns: a qmtid that is not shaped like a pack id is
    // refused even though the form is otherwise valid.
    noKey.insert(QStringLiteral("qmtid"), QStringLiteral("1' OR '1'='1"));
    EXPECT_FALSE(updateFromLocalForm(noKey).update);
}

TEST(DrugEditor, UpdatesRunInATransactionAndFailuresLeaveTheFileAsItWas)
{
    SchemaDb f;
    fillPacks(f);
    QStringList captions;
    int changed = 0;
    DrugDataEditor editor(&f.db);
    // The first hook collects every caption the editor reports, the second is left empty, and the
    // third counts successful changes.
    editor.setHooks({[&](const QString &c) { captions << c; }, {}, [&] { ++changed; }});

    LocalFormValues v;
    v.insert(QStringLiteral("formKind"), QStringLiteral("setDrugForm"));
    v.insert(QStringLiteral("qmtid"), QStringLiteral("Q000000000002"));
    v.insert(QStringLiteral("forma"), QStringLiteral("szív"));
    v.insert(QStringLiteral("szin"), QStringLiteral("lila"));
    editor.submitForm(v);
    Query q(&f.db);
    ASSERT_TRUE(q.open(QStringLiteral("select FORMA, SZIN, GY_NEV from GY_GYOGYSZER where QMT_ID = 'Q000000000002'")));
    EXPECT_EQ(q.asString("FORMA"), QStringLiteral("szív"));
    EXPECT_EQ(q.asString("SZIN"), QStringLiteral("lila"));
    EXPECT_EQ(changed, 1);
    // One successful form gives exactly two captions: first the statement with a hh:mm:ss time
    // prefix, then the result line starting with "[OK] ".
    ASSERT_EQ(captions.size(), 2);
    EXPECT_TRUE(captions[1].startsWith(QStringLiteral("[OK] "))) << captions[1].toStdString();
    EXPECT_TRUE(captions[0].contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d - update gy_gyogyszer set forma"))));

    // The picture kind form swaps the two addresses.
    v = {};
    v.insert(QStringLiteral("formKind"), QStringLiteral("picKind"));
    v.insert(QStringLiteral("qmtid"), QStringLiteral("Q000000000001"));
    v.insert(QStringLiteral("actualPic"), QStringLiteral("pic_tabletta"));
    v.insert(QStringLiteral("forma"), QStringLiteral("pic_bliszter"));
    editor.submitForm(v);
    ASSERT_TRUE(q.open(QStringLiteral("select PIC_TABLETTA, PIC_BLISZTER from GY_GYOGYSZER where QMT_ID = 'Q000000000001'")));
    // The swap exchanges the whole addresses, including the query part of the tablet address.
    EXPECT_EQ(q.asString("PIC_TABLETTA"), QStringLiteral("http://p/b1.jpg"));
    EXPECT_EQ(q.asString("PIC_BLISZTER"), QStringLiteral("http://p/t1.jpg?base=800&x=1"));

    // A pack that does not exist, a forged column, a quoted value: refused
    // with a diary line, the file unchanged.
    f.db.close();
    // The connection is closed before reading so the bytes on disk are complete. This snapshot is
    // the baseline for every refused step that follows.
    const QByteArray before = test::readFile(f.path);
    ASSERT_TRUE(f.db.open(f.path, Database::ReadWrite));
    captions.clear();
    DrugUpdate missing;
    missing.keyValue = QStringLiteral("Q999999999999");
    missing.assignments = {{EditableColumn::Forma, QStringLiteral("kerek")}};
    QString error;
    // A key that matches no row makes apply return false, with the key named in the error text and
    // an "[ERROR] " caption.
    EXPECT_FALSE(editor.apply(missing, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Q999999999999")));
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_TRUE(captions.last().startsWith(QStringLiteral("[ERROR] ")));
    v = {};
    v.insert(QStringLiteral("formKind"), QStringLiteral("erasePic"));
    v.insert(QStringLiteral("qmtid"), QStringLiteral("Q000000000001"));
    v.insert(QStringLiteral("picType"), QStringLiteral("GY_NEV"));
    editor.submitForm(v);
    // A refused form writes its reason, with the column name, to today's diary.
    EXPECT_TRUE(test::todaysDiary().contains(QStringLiteral("refused: not a picture column: GY_NEV")));
    f.db.close();
    EXPECT_EQ(test::readFile(f.path), before);
    // The counter is still 2 from the two accepted forms, so neither the failed apply nor the
    // refusal fired the change hook.
    EXPECT_EQ(changed, 2);

    // A read-only connection (outside the editor modes) cannot write.
    ASSERT_TRUE(f.db.open(f.path, Database::ReadOnly));
    DrugUpdate erase;
    erase.keyValue = QStringLiteral("Q000000000001");
    erase.assignments = {{EditableColumn::PicDoboz, QString()}};
    // On a read-only connection apply returns false, and the file still matches the snapshot.
    EXPECT_FALSE(editor.apply(erase));
    f.db.close();
    EXPECT_EQ(test::readFile(f.path), before);
}

TEST(PictureCheck, PageFormsAreNumberedInPageOrderAndNamePacks)
{
    SchemaDb f;
    fillPacks(f);
    Query q(&f.db);
    ASSERT_TRUE(q.open(QStringLiteral("select * from GY_GYOGYSZER order by QMT_ID")));
    // The cursor is placed on record 2 before the rows are built. pictureCheckRows reads all four
    // rows yet leaves recNo where it was.
    q.setRecNo(2);
    const QVector<PictureCheckRow> rows = pictureCheckRows(q);
    EXPECT_EQ(q.recNo(), 2);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].picTablet, QStringLiteral("http://p/t1.jpg?base=300&x=1"));
    // The angle brackets of "<Mindegy>" do not reach the heading, and the two parts are joined
    // with two spaces.
    const QString page = pictureCheckPage(pictureCheckTitle(QStringLiteral("<Mindegy>"), QStringLiteral("fehér")), rows);
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Mindegy  fehér</h1>")));

    // Two packs with three pictures each: 2 x (1 + 3 + 3) forms, 0 to 13.
    static const QRegularExpression action(QStringLiteral("<form method=\"get\" action=\"localForm/(\\w+)_(\\d+)_\\.htm\">"
                                                          "<input type=\"hidden\" name=\"qmtid\" value=\"(\\w+)\">"));
    // Kind, number and pack key are collected per form in page order, so list positions line up
    // with form numbers.
    QStringList numbers, keys, kinds;
    for (auto it = action.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        kinds << m.captured(1);
        numbers << m.captured(2);
        keys << m.captured(3);
    }
    // Numbering runs on across packs without restarting. Pack 1 uses 0 to 6 and pack 2 uses 7 to
    // 13, so form 7 is pack 2's drugForma form and forms 8 to 10 are its three picKind forms.
    ASSERT_EQ(numbers.size(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(numbers[i].toInt(), i);
    EXPECT_EQ(keys[6], QStringLiteral("Q000000000001"));
    EXPECT_EQ(keys[7], QStringLiteral("Q000000000002"));
    EXPECT_EQ(kinds[7], QStringLiteral("drugForma"));
    EXPECT_EQ(kinds.mid(8, 3), QStringList(3, QStringLiteral("picKind")));
    // The row's shape and colour are preselected; the stored word is the value.
    EXPECT_TRUE(page.contains(QStringLiteral("<option value=\"szögletes\" selected>szögletes</option>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<option value=\"többszin\">többszínű</option>")));
    // The tablet cell's kind form has its own column selected.
    EXPECT_TRUE(page.contains(QStringLiteral("name=\"actualPic\" value=\"pic_tabletta\"><select name=\"forma\">"
                                             "<option value=\"pic_tabletta\" selected>")));
}

TEST(PictureCheck, DifferenceListsAndWorkListsRun)
{
    SchemaDb f;
    fillPacks(f);
    // Pack 1 differs only in colour and box picture, and pack 2 only in shape. Pack 3 differs in
    // shape only as kerek against kapszula, and is expected to stay out. Pack 4 has no comparison
    // row at all.
    f.exec(QStringLiteral("INSERT INTO GY_GYOGYSZER_YQV (QMT_ID, FORMA, SZIN, PIC_TABLETTA, PIC_BLISZTER, PIC_DOBOZ) VALUES "
                          "('Q000000000001', 'kerek', 'sárga', 'http://p/t1.jpg?base=800&x=1', 'http://p/b1.jpg', 'x'),"
                          "('Q000000000002', 'kerek', 'sárga', 'http://p/t2.jpg', 'http://p/b2.jpg', 'http://p/d2.jpg'),"
                          "('Q000000000003', 'kerek', 'többszin', '', '', '')"));
    Query q(&f.db);
    ASSERT_TRUE(q.open(shapeDifferenceStatement())) << q.lastError().toStdString();
    // The capsule stays out: the current word is kapszula.
    EXPECT_EQ(ids(q), QStringList{"Q000000000002"});
    ASSERT_TRUE(q.open(colourDifferenceStatement())) << q.lastError().toStdString();
    EXPECT_EQ(ids(q), QStringList{"Q000000000001"});
    ASSERT_TRUE(q.open(pictureDifferenceStatement())) << q.lastError().toStdString();
    EXPECT_EQ(ids(q), QStringList{"Q000000000001"});
    // The work-list statements are only checked to open on the fixture schema; their rows are not
    // compared.
    for (const QString &s : {pregnancyWorkListStatement(), spcIdWorkListStatement(), miscarriageListStatement(),
                             pregnancyCodesStatement(), breastFeedingCodesStatement()})
        EXPECT_TRUE(q.open(s)) << s.toStdString() << ": " << q.lastError().toStdString();
}

TEST(PictureCheck, MiscarriageCodesAlreadyReviewedAreLeftOut)
{
    // The tab-separated log line marks 111111111 as reviewed. The "garbage" line has no fields and
    // must be skipped without failing.
    const QStringList lines = {
        QStringLiteral("2026.12.01 10:00:00\t -> \t111111111\t     \t0 / 3\tNEM okoz vetélést"),
        QStringLiteral("garbage"),
    };
    // The candidate " 222222222 " comes back trimmed, and 111111111 is dropped because it is
    // already in the log.
    EXPECT_EQ(uncheckedMiscarriageCodes({QStringLiteral("111111111"), QStringLiteral(" 222222222 ")}, lines),
              QStringList{QStringLiteral("222222222")});
    const EditorModes none;
    EXPECT_TRUE(editorButtonCaptions(none).isEmpty());
    EditorModes all;
    all.pictureValidation = all.editTerhesseg = all.editMorph = true;
    // With no mode on there are no editor buttons; with all three modes on there are seven
    // captions.
    EXPECT_EQ(editorButtonCaptions(all).size(), 7);
}
